#pragma once
// The networks of a scan list placed over their channels, as the survey's
// channel map draws them, and the 2.4 GHz channel an ad hoc cell would share
// with the fewest of them. Plain values in axis units: the widget only scales.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/DriverRecords.h"

enum class ChannelBand { GHz2_4, GHz5 };

// One network: an arc centred on its channel, as high as its signal quality.
struct ChannelArc {
    std::size_t row = 0;  // the survey row, which is the scan-list entry of the same number
    ChannelBand band = ChannelBand::GHz2_4;
    ULONG frequencyKHz = 0;
    std::optional<LONG> channel;  // from the channel table; none when placed by frequency alone
    unsigned quality = 0;         // 0 to 100
    std::string label;            // the name as the survey shows it, or "(hidden network)"
    std::string bssid;            // as the survey shows it: "00-0C-41-12-AB-CD"
    double centre = 0.0;          // on its band's axis
    double halfWidth = 0.0;       // on its band's axis

    bool operator==(const ChannelArc&) const = default;
};

struct AxisTick {
    double at = 0.0;
    std::string label;
    bool operator==(const AxisTick&) const = default;
};

// 2.4 GHz runs in MHz; 5 GHz has one slot per channel heard, since the few
// channels in use lie hundreds of MHz apart.
struct ChannelAxis {
    ChannelBand band = ChannelBand::GHz2_4;
    double low = 0.0;
    double high = 0.0;
    std::vector<AxisTick> ticks;
};

struct ChannelMap {
    std::vector<ChannelArc> arcs;  // in row order
    ChannelAxis band24;
    std::optional<ChannelAxis> band5;  // only when a 5 GHz network was heard
    std::optional<LONG> leastUsed;     // only while there is a scan list
};

inline constexpr double kArcWidth24MHz = 22.0;
inline constexpr double kArcWidth5MHz = 20.0;
inline constexpr double kSlot5 = 25.0;  // a 20 MHz channel and some room beside it

// The band of a centre frequency (kHz); none for one outside both bands.
std::optional<ChannelBand> BandOfFrequency(ULONG frequencyKHz);

// The map of `list`. Entries outside both bands get no arc; `listPresent` says
// whether a scan list has been fetched at all (the advice needs one).
ChannelMap BuildChannelMap(std::span<const std::byte> list, bool listPresent);

// The channels the advice chooses from: the three that do not overlap each
// other and that every regulatory domain allows (14 is Japan's, 802.11b only;
// 12 and 13 are not allowed everywhere).
inline constexpr LONG kAdvisedChannels[] = {1, 6, 11};

// Of 1, 6 and 11, the channel whose 22 MHz overlaps the least signal: the sum
// of the qualities of the 2.4 GHz arcs overlapping it, lowest first; ties go
// to 1, 6 and 11 in that order.
LONG LeastUsedChannel(std::span<const ChannelArc> arcs);
// "Least used here: channel 6", as the map says it.
std::string LeastUsedText(LONG channel);
// The same with the choice explained, for the profile editor's tool tip.
std::string LeastUsedAdvice(LONG channel);

// The row of the arc under a point of a band's axis at `height` (0 to 100): the
// one drawn on top where several overlap; none when no arc is there.
std::optional<std::size_t> ArcAt(const ChannelMap& map, ChannelBand band, double at, double height);

// What an arc is drawn as high as: a silent network still shows.
double DrawnHeight(const ChannelArc& arc);

// Indices into `map.arcs` in the order they are drawn: tallest first, so each
// smaller arc stays visible in front of the larger ones behind it.
std::vector<std::size_t> DrawingOrder(const ChannelMap& map);

// The rows in the order the keyboard walks the arcs: band, then frequency.
std::vector<std::size_t> KeyboardOrder(const ChannelMap& map);
