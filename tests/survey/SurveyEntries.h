#pragma once
// Scan-list entries and lists as the driver hands them out, for the survey tests.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "records/DriverRecords.h"

namespace surveytest {

using Bytes = std::vector<std::byte>;

Bytes hex(const char* text);  // "dd 16 00 50 f2 01" -> bytes; spaces ignored

struct EntryShape {
    std::array<UCHAR, 6> mac{0x00, 0x0C, 0x41, 0x12, 0xAB, 0xCD};
    std::string ssid = "home";
    std::optional<ULONG> ssidLength;  // the name's length unless given
    ULONG privacy = 0;
    LONG rssi = -70;
    ULONG dsConfig = 2437000;
    ULONG mode = Ndis802_11Infrastructure;
    Bytes elements;                    // after the 12 fixed bytes
    std::optional<ULONG> ieLength;     // 12 + elements unless given
    std::optional<ULONG> length;       // 116 + the element bytes unless given
};

Bytes entry(const EntryShape& shape);
Bytes list(std::initializer_list<Bytes> entries, std::optional<ULONG> numberOfItems = std::nullopt);
Bytes list(const std::vector<Bytes>& entries);

// A WPA vendor element: group suite type, pairwise suite types, authentication
// suite types, all with the 00 50 F2 identifier.
Bytes wpaElement(std::uint8_t group, std::initializer_list<std::uint8_t> pairwise,
                 std::initializer_list<std::uint8_t> auth);

}  // namespace surveytest
