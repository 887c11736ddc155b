/*
 * Builds byte images of scan-list records, so that tests can give the code that reads them
 * consistent or inconsistent input. Bytes from hex or wpaElement go into an EntryShape, entry lays
 * the shape out as one record, and list puts records behind a four-byte count. Length fields are
 * worked out from the content unless the caller overrides them, and an override is written as
 * given. Numbers are copied in the host's byte order.
 */
#include "SurveyEntries.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace surveytest {

// Joins all digits first and then cuts them into pairs, so spaces may stand anywhere: "0050f201
// 0100" gives six bytes. An odd number of digits throws.
Bytes hex(const char* text) {
    Bytes out;
    std::string digits;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != ' ') {
            digits += *p;
        }
    }
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        out.push_back(static_cast<std::byte>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

Bytes entry(const EntryShape& shape) {
    const auto elementBytes = static_cast<ULONG>(12 + shape.elements.size());
    const ULONG length = shape.length.value_or(static_cast<ULONG>(NDIS_WLAN_BSSID_EX_FIXED_BYTES) + elementBytes);
    NDIS_WLAN_BSSID_EX fixed{};
    fixed.Length = length;
    std::memcpy(fixed.MacAddress, shape.mac.data(), 6);
    // A name longer than the 32-byte field is cut to fit, while ssidLength can still claim another
    // length.
    const std::size_t nameBytes = std::min<std::size_t>(shape.ssid.size(), 32);
    std::memcpy(fixed.Ssid.Ssid, shape.ssid.data(), nameBytes);
    fixed.Ssid.SsidLength = shape.ssidLength.value_or(static_cast<ULONG>(nameBytes));
    fixed.Privacy = shape.privacy;
    fixed.Rssi = shape.rssi;
    fixed.NetworkTypeInUse = Ndis802_11OFDM24;
    fixed.Configuration.Length = sizeof(NDIS_802_11_CONFIGURATION);
    fixed.Configuration.DSConfig = shape.dsConfig;
    fixed.InfrastructureMode = static_cast<NDIS_802_11_NETWORK_INFRASTRUCTURE>(shape.mode);
    fixed.IELength = shape.ieLength.value_or(elementBytes);

    // The buffer takes the larger of the claimed and the real size, so both copies fit even when
    // shape.length is too small. Without elements the real size is 116: a claimed 100 is filled at
    // 116 and cut to 100 below, and a claimed 200 ends in zero bytes.
    Bytes bytes(std::max<std::size_t>(length, NDIS_WLAN_BSSID_EX_FIXED_BYTES + elementBytes));
    std::memcpy(bytes.data(), &fixed, NDIS_WLAN_BSSID_EX_FIXED_BYTES);
    std::copy(shape.elements.begin(), shape.elements.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(NDIS_WLAN_BSSID_EX_FIXED_BYTES + 12));
    bytes.resize(length);
    return bytes;
}

namespace {
// Writes `count` as it comes, without comparing it with the number of entries.
template <class Entries> Bytes joined(const Entries& entries, ULONG count) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &count, 4);
    for (const auto& e : entries) {
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
}
}  // namespace

Bytes list(std::initializer_list<Bytes> entries, std::optional<ULONG> numberOfItems) {
    return joined(entries, numberOfItems.value_or(static_cast<ULONG>(entries.size())));
}

Bytes list(const std::vector<Bytes>& entries) { return joined(entries, static_cast<ULONG>(entries.size())); }

Bytes wpaElement(std::uint8_t group, std::initializer_list<std::uint8_t> pairwise,
                 std::initializer_list<std::uint8_t> auth) {
    Bytes data = hex("0050f201 0100");
    auto suite = [&data](std::uint8_t type) {
        for (auto b : hex("0050f2")) {
            data.push_back(b);
        }
        data.push_back(static_cast<std::byte>(type));
    };
    suite(group);
    // The count is a two-byte little-endian number; its high byte is the zero that follows.
    data.push_back(static_cast<std::byte>(pairwise.size()));
    data.push_back(std::byte{0});
    for (auto type : pairwise) {
        suite(type);
    }
    data.push_back(static_cast<std::byte>(auth.size()));
    data.push_back(std::byte{0});
    for (auto type : auth) {
        suite(type);
    }
    Bytes element;
    element.reserve(2 + data.size());
    element.push_back(std::byte{221});
    // The length takes one byte, so the data must stay within 255 bytes. One pairwise and one
    // authentication suite give 6 + 4 + 2 + 4 + 2 + 4 = 22, written as 16 hex.
    element.push_back(static_cast<std::byte>(data.size()));
    element.insert(element.end(), data.begin(), data.end());
    return element;
}

}  // namespace surveytest
