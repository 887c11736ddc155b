/*
 * Decides which arcs of the channel map get names, in what order, where and in which hue.
 * ProminentArcs picks the arcs, LabelOrder ranks them, and PlaceLabels takes wishes in that order
 * and fills text lines stacked upwards from the baseline. Placement is greedy: a placed name is
 * never moved, so earlier wishes get the better places. ArcHues works on its own from the arcs'
 * positions along the axis.
 */
#include "surveydata/ChannelLabels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Serves both for the width a placed name takes on a line and for the gap left between names.
struct Stretch {
    double left = 0.0;
    double right = 0.0;
};

// The free stretch of a line around `centre`; none where a name covers it.
std::optional<Stretch> freeAround(const std::vector<Stretch>& taken, double centre, const LabelArea& area) {
    // Starts with the whole plot and lets each name cut it back from its side of the centre. In a
    // plot from 0 to 100 with names at 10 to 30 and 60 to 80, a centre of 40 leaves 30 to 60.
    Stretch free{area.left, area.right};
    for (const Stretch& name : taken) {
        if (name.right <= centre) {
            free.left = std::max(free.left, name.right);
        } else if (name.left >= centre) {
            free.right = std::min(free.right, name.left);
        } else {
            return std::nullopt;
        }
    }
    // Two names meeting exactly at the centre, or one touching it at the plot's edge, cover
    // nothing but leave no width.
    if (free.right <= free.left) {
        return std::nullopt;
    }
    return free;
}

}  // namespace

bool Intersects(const LabelRect& a, const LabelRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

std::vector<PlacedLabel> PlaceLabels(std::span<const LabelWish> wishes, const LabelArea& area) {
    std::vector<PlacedLabel> placed;
    const double height = area.lineHeight;
    // Beyond refusing a plot without room for one line, this keeps both clamps below valid:
    // `highest` is at least 0 and the left edge lies before the right.
    if (height <= 0.0 || area.right <= area.left || area.baseline - area.top < height) {
        return placed;
    }
    // Line k lies between baseline - (k + 1) * height and baseline - k * height.
    const auto highest = static_cast<long>(std::floor((area.baseline - area.top) / height)) - 1;
    std::map<long, std::vector<Stretch>> lines;
    const auto rectOn = [&](long line, double left, double width) {
        return LabelRect{left, area.baseline - static_cast<double>(line + 1) * height, width, height};
    };

    for (const LabelWish& wish : wishes) {
        const double centre = std::clamp(wish.centre, area.left, area.right);
        // The first line whose bottom is at or above the arc's top; the highest
        // line where the arc reaches the top of the plot.
        long first = static_cast<long>(std::ceil((area.baseline - wish.top) / height - 1e-9));
        first = std::clamp(first, 0L, highest);

        std::optional<std::tuple<long, Stretch>> widest;
        bool done = false;
        for (long line = first; line <= highest && !done; ++line) {
            const auto free = freeAround(lines[line], centre, area);
            if (!free) {
                continue;
            }
            const double room = free->right - free->left;
            if (room >= wish.textWidth) {
                // Centred on the arc, then pushed into the gap: a 24 wide name at centre 40 would
                // start at 28, but a gap from 30 to 60 moves it to 30. The name still covers the
                // centre.
                const double left = std::clamp(centre - wish.textWidth / 2, free->left, free->right - wish.textWidth);
                placed.push_back({wish.arc, rectOn(line, left, wish.textWidth), false});
                lines[line].push_back({left, left + wish.textWidth});
                done = true;
            } else if (!widest || room > std::get<1>(*widest).right - std::get<1>(*widest).left) {
                widest = std::tuple{line, *free};
            }
        }
        // Without `widest`, other names cover the centre on all the lines tried, and this network
        // goes unnamed.
        if (done || !widest) {
            continue;
        }
        const auto& [line, free] = *widest;
        const double width = free.right - free.left;
        if (width < area.shortest) {
            continue;
        }
        placed.push_back({wish.arc, rectOn(line, free.left, width), true});
        lines[line].push_back(free);
    }
    return placed;
}

std::vector<bool> ProminentArcs(const ChannelMap& map, std::optional<std::size_t> selectedRow,
                                std::optional<std::size_t> associatedRow) {
    std::vector<bool> prominent(map.arcs.size(), false);
    // Each band is ranked by itself, so a crowded 2.4 GHz band takes no places from 5 GHz.
    for (const ChannelBand band : {ChannelBand::GHz2_4, ChannelBand::GHz5}) {
        std::vector<std::size_t> onBand;
        for (std::size_t i = 0; i < map.arcs.size(); ++i) {
            if (map.arcs[i].band == band) {
                onBand.push_back(i);
            }
        }
        std::stable_sort(onBand.begin(), onBand.end(), [&map](std::size_t a, std::size_t b) {
            return map.arcs[a].quality > map.arcs[b].quality;
        });
        const std::size_t kept = std::min(onBand.size(), kLegibleArcsPerBand);
        for (std::size_t i = 0; i < kept; ++i) {
            prominent[onBand[i]] = true;
        }
    }
    // Runs after the cut, so these two may come on top of the band's limit. An empty optional
    // equals no row, so without a selection nothing is added for it.
    for (std::size_t i = 0; i < map.arcs.size(); ++i) {
        if (map.arcs[i].row == selectedRow || map.arcs[i].row == associatedRow) {
            prominent[i] = true;
        }
    }
    return prominent;
}

std::vector<std::size_t> LabelOrder(const ChannelMap& map, const std::vector<bool>& prominent,
                                    std::optional<std::size_t> selectedRow, std::optional<std::size_t> associatedRow) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < map.arcs.size() && i < prominent.size(); ++i) {
        if (prominent[i]) {
            order.push_back(i);
        }
    }
    const auto rank = [&](std::size_t i) {
        const ChannelArc& arc = map.arcs[i];
        const int first = arc.row == selectedRow ? 0 : (arc.row == associatedRow ? 1 : 2);
        // Negated so that the strongest sorts first; the cast comes before the minus because
        // negating the unsigned quality would wrap.
        return std::tuple{first, -static_cast<long>(arc.quality)};
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    return order;
}

std::vector<int> ArcHues(const ChannelMap& map) {
    std::vector<std::size_t> along(map.arcs.size());
    for (std::size_t i = 0; i < along.size(); ++i) {
        along[i] = i;
    }
    std::stable_sort(along.begin(), along.end(), [&map](std::size_t a, std::size_t b) {
        return std::tie(map.arcs[a].band, map.arcs[a].centre) < std::tie(map.arcs[b].band, map.arcs[b].centre);
    });
    constexpr double kGoldenAngle = 137.508;
    std::vector<int> hues(map.arcs.size(), 0);
    for (std::size_t position = 0; position < along.size(); ++position) {
        // The hue follows the place along the axis but is stored under the arc's own index. Places
        // 0, 1, 2 and 3 get 0, 137, 275 and 52, so even arcs on the same channel differ.
        hues[along[position]] = static_cast<int>(std::fmod(static_cast<double>(position) * kGoldenAngle, 360.0));
    }
    return hues;
}
