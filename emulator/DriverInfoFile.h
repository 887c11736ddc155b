#pragma once
// The driver bundle's information file, which the about page reads for the
// driver's version: <root>/System/Library/Extensions/CardBusWirelessDriver.kext/Contents/Info.plist.
#include <filesystem>
#include <string_view>

namespace emu {

inline constexpr std::string_view kDriverVersion = "2.4.1";

std::filesystem::path driverInfoPath(const std::filesystem::path& root);
// Writes the file (creating its folders); false when it cannot be written.
bool installDriverInfo(const std::filesystem::path& root, std::string_view version = kDriverVersion);

}  // namespace emu
