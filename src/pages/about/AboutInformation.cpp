/*
 * Gathers the texts of the about page from three sources: a built-in version, the driver bundle's
 * information file and two queries to the card. DriverRoot decides where the bundle is looked for,
 * and its caller passes that folder in. Each source may fail without affecting the others.
 */
#include "pages/about/AboutInformation.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "records/DriverBundle.h"
#include "records/NetworkText.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/log/Log.h"
#include "platform/prefs/PropertyList.h"

namespace {

constexpr std::string_view kLogName = "AboutPageController";

// An empty path stands for no folder given, which is how SetDriverRoot can undo an earlier choice.
std::filesystem::path& givenRoot() {
    static std::filesystem::path root;
    return root;
}

}  // namespace

std::filesystem::path DriverRoot() {
    if (!givenRoot().empty()) {
        return givenRoot();
    }
    // A variable that is set but empty counts as not set.
    if (const char* fromEnvironment = std::getenv(kDriverRootVariable);
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return iokit::registryFolder() / "root";
}

void SetDriverRoot(std::filesystem::path root) { givenRoot() = std::move(root); }

std::string DriverVersionAt(const std::filesystem::path& infoFile) {
    const auto root = prefs::ReadPropertyList(infoFile.string());
    const prefs::Dict* info = root ? root->asDict() : nullptr;
    // Each step passes a null on to the next, so one test at the end covers every kind of failure.
    const std::string* version = info != nullptr ? info->findString(kDriverVersionKey) : nullptr;
    return version != nullptr ? *version : std::string();
}

AboutInformation GetAllInformation(QW7100Access& adapter, const std::filesystem::path& driverRoot) {
    qwlog::entry(kLogName, "GetAllInformation");
    AboutInformation about;
    const std::string driverVersion = DriverVersionAt(driverRoot / kDriverInfoFile);

    std::array<UCHAR, 4> eeprom{};
    ULONG count = 0;
    // Success alone is not enough: an answer under 4 bytes would leave some of the zeros from
    // above in the version.
    const bool eepromRead = adapter.QueryRecord(OID_PRIV_EEPROM_VERSION, eeprom, &count) != NO && count >= sizeof eeprom;
    UCHAR mac[6] = {};
    count = 0;
    const bool macRead =
        adapter.OidQueryInformation(OID_802_3_CURRENT_ADDRESS, mac, sizeof mac, &count) != NO && count >= sizeof mac;

    about.TevaroVersion = kTevaroVersion;
    about.DriverVersion = driverVersion;
    std::array<char, 16> version{};
    // Only the last two bytes are shown: 0, 0, 1, 5 reads "1.5". The longest text, "255.255", fits
    // the buffer easily.
    std::snprintf(version.data(), version.size(), "%u.%u", unsigned{eeprom[2]}, unsigned{eeprom[3]});
    about.EEPROMVersion = eepromRead ? std::string(version.data()) : std::string(kNoAnswer);
    about.MacAddress = macRead ? MacText(mac) : std::string(kNoAnswer);
    return about;
}
