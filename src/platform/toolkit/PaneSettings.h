#pragma once
// Who the pane is to the desktop, and where it keeps what it remembers between
// launches (window geometry, the page shown, how lists are sorted and viewed).
// Every page reads and writes through paneSettings(), so all of it lands in one
// file in the user's configuration folder:
//   $XDG_CONFIG_HOME (or ~/.config) / Tevaro / tevaro7100.conf
// Keys are grouped by the widget they belong to: "Pane/..." for the window,
// "SiteSurvey/..." for the survey page, and so on, one group per page.
// Nothing secret is ever written there: keys and profiles live in their own files.
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace toolkit {

inline constexpr const char* kOrganisationName = "Tevaro";
inline constexpr const char* kApplicationName = "tevaro7100";
// The name people see: window titles, alert titles.
inline constexpr const char* kDisplayName = "Tevaro 7100 Wireless";

QString displayName();

// Names the running application (organisation, application, display name) so
// that the desktop and every alert show the display name, not the program file.
void installApplicationNames();

// The pane's settings, kept in the file above when that file is a regular file
// or absent. Anything else in its place (a link, a FIFO, a device, a folder)
// is never opened: the settings then start from the defaults and live in
// memory only, so nothing in the home folder can hang the pane or have it
// write elsewhere.
std::unique_ptr<QSettings> paneSettings();
// The file paneSettings() keeps, whether or not it may be used.
QString paneSettingsFile();
// Tests keep the file in a folder of their own; empty restores the user's
// configuration folder.
void setPaneSettingsFolder(const QString& folder);

// One value of the pane's settings, and storing one at once: a choice made
// just before the pane is closed is not lost.
QVariant remembered(const QString& key, const QVariant& fallback = {});
void remember(const QString& key, const QVariant& value);

}  // namespace toolkit
