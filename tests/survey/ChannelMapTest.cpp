// The channel map's arcs, axes and hit testing, and the least-used channel
// advice, from scan lists as the driver hands them out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SurveyEntries.h"
#include "surveydata/ChannelMap.h"

using namespace surveytest;

namespace {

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
    UCHAR last = 0;
    for (const auto& [kHz, rssi] : networks) {
        entries.push_back(entry(network("n", kHz, rssi, last++)));
    }
    return list(entries);
}

constexpr ULONG ch(int channel) {
    return channel == 14 ? 2484000u : channel <= 14 ? static_cast<ULONG>(2407000 + 5000 * channel)
                                                    : static_cast<ULONG>(5000000 + 5000 * channel);
}

TEST(ChannelMap, ArcsSitOnTheirChannelsAsHighAsTheirSignal) {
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
    const std::vector<Expected> expected = {
        {0, ChannelBand::GHz2_4, 1, 100, "One", 2412.0, 11.0},
        {1, ChannelBand::GHz2_4, 6, 50, "Six", 2437.0, 11.0},
        {2, ChannelBand::GHz2_4, 11, 24, "(hidden network)", 2462.0, 11.0},
        {3, ChannelBand::GHz2_4, 14, 76, "Japan", 2484.0, 11.0},
        {4, ChannelBand::GHz5, 36, 100, "Five", 12.5, 10.0},
        {5, ChannelBand::GHz5, std::nullopt, 0, "Far", 37.5, 10.0},  // 165 is not in the channel table
        {7, ChannelBand::GHz2_4, 6, 100, "After", 2437.0, 11.0},     // the row stays the entry's number
    };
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

    EXPECT_DOUBLE_EQ(map.band24.low, 2401.0);
    EXPECT_DOUBLE_EQ(map.band24.high, 2495.0);
    ASSERT_EQ(map.band24.ticks.size(), 14u);
    EXPECT_EQ(map.band24.ticks.front(), (AxisTick{2412.0, "1"}));
    EXPECT_EQ(map.band24.ticks.back(), (AxisTick{2484.0, "14"}));
    ASSERT_TRUE(map.band5);
    EXPECT_EQ(map.band5->ticks, (std::vector<AxisTick>{{12.5, "36"}, {37.5, "165"}}));
    EXPECT_DOUBLE_EQ(map.band5->high, 94.0);  // two slots drawn to the scale of the 2.4 GHz axis
}

TEST(ChannelMap, FrequenciesOutsideTheTableArePlacedByFrequency) {
    const Bytes scanList = list({entry(network("Between", 2414000, -40, 1)), entry(network("Edge", 2497000, -40, 2)),
                                 entry(network("Odd", 5827000, -40, 3))});
    const ChannelMap map = BuildChannelMap(scanList, true);
    ASSERT_EQ(map.arcs.size(), 3u);
    EXPECT_EQ(map.arcs[0].channel, std::nullopt);
    EXPECT_DOUBLE_EQ(map.arcs[0].centre, 2414.0);
    EXPECT_DOUBLE_EQ(map.band24.high, 2508.0);  // widened to hold the arc at 2497 MHz
    ASSERT_TRUE(map.band5);
    EXPECT_EQ(map.band5->ticks, (std::vector<AxisTick>{{12.5, "5827 MHz"}}));
}

TEST(ChannelMap, NoFiveGigahertzAxisWithoutSuchANetworkAndNoAdviceWithoutAList) {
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
    const std::vector<Scene> scenes = {
        {"nobody heard: the first of 1, 6, 11", scene({}), 1},
        {"one on 6 covers 2 to 10", scene({{ch(6), -40}}), 1},
        {"one on 1 covers 1 to 5", scene({{ch(1), -40}}), 6},
        {"1 and 6 taken", scene({{ch(1), -40}, {ch(6), -40}}), 11},
        {"1, 6 and 11 tie with each other: 1", scene({{ch(1), -40}, {ch(6), -40}, {ch(11), -40}, {ch(14), -40}}), 1},
        {"6 and 11 tie, 1 is busier", scene({{ch(1), -40}, {ch(1), -70}, {ch(6), -40}, {ch(11), -40}, {ch(14), -40}}),
         6},
        {"free 7 and 8 tie: the lower", scene({{ch(2), -40}, {ch(13), -40}}), 7},
        {"a faint network weighs less than a strong one",
         scene({{ch(1), -40}, {ch(6), -80}, {ch(11), -40}, {ch(14), -40}}), 6},
        {"the lowest sum beats 1, 6 and 11", scene({{ch(1), -40}, {ch(6), -40}, {ch(11), -40}, {ch(14), -40},
                                                   {ch(3), -40}, {ch(9), -40}}),
         14},
        {"5 GHz networks share nothing", scene({{ch(36), -40}, {ch(40), -40}}), 1},
        {"a frequency off the table still counts", scene({{2414000, -40}}), 6},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(BuildChannelMap(s.scanList, true).leastUsed, s.expected);
    }
}

TEST(ChannelMap, HitTestingFindsTheArcDrawnOnTop) {
    const Bytes scanList = list({entry(network("Tall", ch(6), -40, 1)), entry(network("Low", ch(6), -80, 2)),
                                 entry(network("Five", ch(36), -40, 3))});
    const ChannelMap map = BuildChannelMap(scanList, true);
    EXPECT_EQ(DrawingOrder(map), (std::vector<std::size_t>{0, 2, 1}));  // tallest first, smaller in front
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2437.0, 10.0), 1u);       // inside both: the low one is in front
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2437.0, 60.0), 0u);       // above the low one
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2447.0, 60.0), std::nullopt);  // outside the tall one's curve
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz2_4, 2437.0, -1.0), std::nullopt);
    EXPECT_EQ(ArcAt(map, ChannelBand::GHz5, 12.5, 50.0), 2u);
    EXPECT_EQ(KeyboardOrder(map), (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
