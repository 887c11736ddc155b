#include "emulator/DriverInfoFile.h"

#include "records/DriverBundle.h"
#include "platform/prefs/PropertyList.h"

namespace emu {

std::filesystem::path driverInfoPath(const std::filesystem::path& root) {
    return root / kDriverInfoFile;
}

// Written like every other property list: a fresh file beside it (never one
// that a link planted under a guessable name points to), synced, renamed over.
bool installDriverInfo(const std::filesystem::path& root, std::string_view version) {
    const auto path = driverInfoPath(root);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return false;
    }
    prefs::Dict info;
    info.set("CFBundleIdentifier", "com.tevaro.driver.CardBusWirelessDriver");
    info.set("CFBundleName", "CardBusWirelessDriver");
    info.set(kDriverVersionKey, std::string(version));
    return prefs::WritePropertyList(path.string(), prefs::Value(std::move(info)));
}

}  // namespace emu
