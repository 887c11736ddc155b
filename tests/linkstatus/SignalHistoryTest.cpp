// The link page's signal history: runs of readings, gaps, the five-minute
// window and the fresh start on another access point.
#include "pages/linkstatus/SignalHistory.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Point = SignalHistory::Point;
using Line = SignalHistory::Line;

const SignalHistory::Clock::time_point t0{};
constexpr const char* kHome = "02-00-5E-00-00-06";
constexpr const char* kOther = "02-00-5E-00-00-0E";

TEST(SignalHistory, ReadingsMakeALineEndingNow) {
    SignalHistory history;
    EXPECT_TRUE(history.lines().empty());
    history.addReading(t0, kHome, 80);
    history.addReading(t0 + 2s, kHome, 70);
    history.addReading(t0 + 4s, kHome, 120);  // never above 100
    EXPECT_EQ(history.lines(), (std::vector<Line>{{{4.0, 80}, {2.0, 70}, {0.0, 100}}}));
    EXPECT_EQ(history.latest(), 100);
}

TEST(SignalHistory, RefreshesWithoutAReadingAndMissedRefreshesBreakTheLine) {
    SignalHistory history;
    history.addReading(t0, kHome, 80);
    history.addReading(t0 + 2s, kHome, 82);
    history.addGap(t0 + 4s);  // card away, or not associated
    history.addGap(t0 + 6s);
    history.addReading(t0 + 8s, kHome, 60);
    history.addReading(t0 + 40s, kHome, 64);  // half a minute without a refresh
    history.addReading(t0 + 42s, kHome, 66);
    EXPECT_EQ(history.lines(), (std::vector<Line>{{{42.0, 80}, {40.0, 82}}, {{34.0, 60}}, {{2.0, 64}, {0.0, 66}}}));

    history.addGap(t0 + 44s);
    EXPECT_EQ(history.latest(), std::nullopt);
    EXPECT_TRUE(history.hasReadings());
}

TEST(SignalHistory, AnotherAccessPointStartsAfresh) {
    SignalHistory history;
    history.addReading(t0, kHome, 80);
    history.addGap(t0 + 2s);
    history.addReading(t0 + 4s, kHome, 81);  // the same one back after a gap: kept
    EXPECT_EQ(history.lines().size(), 2u);
    history.addReading(t0 + 6s, kOther, 30);
    EXPECT_EQ(history.lines(), (std::vector<Line>{{{0.0, 30}}}));
}

TEST(SignalHistory, KeepsFiveMinutesOnly) {
    SignalHistory history;
    for (int second = 0; second <= 600; second += 2) {
        history.addReading(t0 + std::chrono::seconds(second), kHome, second % 100);
    }
    const auto lines = history.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().size(), 151u);  // 300 s of two-second refreshes, both ends included
    EXPECT_EQ(lines.front().front(), (Point{300.0, 0}));  // read at 300 s
    EXPECT_EQ(lines.front().back(), (Point{0.0, 0}));     // read at 600 s

    history.addGap(t0 + 1000s);  // a long gap pushes every reading out of the window
    EXPECT_FALSE(history.hasReadings());
    EXPECT_TRUE(history.lines().empty());
}

TEST(SignalHistory, AClockThatStepsBackDoesNotReorderTheHistory) {
    SignalHistory history;
    history.addReading(t0 + 10s, kHome, 50);
    history.addReading(t0 + 4s, kHome, 60);
    EXPECT_EQ(history.lines(), (std::vector<Line>{{{0.0, 50}, {0.0, 60}}}));
}

}  // namespace
