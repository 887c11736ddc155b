#pragma once
// Where the channel map writes the networks' names: each on a line above its
// arc where it touches no other name, cut short where a line is full, and only
// for as many networks as can still be told apart. Text has a size the axis
// knows nothing of, so this works in the widget's pixels, which it is given.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "surveydata/ChannelMap.h"

// Past this many networks on one band the arcs can no longer be told apart:
// the weaker ones are drawn faint and without a name.
inline constexpr std::size_t kLegibleArcsPerBand = 40;

struct LabelRect {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const LabelRect&) const = default;
};
// Whether two rectangles share any area; touching edges do not.
bool Intersects(const LabelRect& a, const LabelRect& b);

struct LabelWish {
    std::size_t arc = 0;     // index into the map's arcs
    double centre = 0.0;     // the arc's centre, across
    double top = 0.0;        // the arc's top, down the widget (larger is lower)
    double textWidth = 0.0;  // the whole name
};

struct LabelArea {
    double left = 0.0;   // the plot's extent across
    double right = 0.0;
    double top = 0.0;       // no name reaches above this
    double baseline = 0.0;  // lines are counted upwards from here
    double lineHeight = 1.0;
    double shortest = 0.0;  // a free stretch narrower than this holds no name at all
};

struct PlacedLabel {
    std::size_t arc = 0;
    LabelRect rect;
    bool elided = false;  // narrower than the name: drawn cut short with "…"
};

// Places the names in the order given, the most important first. Each goes
// on the first line above its arc with room for all of it, over its arc's
// centre and within the plot; where no line has room, on the line with the
// widest free stretch over the centre, cut to that stretch; where even that
// is shorter than `shortest`, nowhere. No two placed rectangles intersect.
std::vector<PlacedLabel> PlaceLabels(std::span<const LabelWish> wishes, const LabelArea& area);

// Which arcs are drawn in full and named: all of a band with at most
// kLegibleArcsPerBand networks; of a busier band its strongest ones. The
// selected and the associated network are always among them.
std::vector<bool> ProminentArcs(const ChannelMap& map, std::optional<std::size_t> selectedRow,
                                std::optional<std::size_t> associatedRow);

// The prominent arcs in the order their names are placed: the selected, the
// associated, then the strongest first.
std::vector<std::size_t> LabelOrder(const ChannelMap& map, const std::vector<bool>& prominent,
                                    std::optional<std::size_t> selectedRow, std::optional<std::size_t> associatedRow);

// A hue (0 to 359) per arc: spread along the band by the golden angle, so
// that networks beside each other on the axis never look alike.
std::vector<int> ArcHues(const ChannelMap& map);
