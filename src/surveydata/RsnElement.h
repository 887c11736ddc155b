#pragma once
// Reading the RSN element (id 48) of a scan-list entry, for networks that offer
// WPA2 only. The card joins WPA, not WPA2, so such a network is shown for what
// it is and never joined. An entry that carries a WPA vendor element keeps the
// WPA reading, whatever else it carries: this reading then yields nothing.
#include <optional>
#include <span>
#include <string_view>

#include "records/ByteCursor.h"

struct RsnReading {
    // "WPA2-PSK" or "WPA2-802.1X" by the first key management suite; "WPA2"
    // when the element names none this reading knows or is cut short.
    std::string_view authentication = "WPA2";
    std::optional<std::string_view> encryption;  // group cipher: "TKIP", "AES-WRAP", "AES-CCMP"
    bool enterprise = false;                     // 802.1X key management
};

// `ies` are the entry's IELength bytes (fixed part first); `entryLength` its
// Length. None unless the entry carries an RSN element and no WPA element.
std::optional<RsnReading> ReadWpa2Only(std::span<const std::byte> ies, ULONG entryLength);
std::optional<RsnReading> ReadWpa2Only(const BssidEntry& entry);
