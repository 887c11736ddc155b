/*
 * Turns the raw scan list into rows sorted by signal and finds one entry by name, BSSID or hidden
 * name. Both tasks share RowsStrongestFirst, so the first match in a search is also the strongest.
 * Each row keeps its position in the list, which leads back to the raw entry after sorting.
 */
#include "cli/NetworkLookup.h"

#include <algorithm>
#include <cctype>

#include "adapter/QW7100Access.h"
#include "records/NetworkText.h"
#include "surveydata/AccessPointRows.h"

namespace {

// Twelve uppercase hexadecimal digits, or empty when `text` is no BSSID.
std::string bssidDigits(std::string_view text) {
    // Separators are skipped wherever they stand: "00-1a-2b-3c-4d-5e" and "001A2B3C4D5E" both give
    // "001A2B3C4D5E". Eleven digits or one other character give an empty string.
    std::string digits;
    for (const char c : text) {
        if (c == '-' || c == ':') {
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return {};
        }
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return digits.size() == 12 ? digits : std::string();
}

bool hidesName(const NDIS_WLAN_BSSID_EX& e) {
    return e.InfrastructureMode == Ndis802_11Infrastructure && e.Ssid.SsidLength == 0;
}

}  // namespace

HeldEntry::HeldEntry(const BssidEntry& found) : fixed_(found.fixed), bytes_(found.bytes.begin(), found.bytes.end()) {}

std::vector<ListedNetwork> RowsStrongestFirst(std::span<const std::byte> list) {
    std::vector<ListedNetwork> rows;
    BssidListCursor cursor(list);
    for (std::size_t position = 0; auto entry = cursor.next(); ++position) {
        rows.push_back({position, QW7100Access::SignalQualityOfRssi(entry->fixed.Rssi), BuildAccessPoint(*entry)});
    }
    // Sorting must be stable to keep list order among equals: qualities 40, 70, 70 at positions 0,
    // 1, 2 come out as positions 1, 2, 0.
    std::ranges::stable_sort(rows, std::ranges::greater{}, &ListedNetwork::quality);
    return rows;
}

std::optional<HeldEntry> FindNetwork(std::span<const std::byte> list, std::string_view network, bool hidden) {
    const std::string digits = bssidDigits(network);
    const auto matches = [&](const BssidEntry& entry) {
        const NDIS_WLAN_BSSID_EX& e = entry.fixed;
        if (hidden) {
            return hidesName(e);
        }
        if (!digits.empty() && bssidDigits(MacText(e.MacAddress)) == digits) {
            return true;
        }
        const std::string name = SsidBytes(e.Ssid);
        // The empty test keeps an empty `network` from matching an entry that hides its name.
        return !name.empty() && (name == network || SsidDisplayText(name) == network);
    };
    // A BSSID names one entry, whatever its signal; a name the strongest of its own.
    for (const ListedNetwork& row : RowsStrongestFirst(list)) {
        const auto entry = BssidEntryAt(list, row.position);
        if (entry && matches(*entry)) {
            return HeldEntry(*entry);
        }
    }
    return std::nullopt;
}
