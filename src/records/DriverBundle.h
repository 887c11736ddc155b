#pragma once
// Where the driver's installation keeps its bundle information file, below the
// system's root folder. The about page reads the driver's version from it.
#include <string_view>

inline constexpr std::string_view kDriverInfoFile =
    "System/Library/Extensions/CardBusWirelessDriver.kext/Contents/Info.plist";
inline constexpr std::string_view kDriverVersionKey = "CFBundleShortVersionString";
