// The channel map's arcs, axes and hit testing, and the least-used channel
// advice, from scan lists as the driver hands them out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "SurveyEntries.h"
#include "surveydata/ChannelLabels.h"
#include "surveydata/ChannelMap.h"

using namespace surveytest;

namespace {

// Builds scan lists of made-up networks and checks what the map and label code returns for them.
// The helpers turn a frequency, signal and name into an entry, and entries into one list, which
// BuildChannelMap turns into arcs and axes. Drawing order, hit testing, label choice and hues then
// work on the finished map and name arcs by index, while PlaceLabels gets its wishes and area
// straight from the tests. Arc indices follow list order with unplaceable entries left out, so an
// index can fall behind the row number its arc carries.
EntryShape network(const char* ssid, ULONG kHz, LONG rssi, UCHAR last) {
    EntryShape shape;
    shape.ssid = ssid;
    shape.dsConfig = kHz;
    shape.rssi = rssi;
    shape.mac[5] = last;
    return shape;
}

// One network per (frequency, rssi); -40 dBm reads as quality 100, -70 as 50, -80 as 24.
Bytes scene(std::initializer_list<std::pair<ULONG, LONG>> networks) {
    std::vector<Bytes> entries;
    // Counts up into the last byte of the address, so networks with the same name, channel and
    // signal still differ by BSSID.
    UCHAR last = 0;
    for (const auto& [kHz, rssi] : networks) {
        entries.push_back(entry(network("n", kHz, rssi, last++)));
    }
    return list(entries);
}

// Centre frequency in kHz. Channels 1 to 13 lie 5 MHz apart, so 6 gives 2407000 + 30000 = 2437000;
// 14 breaks that spacing and needs its own case, and 36 gives 5180000.
constexpr ULONG ch(int channel) {
    return channel == 14 ? 2484000u : channel <= 14 ? static_cast<ULONG>(2407000 + 5000 * channel)
                                                    : static_cast<ULONG>(5000000 + 5000 * channel);
}

TEST(ChannelMap, ArcsSitOnTheirChannelsAsHighAsTheirSignal) {
    // The seventh entry has frequency 0 and gets no arc. The one after it is therefore arc 6 but
    // still row 7, which is what tells an arc index from a row here.
    const Bytes scanList = list({entry(network("One", ch(1), -40, 1)), entry(network("Six", ch(6), -70, 6)),
                                 entry(network("", ch(11), -80, 11)), entry(network("Japan", ch(14), -60, 14)),
                                 entry(network("Five", ch(36), -40, 36)), entry(network("Far", ch(165), -91, 165)),
                                 entry(network("Nowhere", 0, -40, 0)), entry(network("After", ch(6), -40, 7))});
    const ChannelMap map = BuildChannelMap(scanList, true);

    struct Expected {
        std::size_t row;
        ChannelBand band;
        std::optional<LONG> channel;
        unsigned quality;
        const char* label;
        double centre;
        double halfWidth;
    };
    // On 2.4 GHz the centre is the frequency in MHz. On 5 GHz it is a position among equal slots
    // 25 units wide, one for each channel heard: 36 sits at 12.5 and 165 at 37.5.
    const std::vector<Expected> expected = {
        {0, ChannelBand::GHz2_4, 1, 100, "One", 2412.0, 11.0},
        {1, ChannelBand::GHz2_4, 6, 50, "Six", 2437.0, 11.0},
        {2, ChannelBand::GHz2_4, 11, 24, "(hidden network)", 2462.0, 11.0},
        {3, ChannelBand::GHz2_4, 14, 76, "Japan", 2484.0, 11.0},
        {4, ChannelBand::GHz5, 36, 100, "Five", 12.5, 10.0},
        {5, ChannelBand::GHz5, std::nullopt, 0, "Far", 37.5, 10.0},  // 165 is not in the channel table
        {7, ChannelBand::GHz2_4, 6, 100, "After", 2437.0, 11.0},     // the row stays the entry's number
    };
    // Must be fatal: the loop indexes map.arcs by the expected count, and a shorter vector would
    // be read past its end.
    ASSERT_EQ(map.arcs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].label);
        const ChannelArc& arc = map.arcs[i];
        EXPECT_EQ(arc.row, expected[i].row);
        EXPECT_EQ(arc.band, expected[i].band);
        EXPECT_EQ(arc.channel, expected[i].channel);
        EXPECT_EQ(arc.quality, expected[i].quality);
        EXPECT_EQ(arc.label, expected[i].label);
        EXPECT_DOUBLE_EQ(arc.centre, expected[i].centre);
        EXPECT_DOUBLE_EQ(arc.halfWidth, expected[i].halfWidth);
    }
    EXPECT_EQ(map.arcs[1].bssid, "00-0C-41-12-AB-06");

    // The ends are the outer channels less and plus the half width of an arc: 2412 - 11 = 2401 and
    // 2484 + 11 = 2495.
    EXPECT_DOUBLE_EQ(map.band24.low, 2401.0);
    EXPECT_DOUBLE_EQ(map.band24.high, 2495.0);
    ASSERT_EQ(map.band24.ticks.size(), 14u);
    EXPECT_EQ(map.band24.ticks.front(), (AxisTick{2412.0, "1"}));
    EXPECT_EQ(map.band24.ticks.back(), (AxisTick{2484.0, "14"}));
    ASSERT_TRUE(map.band5);
    EXPECT_EQ(map.band5->ticks, (std::vector<AxisTick>{{12.5, "36"}, {37.5, "165"}}));
    // The 2.4 GHz axis spans 2495 - 2401 = 94 units. Two slots fill only 50, so the 5 GHz axis is
    // stretched to the same 94 and its arcs are not drawn wider than the others.
    EXPECT_DOUBLE_EQ(map.band5->high, 94.0);  // two slots drawn to the scale of the 2.4 GHz axis
}

TEST(ChannelMap, FrequenciesOutsideTheTableArePlacedByFrequency) {
    // 2414 MHz falls between channels 1 and 2, 2497 MHz lies past channel 14, and 5827 MHz is no
    // channel centre. Each still gets an arc.
    const Bytes scanList = list({entry(network("Between", 2414000, -40, 1)), entry(network("Edge", 2497000, -40, 2)),
                                 entry(network("Odd", 5827000, -40, 3))});
    const ChannelMap map = BuildChannelMap(scanList, true);
    ASSERT_EQ(map.arcs.size(), 3u);
    EXPECT_EQ(map.arcs[0].channel, std::nullopt);
    EXPECT_DOUBLE_EQ(map.arcs[0].centre, 2414.0);
    // 2497 + 11 = 2508, beyond the usual end at 2495.
    EXPECT_DOUBLE_EQ(map.band24.high, 2508.0);  // widened to hold the arc at 2497 MHz
    ASSERT_TRUE(map.band5);
    EXPECT_EQ(map.band5->ticks, (std::vector<AxisTick>{{12.5, "5827 MHz"}}));
}

TEST(ChannelMap, NoFiveGigahertzAxisWithoutSuchANetworkAndNoAdviceWithoutAList) {
    // The flag tells "no list was obtained" from "a list with nobody in it". The first gives no
    // advice at all, the second advises channel 1, as the last check shows.
    const ChannelMap none = BuildChannelMap({}, false);
    EXPECT_TRUE(none.arcs.empty());
    EXPECT_FALSE(none.band5);
    EXPECT_EQ(none.leastUsed, std::nullopt);
    EXPECT_EQ(BuildChannelMap(list({}), true).leastUsed, 1);
}

TEST(ChannelMap, LeastUsedChannelInCrowdedScenes) {
    struct Scene {
        const char* what;
        Bytes scanList;
        LONG expected;
    };
    // Only 1, 6 and 11 are candidates, a network loads the channels its signal reaches, weighted
    // by strength, and the lowest number wins a tie. With 1 and 13 strong and 4 faint, 1 carries
    // itself and 4, 11 carries 13, and 6 carries only the faint 4, so 6 wins although other
    // channels are quieter. The network at 2414 MHz is 2 MHz from channel 1 but 23 MHz from
    // channel 6, so it loads the first and not the second.
    const std::vector<Scene> scenes = {
        {"nobody heard: the first of 1, 6, 11", scene({}), 1},
        {"one on 6 covers 2 to 10", scene({{ch(6), -40}}), 1},
        {"one on 1 covers 1 to 5", scene({{ch(1), -40}}), 6},
        {"1 and 6 taken", scene({{ch(1), -40}, {ch(6), -40}}), 11},
        {"1, 6 and 11 tie with each other: 1", scene({{ch(1), -40}, {ch(6), -40}, {ch(11), -40}, {ch(14), -40}}), 1},
        {"6 and 11 tie, 1 is busier", scene({{ch(1), -40}, {ch(1), -70}, {ch(6), -40}, {ch(11), -40}, {ch(14), -40}}),
         6},
        {"the quietest of the three, though others are quieter", scene({{ch(1), -40}, {ch(13), -40}, {ch(4), -80}}), 6},
        {"a faint network weighs less than a strong one",
         scene({{ch(1), -40}, {ch(6), -80}, {ch(11), -40}, {ch(14), -40}}), 6},
        {"14 is empty but never advised", scene({{ch(1), -40}, {ch(6), -40}, {ch(11), -40}, {ch(3), -40},
                                                 {ch(9), -40}, {ch(2), -70}}),
         11},
        {"12 and 13 free but never advised", scene({{ch(1), -40}, {ch(6), -70}, {ch(11), -40}}), 6},
        {"5 GHz networks share nothing", scene({{ch(36), -40}, {ch(40), -40}}), 1},
        {"a frequency off the table still counts", scene({{2414000, -40}}), 6},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(BuildChannelMap(s.scanList, true).leastUsed, s.expected);
    }
}

TEST(ChannelMap, HitTestingFindsTheArcDrawnOnTop) {
    // Arcs 0 and 1 share a centre with qualities 100 and 24, so the height of the point alone
    // decides which of them is hit.
    const Bytes scanList = list({entry(network("Tall", ch(6), -40, 1)), entry(network("Low", ch(6), -80, 2)),
                                 entry(network("Five", ch(36), -40, 3))});
    const ChannelMap map = BuildChannelMap(scanList, true);
    // Arcs 0 and 2 are equally tall and keep their list order; the low arc is drawn last, so hit
    // testing must meet it first.
    EXPECT_EQ(DrawingOrder(map), (std::vector<std::size_t>{0, 2, 1}));  // tallest first, smaller in front
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2437.0, 10.0), 1u);       // inside both: the low one is in front
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2437.0, 60.0), 0u);       // above the low one
    // 10 of the 11 MHz half width away from the centre the curve has dropped well below 60, so a
    // test against the arc's bounding box would wrongly report a hit.
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2447.0, 60.0), std::nullopt);  // outside the tall one's curve
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2437.0, -1.0), std::nullopt);
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz5, 12.5, 50.0), 2u);
    EXPECT_EQ(KeyboardOrder(map), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(ChannelMap, TheEditorSaysWhichChannelsTheAdviceChoosesFrom) {
    EXPECT_EQ(LeastUsedAdvice(6),
              "Least used here: channel 6 (of 1, 6 and 11, the channels that do not overlap and that every country allows)");
}

// Networks on neighbouring channels, names of every length, laid out as the
// map does: no two names may overlap, each stays over its arc and inside the plot.
TEST(ChannelLabels, NamesOnNeighbouringChannelsNeverOverlap) {
    struct Layout {
        const char* what;
        std::size_t networks;
        double plotWidth;
        double lines;  // lines of text between the baseline and the top
    };
    const std::vector<Layout> layouts = {
        {"two on adjacent channels", 2, 600.0, 12.0},
        {"five on 1 to 5", 5, 600.0, 12.0},
        {"five in a narrow map", 5, 200.0, 8.0},
        {"fifty across the band", 50, 900.0, 14.0},
        {"fifty in a narrow map", 50, 320.0, 6.0},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const LabelArea area{10.0, 10.0 + layout.plotWidth, 0.0, 16.0 * layout.lines, 16.0, 12.0};
        std::vector<LabelWish> wishes;
        // Fixed arithmetic stands in for random data, so a failure repeats. Channels cycle through
        // 13 places, the multiplier 37 gives up to 50 networks distinct qualities, and text widths
        // run from 40 to at most 279. Fifty networks thus put three or four names on each channel.
        for (std::size_t i = 0; i < layout.networks; ++i) {
            const double channel = static_cast<double>(i % 13);
            const double quality = static_cast<double>((i * 37) % 100);
            // The first member equals the wish's own index, which is why placed[a].arc can index
            // wishes further down.
            wishes.push_back({i, area.left + (channel + 0.5) / 13.0 * layout.plotWidth,
                              area.baseline - quality / 100.0 * (area.baseline - 16.0),
                              40.0 + static_cast<double>((i * 53) % 240)});  // up to a 32-character name
        }
        const auto placed = PlaceLabels(wishes, area);
        ASSERT_FALSE(placed.empty());
        EXPECT_LE(placed.size(), wishes.size());
        for (std::size_t a = 0; a < placed.size(); ++a) {
            const LabelRect& r = placed[a].rect;
            const LabelWish& wish = wishes[placed[a].arc];
            EXPECT_GE(r.left, area.left);
            EXPECT_LE(r.left + r.width, area.right + 1e-9);
            EXPECT_GE(r.top, area.top);
            // A name ends at or above the top of its arc. An arc that leaves less than one line
            // above it gets the top line instead, hence the maximum; the tiny tolerance absorbs
            // rounding in the sums.
            EXPECT_LE(r.top + r.height, std::max(wish.top, area.top + area.lineHeight) + 1e-9) << "above its arc";
            EXPECT_LE(r.left, wish.centre);
            EXPECT_GE(r.left + r.width, wish.centre) << "over its arc";
            // The flag must agree with the width in both directions: a name marked as cut is
            // narrower than its text, and an unmarked one has its full width.
            EXPECT_EQ(placed[a].elided, r.width < wish.textWidth);
            EXPECT_GE(r.width, area.shortest);
            // Starting at a + 1 compares each pair once and no name with itself.
            for (std::size_t b = a + 1; b < placed.size(); ++b) {
                EXPECT_FALSE(Intersects(r, placed[b].rect)) << placed[a].arc << " and " << placed[b].arc;
            }
        }
    }
}

TEST(ChannelLabels, AStaggeredNameTakesTheFirstFreeLineAndAFullLineCutsItShort) {
    const LabelArea area{0.0, 200.0, 0.0, 64.0, 16.0, 12.0};  // four lines
    // Three on one channel, their tops on the baseline: the second and third go a line higher each.
    const std::vector<LabelWish> same = {{0, 100.0, 64.0, 80.0}, {1, 100.0, 64.0, 80.0}, {2, 100.0, 64.0, 80.0}};
    const auto stacked = PlaceLabels(same, area);
    ASSERT_EQ(stacked.size(), 3u);
    // An 80 wide name centred on 100 starts at 60, and its bottom rests on the arc top at 64, so
    // its own top is 48.
    EXPECT_EQ(stacked[0].rect, (LabelRect{60.0, 48.0, 80.0, 16.0}));
    EXPECT_EQ(stacked[1].rect, (LabelRect{60.0, 32.0, 80.0, 16.0}));
    EXPECT_EQ(stacked[2].rect, (LabelRect{60.0, 16.0, 80.0, 16.0}));

    // Beside a placed name the next one moves aside, still over its centre.
    const std::vector<LabelWish> beside = {{0, 100.0, 64.0, 80.0}, {1, 150.0, 64.0, 60.0}};
    // The first name covers 60 to 140. The second would like 120 to 180, so it slides right to 140
    // to 200, which still covers its centre at 150 and just reaches the right edge.
    const auto moved = PlaceLabels(beside, area);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].rect, (LabelRect{140.0, 48.0, 60.0, 16.0}));

    // Where no line has room, the name is cut to the widest free stretch over its centre.
    const LabelArea oneLine{0.0, 200.0, 0.0, 16.0, 16.0, 12.0};
    const std::vector<LabelWish> full = {{0, 60.0, 16.0, 100.0}, {1, 150.0, 16.0, 150.0}};
    // The first name takes 10 to 110, leaving 110 to 200 around the centre at 150: 90 units for a
    // text of 150.
    const auto cut = PlaceLabels(full, oneLine);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].rect, (LabelRect{110.0, 0.0, 90.0, 16.0}));
    EXPECT_TRUE(cut[1].elided);
    // A free stretch shorter than the shortest name worth drawing holds none.
    const std::vector<LabelWish> tight = {{0, 60.0, 16.0, 100.0}, {1, 190.0, 16.0, 80.0}, {2, 115.0, 16.0, 60.0}};
    // The second name is pushed back from the right edge to 120 to 200. That leaves the third only
    // 110 to 120 around its centre at 115, and 10 is below the shortest width of 12, so it is
    // dropped.
    const auto squeezed = PlaceLabels(tight, oneLine);
    ASSERT_EQ(squeezed.size(), 2u);
    EXPECT_EQ(squeezed[1].rect, (LabelRect{120.0, 0.0, 80.0, 16.0}));
    EXPECT_TRUE(PlaceLabels(std::vector<LabelWish>{{0, 100.0, 16.0, 80.0}}, LabelArea{0.0, 200.0, 8.0, 16.0, 16.0, 12.0})
                    .empty()) << "no whole line fits";
}

TEST(ChannelLabels, ACrowdedBandNamesItsStrongestAndAlwaysTheChosenOnes) {
    std::vector<Bytes> entries;
    for (UCHAR i = 0; i < 60; ++i) {
        // Signals rise from -90 to -61 dBm, two rows to each step. Rows 19 and 20 differ by 1 dB,
        // so the cut to the strongest forty, rows 20 to 59, does not hang on how a tie is broken.
        entries.push_back(entry(network("n", ch(1 + i % 13), -90 + i / 2, i)));  // later rows are stronger
    }
    entries.push_back(entry(network("five", ch(36), -60, 200)));
    const ChannelMap map = BuildChannelMap(list(entries), true);
    ASSERT_EQ(map.arcs.size(), 61u);

    const auto plain = ProminentArcs(map, std::nullopt, std::nullopt);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), true), 41);  // forty of 2.4 GHz and the lone 5 GHz one
    EXPECT_FALSE(plain[0]);
    EXPECT_TRUE(plain[59]);
    EXPECT_TRUE(plain[60]);

    // Chosen arcs come on top of the forty and push nobody out: 40 + 1 on 5 GHz + 2 chosen makes
    // the 43 names ordered below.
    const auto chosen = ProminentArcs(map, 0u, 1u);  // the weakest two: selected and associated
    EXPECT_TRUE(chosen[0]);
    EXPECT_TRUE(chosen[1]);
    EXPECT_FALSE(chosen[2]);
    const auto order = LabelOrder(map, chosen, 0u, 1u);
    ASSERT_EQ(order.size(), 43u);
    // The selected arc leads, then the associated one, however weak; the rest follow by falling
    // quality. Names placed earlier get the better spots.
    EXPECT_EQ(order[0], 0u);
    EXPECT_EQ(order[1], 1u);
    EXPECT_GE(map.arcs[order[2]].quality, map.arcs[order[3]].quality);
}

TEST(ChannelLabels, NeighboursOnTheAxisHaveHuesFarApart) {
    std::vector<Bytes> entries;
    for (UCHAR i = 0; i < 30; ++i) {
        // Steps of 7 modulo 13 scatter the channels, so networks next to each other in the list
        // are not next to each other on the axis. Hues dealt out simply by row would not pass for
        // that reason.
        entries.push_back(entry(network("n", ch(1 + (i * 7) % 13), -50, i)));
    }
    const ChannelMap map = BuildChannelMap(list(entries), true);
    const auto hues = ArcHues(map);
    std::vector<std::size_t> along(map.arcs.size());
    for (std::size_t i = 0; i < along.size(); ++i) {
        along[i] = i;
    }
    // Thirty networks on 13 channels share centres. The stable sort keeps those in list order, so
    // arcs on the same channel count as neighbours too.
    std::stable_sort(along.begin(), along.end(),
                     [&map](std::size_t a, std::size_t b) { return map.arcs[a].centre < map.arcs[b].centre; });
    for (std::size_t i = 1; i < along.size(); ++i) {
        const int apart = std::abs(hues[along[i]] - hues[along[i - 1]]);
        // Hues lie on a circle: 350 and 10 differ by 340 as numbers but by only 20 in colour, so
        // the shorter way round is measured.
        EXPECT_GE(std::min(apart, 360 - apart), 60) << "neighbours " << i - 1 << " and " << i;
    }
}

}  // namespace
