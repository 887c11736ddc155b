#pragma once
// Texts made from what the driver reports about a network: its name and its
// address. Names are raw bytes: they are compared as bytes, and shown as UTF-8
// when the bytes are valid UTF-8, else one character per byte, so no name is
// lost or garbled into replacement marks.
#include <string>
#include <string_view>

#include "records/DriverRecords.h"

// The name's bytes up to the first zero byte, at most 32; `SsidLength` is not
// consulted and nothing past `Ssid` is read.
std::string SsidBytes(const NDIS_802_11_SSID& ssid);

// `bytes` as UTF-8 text fit for display.
std::string SsidDisplayText(std::string_view bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// "%02X-%02X-%02X-%02X-%02X-%02X", first byte first.
std::string MacText(const UCHAR (&mac)[6]);
