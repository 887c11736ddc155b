/*
 * Walks an entry's information elements to the first vendor element long enough to qualify, then
 * reads a group cipher and an authentication suite out of it. One kind of bounds-checked cursor
 * carries both the walk and the reading of fields, so a short or malformed entry gives a partial
 * or empty reading. WpaKind turns the authentication text into the number that callers branch on.
 */
#include "surveydata/WpaElement.h"

#include <algorithm>
#include <array>

#include "surveydata/ElementLayout.h"

namespace {

using element_layout::kFixedElementBytes;
using element_layout::kShortestEntryWithElements;
using element_layout::kVendorElement;

// 16 bytes hold the fields up to one pairwise suite (4 + 2 + 4 + 2 + 4), so a candidate of just
// this length can give an encryption but never an authentication.
constexpr std::uint8_t kShortestCandidate = 16;
constexpr std::array<std::uint8_t, 3> kOui = {0x00, 0x50, 0xF2};
constexpr std::uint8_t kWpaOuiType = 0x01;

bool hasOui(std::span<const std::byte> suite) {
    return suite.size() >= kOui.size() && std::equal(kOui.begin(), kOui.end(), suite.begin(), [](auto a, auto b) {
               return a == std::to_integer<std::uint8_t>(b);
           });
}

std::uint8_t byteAt(std::span<const std::byte> bytes, std::size_t index) {
    return std::to_integer<std::uint8_t>(bytes[index]);
}

// Types 0 and 2 do not tell WPA-PSK from WPA-NONE, so the network's mode decides: ad hoc (IBSS)
// gives WPA-NONE.
std::optional<std::string_view> authenticationText(std::uint8_t type, ULONG infrastructureMode) {
    switch (type) {
    case 1:
        return "WPA";
    case 0:
    case 2:
        return infrastructureMode == Ndis802_11IBSS ? "WPA-NONE" : "WPA-PSK";
    default:
        return std::nullopt;
    }
}

// The candidate's data, cut at whichever end comes first; each field that does
// not fit ends the reading with what was read before it.
WpaReading readCandidate(std::span<const std::byte> data, ULONG infrastructureMode) {
    WpaReading reading;
    ByteCursor cursor(data);
    auto oui = cursor.take(4);
    if (!oui || !hasOui(*oui) || byteAt(*oui, 3) != kWpaOuiType) {
        return reading;
    }
    auto group = cursor.skip(2) ? cursor.take(4) : std::nullopt;
    if (!group || !hasOui(*group)) {
        return reading;
    }
    // An unknown cipher type leaves the encryption empty, but the reading goes on to the
    // authentication.
    reading.encryption = CipherSuiteText(byteAt(*group, 3));

    auto pairwiseCount = cursor.readLe16();
    // A count of 2 skips 8 bytes. The product is taken in size_t, where even 65535 suites (262140
    // bytes) cannot wrap.
    if (!pairwiseCount || !cursor.skip(std::size_t{*pairwiseCount} * 4)) {
        return reading;
    }
    auto authCount = cursor.readLe16();
    // Only the first suite is read, but a count whose suites run past the end
    // marks the element as broken from here on.
    if (!authCount || *authCount == 0 || cursor.remaining() < std::size_t{*authCount} * 4) {
        return reading;
    }
    auto suite = cursor.take(4);
    if (!suite || !hasOui(*suite)) {
        return reading;
    }
    reading.authentication = authenticationText(byteAt(*suite, 3), infrastructureMode);
    return reading;
}

}  // namespace

WpaReading ReadWpaElement(std::span<const std::byte> ies, ULONG entryLength, ULONG infrastructureMode) {
    if (entryLength <= kShortestEntryWithElements || ies.size() <= kFixedElementBytes) {
        return {};
    }
    ByteCursor cursor(ies);
    // The result needs no test: the size check above ensures that the fixed part is there.
    cursor.skip(kFixedElementBytes);
    bool first = true;
    // The original loop reads an element only while more than three bytes remain.
    while (cursor.remaining() > 3) {
        const std::uint8_t id = *cursor.readU8();
        const std::uint8_t length = *cursor.readU8();
        if (!first && length == 0) {
            return {};
        }
        if (id == kVendorElement && length >= kShortestCandidate) {
            // A length that claims more than is left is cut, so take() cannot fail: 22 claimed
            // with 18 left reads 18.
            auto data = cursor.take(std::min<std::size_t>(length, cursor.remaining()));
            return readCandidate(*data, infrastructureMode);
        }
        if (!cursor.skip(length)) {
            return {};
        }
        first = false;
    }
    return {};
}

WpaReading ReadWpaElement(const BssidEntry& entry) {
    return ReadWpaElement(entry.ies(), entry.fixed.Length, entry.fixed.InfrastructureMode);
}

unsigned WpaKind(const WpaReading& reading) {
    if (!reading.authentication) {
        return 0;
    }
    if (*reading.authentication == "WPA") {
        return 1;
    }
    if (*reading.authentication == "WPA-PSK") {
        return 2;
    }
    return 3;
}

std::optional<std::string_view> CipherSuiteText(std::uint8_t type) {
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
