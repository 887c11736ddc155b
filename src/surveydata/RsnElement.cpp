/*
 * Reads the security of networks that offer WPA2 without WPA. ReadWpa2Only walks all the
 * information elements after the fixed ones, gives up when it meets a WPA vendor element, and
 * otherwise hands the first RSN element to readRsn. That reader moves a cursor through the fields
 * in order and returns what it has when one is cut short, so a result may lack its encryption or
 * carry the default authentication.
 */
#include "surveydata/RsnElement.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "surveydata/ElementLayout.h"
#include "surveydata/WpaElement.h"

namespace {

using element_layout::kFixedElementBytes;
using element_layout::kShortestEntryWithElements;
using element_layout::kVendorElement;

constexpr std::uint8_t kRsnElement = 48;
constexpr std::array<std::uint8_t, 4> kWpaVendorType = {0x00, 0x50, 0xF2, 0x01};
constexpr std::array<std::uint8_t, 3> kRsnOui = {0x00, 0x0F, 0xAC};

bool startsWith(std::span<const std::byte> bytes, std::span<const std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](std::uint8_t a, std::byte b) { return a == std::to_integer<std::uint8_t>(b); });
}

// The type follows the three OUI bytes, so the suite must hold at least four.
std::uint8_t suiteType(std::span<const std::byte> suite) { return std::to_integer<std::uint8_t>(suite[3]); }

// Version, group cipher, pairwise list, key management list: each field is
// read only when it lies whole inside the element, and a count whose suites
// run past its end stops the reading with what was read before.
RsnReading readRsn(std::span<const std::byte> data) {
    RsnReading reading;
    ByteCursor cursor(data);
    auto group = cursor.skip(2) ? cursor.take(4) : std::nullopt;
    if (!group) {
        return reading;
    }
    // A group suite with another OUI leaves the encryption unset, but the key management is still
    // read.
    if (startsWith(*group, kRsnOui)) {
        reading.encryption = CipherSuiteText(suiteType(*group));
    }
    auto pairwiseCount = cursor.readLe16();
    // The pairwise suites are stepped over, four bytes each, just to reach the key management
    // list.
    if (!pairwiseCount || !cursor.skip(std::size_t{*pairwiseCount} * 4)) {
        return reading;
    }
    auto akmCount = cursor.readLe16();
    if (!akmCount || *akmCount == 0 || cursor.remaining() < std::size_t{*akmCount} * 4) {
        return reading;
    }
    // The first suite alone decides the text, even when the count announces more.
    auto akm = cursor.take(4);
    if (!akm || !startsWith(*akm, kRsnOui)) {
        return reading;
    }
    switch (suiteType(*akm)) {
    case 1:
        reading.authentication = "WPA2-802.1X";
        reading.enterprise = true;
        break;
    case 2:
        reading.authentication = "WPA2-PSK";
        break;
    default:
        break;
    }
    return reading;
}

}  // namespace

std::optional<RsnReading> ReadWpa2Only(std::span<const std::byte> ies, ULONG entryLength) {
    // An entry of exactly 104 bytes counts as having no elements, and the second test keeps the
    // subspan below within the data.
    if (entryLength <= kShortestEntryWithElements || ies.size() <= kFixedElementBytes) {
        return std::nullopt;
    }
    ElementCursor elements(ies.subspan(kFixedElementBytes));
    std::optional<std::span<const std::byte>> rsn;
    while (auto element = elements.next()) {
        if (element->id == kVendorElement && startsWith(element->data, kWpaVendorType)) {
            return std::nullopt;  // WPA is offered: the WPA reading holds
        }
        // Keeps the first RSN element but reads on, because a WPA element further along would
        // still rule the entry out.
        if (element->id == kRsnElement && !rsn) {
            rsn = element->data;
        }
    }
    if (!rsn) {
        return std::nullopt;
    }
    return readRsn(*rsn);
}

std::optional<RsnReading> ReadWpa2Only(const BssidEntry& entry) {
    return ReadWpa2Only(entry.ies(), entry.fixed.Length);
}
