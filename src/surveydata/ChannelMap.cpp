/*
 * Builds the channel map from the scan list and answers questions about it. BuildChannelMap makes
 * an arc for each entry within a band, then the 2.4 GHz axis, then the 5 GHz axis, which also
 * moves its arcs from their frequencies to slots. DrawingOrder and ArcAt share DrawnHeight, so a
 * point is tested against the shape and stacking that are drawn. Arcs carry their survey row,
 * which can differ from their index because entries outside both bands are skipped.
 */
#include "surveydata/ChannelMap.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>

#include "records/ByteCursor.h"
#include "records/NetworkText.h"
#include "adapter/QW7100Access.h"
#include "state/SharedState.h"

namespace {

constexpr ULONG kLow24KHz = 2400000;
constexpr ULONG kHigh24KHz = 2500000;
constexpr ULONG kLow5KHz = 4900000;
constexpr ULONG kHigh5KHz = 5925000;
// In units of signal quality, where a full-strength arc is 100 high.
constexpr double kMinimumHeight = 4.0;
constexpr LONG kOverlapKHz = 22000;  // two 22 MHz channels closer than this share air
constexpr const char* kHiddenLabel = "(hidden network)";

double megahertz(ULONG kHz) { return kHz / 1000.0; }

// A 5 GHz channel number by the numbering rule when the table has none, else
// the frequency itself.
std::string fiveGHzLabel(ULONG kHz) {
    if (const auto channel = ChannelByFrequency(kHz)) {
        return std::to_string(*channel);
    }
    // Channel n lies at 5000 + 5n MHz, so 5835000 kHz gives 167. The lower limit keeps the
    // unsigned subtraction from wrapping; 4920000 kHz falls through to "4920 MHz".
    if (kHz % 5000 == 0 && kHz > 5000000) {
        return std::to_string((kHz - 5000000) / 5000);
    }
    return std::to_string(kHz / 1000) + " MHz";
}

ChannelAxis axis24(const std::vector<ChannelArc>& arcs) {
    ChannelAxis axis{ChannelBand::GHz2_4, 2401.0, 2495.0, {}};  // channel 1 to channel 14, each 22 MHz wide
    // Arcs can only widen the range, so the axis never shrinks below channels 1 to 14 when few
    // networks are heard.
    for (const auto& arc : arcs) {
        if (arc.band == ChannelBand::GHz2_4) {
            axis.low = std::min(axis.low, arc.centre - arc.halfWidth);
            axis.high = std::max(axis.high, arc.centre + arc.halfWidth);
        }
    }
    // The channel table must hold all of 1 to 14, since each lookup is dereferenced directly.
    for (LONG channel = 1; channel <= 14; ++channel) {
        axis.ticks.push_back({megahertz(static_cast<ULONG>(*FrequencyByChannel(channel))), std::to_string(channel)});
    }
    return axis;
}

// Gives each 5 GHz arc its slot and returns the axis; none without 5 GHz arcs.
// The axis is at least as long as the 2.4 GHz one, so that a few channels are
// drawn to the same scale rather than stretched across the picture.
std::optional<ChannelAxis> placeFiveGHz(std::vector<ChannelArc>& arcs, double shortest) {
    std::vector<ULONG> centres;
    for (const auto& arc : arcs) {
        if (arc.band == ChannelBand::GHz5) {
            centres.push_back(arc.frequencyKHz);
        }
    }
    if (centres.empty()) {
        return std::nullopt;
    }
    // Sorted without duplicates, so networks on one frequency share a slot and the binary search
    // below works.
    std::sort(centres.begin(), centres.end());
    centres.erase(std::unique(centres.begin(), centres.end()), centres.end());
    const auto slotCentre = [](std::size_t slot) { return (static_cast<double>(slot) + 0.5) * kSlot5; };

    // Against a 2.4 GHz axis of 94 MHz, one slot of 25 still gets a length of 94, while four slots
    // make it 100.
    ChannelAxis axis{ChannelBand::GHz5, 0.0, std::max(static_cast<double>(centres.size()) * kSlot5, shortest), {}};
    for (std::size_t slot = 0; slot < centres.size(); ++slot) {
        axis.ticks.push_back({slotCentre(slot), fiveGHzLabel(centres[slot])});
    }
    for (auto& arc : arcs) {
        if (arc.band == ChannelBand::GHz5) {
            // Finds an exact match, as the arc's own frequency was collected above. Slot 0 is
            // centred at 12.5 and slot 1 at 37.5.
            const auto slot = std::lower_bound(centres.begin(), centres.end(), arc.frequencyKHz) - centres.begin();
            arc.centre = slotCentre(static_cast<std::size_t>(slot));
        }
    }
    return axis;
}

}  // namespace

std::optional<ChannelBand> BandOfFrequency(ULONG frequencyKHz) {
    if (frequencyKHz >= kLow24KHz && frequencyKHz <= kHigh24KHz) {
        return ChannelBand::GHz2_4;
    }
    if (frequencyKHz >= kLow5KHz && frequencyKHz <= kHigh5KHz) {
        return ChannelBand::GHz5;
    }
    return std::nullopt;
}

ChannelMap BuildChannelMap(std::span<const std::byte> list, bool listPresent) {
    ChannelMap map;
    BssidListCursor cursor(list);
    // The row advances on `continue` too, so skipped entries still count and `row` stays the
    // entry's number in the list.
    for (std::size_t row = 0; auto entry = cursor.next(); ++row) {
        const NDIS_WLAN_BSSID_EX& e = entry->fixed;
        const ULONG frequency = e.Configuration.DSConfig;
        const auto band = BandOfFrequency(frequency);
        if (!band) {
            continue;
        }
        ChannelArc arc;
        arc.row = row;
        arc.band = *band;
        arc.frequencyKHz = frequency;
        arc.channel = ChannelByFrequency(frequency);
        arc.quality = QW7100Access::SignalQualityOfRssi(e.Rssi);
        arc.label = SsidDisplayText(SsidBytes(e.Ssid));
        if (arc.label.empty()) {
            arc.label = kHiddenLabel;
        }
        arc.bssid = MacText(e.MacAddress);
        arc.centre = megahertz(frequency);  // the 5 GHz slots follow once all are known
        arc.halfWidth = (*band == ChannelBand::GHz2_4 ? kArcWidth24MHz : kArcWidth5MHz) / 2.0;
        map.arcs.push_back(std::move(arc));
    }
    map.band24 = axis24(map.arcs);
    // Comes after the 2.4 GHz axis, whose final length is the least length of this one.
    map.band5 = placeFiveGHz(map.arcs, map.band24.high - map.band24.low);
    // A fetched but empty list still gives advice: nothing is used, so the tie goes to channel 1.
    if (listPresent) {
        map.leastUsed = LeastUsedChannel(map.arcs);
    }
    return map;
}

LONG LeastUsedChannel(std::span<const ChannelArc> arcs) {
    using Rank = std::pair<unsigned long, std::size_t>;  // the signal, then the order of preference
    std::optional<Rank> best;
    for (std::size_t i = 0; i < std::size(kAdvisedChannels); ++i) {
        const long long centre = *FrequencyByChannel(kAdvisedChannels[i]);
        unsigned long used = 0;
        for (const auto& arc : arcs) {
            // Signed and wide, since an arc may lie below the advised centre and an unsigned
            // difference would wrap.
            const long long apart = std::llabs(static_cast<long long>(arc.frequencyKHz) - centre);
            // A network on channel 3 is 10 MHz from channel 1 and 15 MHz from channel 6, so its
            // quality counts against both. Summing qualities lets one network of 90 outweigh two
            // of 40.
            if (arc.band == ChannelBand::GHz2_4 && apart < kOverlapKHz) {
                used += arc.quality;
            }
        }
        const Rank rank{used, i};
        // Pairs compare the signal first and the index second, which settles ties in the order of
        // kAdvisedChannels.
        if (!best || rank < *best) {
            best = rank;
        }
    }
    return kAdvisedChannels[best->second];
}

std::string LeastUsedText(LONG channel) { return "Least used here: channel " + std::to_string(channel); }

std::string LeastUsedAdvice(LONG channel) {
    return LeastUsedText(channel) + " (of 1, 6 and 11, the channels that do not overlap and that every country allows)";
}

double DrawnHeight(const ChannelArc& arc) { return std::max(static_cast<double>(arc.quality), kMinimumHeight); }

std::vector<std::size_t> DrawingOrder(const ChannelMap& map) {
    std::vector<std::size_t> order(map.arcs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&map](std::size_t a, std::size_t b) {
        return DrawnHeight(map.arcs[a]) > DrawnHeight(map.arcs[b]);
    });
    return order;
}

std::optional<std::size_t> ArcAt(const ChannelMap& map, ChannelBand band, double at, double height) {
    if (height < 0.0) {
        return std::nullopt;
    }
    const auto order = DrawingOrder(map);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {  // the one on top first
        const ChannelArc& arc = map.arcs[*it];
        if (arc.band != band) {
            continue;
        }
        const double x = (at - arc.centre) / arc.halfWidth;
        const double y = height / DrawnHeight(arc);
        // The arc is the upper half of an ellipse. With a half width of 11 and a height of 50, a
        // point 5.5 aside and 40 up gives 0.25 + 0.64 and hits; 45 up gives 0.25 + 0.81 and
        // misses. The minimum height keeps the division above away from zero.
        if (x * x + y * y <= 1.0) {
            return arc.row;
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> KeyboardOrder(const ChannelMap& map) {
    std::vector<const ChannelArc*> arcs;
    for (const auto& arc : map.arcs) {
        arcs.push_back(&arc);
    }
    std::stable_sort(arcs.begin(), arcs.end(), [](const ChannelArc* a, const ChannelArc* b) {
        // 5 GHz slots rise with frequency, so comparing centres gives frequency order on both
        // bands; equal centres keep row order.
        return std::tie(a->band, a->centre) < std::tie(b->band, b->centre);
    });
    std::vector<std::size_t> rows;
    for (const auto* arc : arcs) {
        rows.push_back(arc->row);
    }
    return rows;
}
