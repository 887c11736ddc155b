// Feeds arbitrary element areas to the WPA element reading and the WPA2-only
// (RSN element) reading. The first four bytes choose the entry's Length and
// mode; the rest is the IELength bytes, copied to an exactly sized buffer so
// that any read past them is caught. Each WPA answer is checked against a
// plain walk by index over the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "surveydata/RsnElement.h"
#include "surveydata/WpaElement.h"

namespace {

using Text = std::optional<std::string_view>;

bool isOui(const std::uint8_t* suite) { return suite[0] == 0x00 && suite[1] == 0x50 && suite[2] == 0xF2; }

Text encryptionOf(std::uint8_t type) {
    switch (type) {
    case 2:
        return "TKIP";
    case 3:
        return "AES-WRAP";
    case 4:
        return "AES-CCMP";
    default:
        return std::nullopt;
    }
}

Text authenticationOf(std::uint8_t type, ULONG mode) {
    if (type == 1) {
        return "WPA";
    }
    if (type == 0 || type == 2) {
        return mode == Ndis802_11IBSS ? "WPA-NONE" : "WPA-PSK";
    }
    return std::nullopt;
}

// The candidate's `n` data bytes: every field is read only when it lies whole
// inside them, and a count that runs past them ends the reading.
WpaReading candidate(const std::uint8_t* d, std::size_t n, ULONG mode) {
    WpaReading reading;
    if (n < 10 || !isOui(d) || d[3] != 0x01 || !isOui(d + 6)) {
        return reading;
    }
    reading.encryption = encryptionOf(d[9]);
    if (n < 12) {
        return reading;
    }
    const std::size_t authAt = 12 + 4 * std::size_t{static_cast<std::uint16_t>(d[10] | (d[11] << 8))};
    if (authAt + 2 > n) {
        return reading;
    }
    const std::size_t authCount = static_cast<std::uint16_t>(d[authAt] | (d[authAt + 1] << 8));
    const std::size_t suite = authAt + 2;
    if (authCount == 0 || suite + 4 * authCount > n || !isOui(d + suite)) {
        return reading;
    }
    reading.authentication = authenticationOf(d[suite + 3], mode);
    return reading;
}

WpaReading reference(const std::vector<std::uint8_t>& ies, ULONG entryLength, ULONG mode) {
    if (entryLength <= 104 || ies.size() <= 12) {
        return {};
    }
    std::size_t offset = 12;
    bool first = true;
    while (ies.size() > offset + 3) {
        const std::uint8_t id = ies[offset];
        const std::uint8_t length = ies[offset + 1];
        if (!first && length == 0) {
            return {};
        }
        if (id == 221 && length > 15) {
            const std::size_t data = offset + 2;
            return candidate(ies.data() + data, std::min<std::size_t>(length, ies.size() - data), mode);
        }
        offset += 2 + std::size_t{length};
        first = false;
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    std::uint16_t lengthBits = 0;
    std::memcpy(&lengthBits, data, sizeof(lengthBits));
    const ULONG entryLength = lengthBits;
    const ULONG mode = data[2] % 4;
    std::vector<std::byte> ies(size - 4);
    if (!ies.empty()) {
        std::memcpy(ies.data(), data + 4, ies.size());
    }
    const WpaReading reading = ReadWpaElement(ies, entryLength, mode);
    const unsigned kind = WpaKind(reading);
    if (kind > 3 || (kind != 0 && !reading.authentication)) {
        __builtin_trap();
    }
    const WpaReading expected = reference(std::vector<std::uint8_t>(data + 4, data + size), entryLength, mode);
    if (reading.encryption != expected.encryption || reading.authentication != expected.authentication) {
        __builtin_trap();
    }
    // The WPA2-only reading yields only its own texts, 802.1X exactly when it says so.
    if (const auto wpa2 = ReadWpa2Only(ies, entryLength)) {
        const std::string_view auth = wpa2->authentication;
        if ((auth != "WPA2" && auth != "WPA2-PSK" && auth != "WPA2-802.1X") ||
            wpa2->enterprise != (auth == "WPA2-802.1X") ||
            (wpa2->encryption && *wpa2->encryption != "TKIP" && *wpa2->encryption != "AES-WRAP" &&
             *wpa2->encryption != "AES-CCMP")) {
            __builtin_trap();
        }
    }
    return 0;
}
