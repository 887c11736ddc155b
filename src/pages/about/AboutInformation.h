#pragma once
// The four facts the about page shows, gathered once: the utility's version,
// the driver's version from its bundle's information file, the EEPROM content
// version and the MAC address.
#include <filesystem>
#include <string>

#include "QwVersion.h"

class QW7100Access;

struct AboutInformation {
    std::string TevaroVersion;
    std::string DriverVersion;
    std::string EEPROMVersion;
    std::string MacAddress;
};

// The same text as every program's --version.
inline constexpr const char* kTevaroVersion = QW_VERSION;
// Points the driver's root folder elsewhere, for a person trying the pane.
inline constexpr const char* kDriverRootVariable = "QW7100_ROOT";

// The folder the driver's installation is found under: the one given with
// SetDriverRoot (the pane's --root), else $QW7100_ROOT when set, else the
// "root" folder of the registry folder in use, where the emulated adapter's
// daemon installs its driver files by default.
std::filesystem::path DriverRoot();
// An empty path goes back to the environment and the default.
void SetDriverRoot(std::filesystem::path root);

// The bundle's "CFBundleShortVersionString"; empty when the file is missing,
// unreadable, not a dictionary, or the key holds no string.
std::string DriverVersionAt(const std::filesystem::path& infoFile);

// What a value the card did not give shows: never zeros, which read as facts.
inline constexpr const char* kNoAnswer = "\xE2\x80\x94";  // an em dash

// Asks the card for its EEPROM version and address; a failed or short answer
// shows kNoAnswer for that value.
AboutInformation GetAllInformation(QW7100Access& adapter, const std::filesystem::path& driverRoot);
