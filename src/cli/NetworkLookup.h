#pragma once
// The networks of the card's scan list as the command line names them: by the
// name the survey shows or by BSSID, strongest first, as the survey sorted by
// signal lists them.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "records/ByteCursor.h"
#include "surveydata/AccessPoint.h"

// A scan entry copied out of the list, so it outlives a new retrieval.
class HeldEntry final {
public:
    explicit HeldEntry(const BssidEntry& found);
    BssidEntry entry() const { return BssidEntry{fixed_, bytes_}; }

private:
    NDIS_WLAN_BSSID_EX fixed_;
    std::vector<std::byte> bytes_;
};

struct ListedNetwork {
    std::size_t position = 0;  // the entry's place in the scan list
    unsigned quality = 0;      // the signal the row shows, 0 to 100
    AccessPoint row;
};

// Every usable entry's row, strongest first; equal signals keep the list order.
std::vector<ListedNetwork> RowsStrongestFirst(std::span<const std::byte> list);

// The strongest entry whose BSSID (with "-" or ":" or nothing between the
// bytes, either case) or shown name is `network`; with `hidden`, the strongest
// access point that hides its name. None when there is no such entry.
std::optional<HeldEntry> FindNetwork(std::span<const std::byte> list, std::string_view network, bool hidden);
