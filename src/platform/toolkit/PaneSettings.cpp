#include "platform/toolkit/PaneSettings.h"

#include <sys/stat.h>

#include <cerrno>

#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>

#include "platform/log/Log.h"

namespace toolkit {

QString displayName() { return QString::fromLatin1(kDisplayName); }

void installApplicationNames() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QGuiApplication::setApplicationDisplayName(displayName());
}

namespace {

QString& testFolder() {
    static QString folder;
    return folder;
}

// Regular or absent, seen without following a link. The lock file QSettings
// takes beside the file when writing is read the same way, so it counts too.
bool mayOpen(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

}  // namespace

void setPaneSettingsFolder(const QString& folder) { testFolder() = folder; }

QString paneSettingsFile() {
    // Named here rather than taken from the application, so a test or a tool
    // without installApplicationNames() still reads and writes the same file.
    const QString folder = testFolder().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               : testFolder();
    return folder + QLatin1Char('/') + QString::fromLatin1(kOrganisationName) + QLatin1Char('/') +
           QString::fromLatin1(kApplicationName) + QStringLiteral(".conf");
}

std::unique_ptr<QSettings> paneSettings() {
    const QString file = paneSettingsFile();
    if (mayOpen(file) && mayOpen(file + QStringLiteral(".lock"))) {
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    QW_DEBUG_LINE(qwlog::Kind::Failure, "PaneSettings",
                  qwlog::format("%s is not a regular file; using the defaults", QFile::encodeName(file).constData()));
    // No file at all: the settings hold what is set on this object only.
    return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}

QVariant remembered(const QString& key, const QVariant& fallback) { return paneSettings()->value(key, fallback); }

void remember(const QString& key, const QVariant& value) {
    const auto settings = paneSettings();
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        QW_DEBUG_LINE(qwlog::Kind::Failure, "PaneSettings",
                      qwlog::format("can't write %s", settings->fileName().toLocal8Bit().constData()));
    }
}

}  // namespace toolkit
