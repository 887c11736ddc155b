#include "platform/toolkit/PaneSettings.h"

#include <QGuiApplication>
#include <QSettings>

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

}  // namespace toolkit
