#include "emulator/DriverInfoFile.h"

#include <fstream>

namespace emu {

std::filesystem::path driverInfoPath(const std::filesystem::path& root) {
    return root / "System/Library/Extensions/CardBusWirelessDriver.kext/Contents/Info.plist";
}

bool installDriverInfo(const std::filesystem::path& root, std::string_view version) {
    const auto path = driverInfoPath(root);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return false;
    }
    const auto temporary = path.parent_path() / "Info.plist.tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n"
               "\t<key>CFBundleIdentifier</key>\n\t<string>com.tevaro.driver.CardBusWirelessDriver</string>\n"
               "\t<key>CFBundleName</key>\n\t<string>CardBusWirelessDriver</string>\n"
               "\t<key>CFBundleShortVersionString</key>\n\t<string>"
            << version << "</string>\n</dict>\n</plist>\n";
        if (!out.flush()) {
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace emu
