#pragma once
// A network name as the pages compare and show it. The driver hands out raw
// bytes: names are compared as bytes, and shown as UTF-8 when the bytes are
// valid UTF-8, else one character per byte, so no name is ever lost or garbled
// into replacement marks.
#include "adapter/DriverRecords.h"

#include <span>
#include <string>
#include <string_view>

namespace linkstatus {

// The name's bytes up to the first zero byte, at most 32; never reads past `Ssid`.
std::string SsidBytes(const NDIS_802_11_SSID& ssid);

// `bytes` as UTF-8 text fit for display.
std::string DisplayableSsid(std::string_view bytes);

} // namespace linkstatus
