#pragma once
// Reading the WPA vendor element of one scan-list entry: the group cipher gives
// the encryption text, the first authentication suite the authentication text.
// The walk keeps the card's original quirks (an empty element after the first
// ends it; the first vendor element longer than 15 bytes is the only candidate;
// RSN elements are not read) but never reads a byte outside the element, the
// entry's IELength or the entry's Length. A suite count that runs past the
// element's end ends the reading with what was read before it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "records/ByteCursor.h"

struct WpaReading {
    std::optional<std::string_view> encryption;      // "TKIP", "AES-WRAP", "AES-CCMP"
    std::optional<std::string_view> authentication;  // "WPA", "WPA-PSK", "WPA-NONE"
};

// `ies` are the entry's IELength bytes (fixed part first); `entryLength` is the
// entry's Length and `infrastructureMode` its InfrastructureMode.
WpaReading ReadWpaElement(std::span<const std::byte> ies, ULONG entryLength, ULONG infrastructureMode);
WpaReading ReadWpaElement(const BssidEntry& entry);

// The text of a cipher suite type, the same in the WPA and the RSN element:
// 2 "TKIP", 3 "AES-WRAP", 4 "AES-CCMP"; none for any other.
std::optional<std::string_view> CipherSuiteText(std::uint8_t type);

// The WPA kind by authentication text: 1 "WPA" (802.1X), 2 "WPA-PSK",
// 3 "WPA-NONE", 0 without one.
unsigned WpaKind(const WpaReading& reading);
