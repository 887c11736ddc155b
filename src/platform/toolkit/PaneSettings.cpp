#include "platform/toolkit/PaneSettings.h"

#include <QGuiApplication>
#include <QSettings>

#include "platform/log/Log.h"

namespace toolkit {

QString displayName() { return QString::fromLatin1(kDisplayName); }

void installApplicationNames() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganisationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QGuiApplication::setApplicationDisplayName(displayName());
}

std::unique_ptr<QSettings> paneSettings() {
    // Named here rather than taken from the application, so a test or a tool
    // without installApplicationNames() still reads and writes the same file.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganisationName),
                                       QString::fromLatin1(kApplicationName));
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
