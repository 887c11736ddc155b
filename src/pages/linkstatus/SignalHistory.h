#pragma once
// The signal quality the link page read at each refresh over the last five
// minutes, as runs of readings to be drawn as lines. A refresh without a
// reading (card away, not associated) breaks the line; a new BSSID starts the
// history afresh, since the old readings were of another access point.
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SignalHistory final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kWindow{300};
    // Readings further apart than this are not joined: refreshes were missed
    // (a modal loop holds the timers), and nothing is known about the time between.
    static constexpr std::chrono::seconds kLongestStep{10};
    // Far more than five minutes of two-second refreshes: a bound, whatever the clock does.
    static constexpr std::size_t kMostSamples = 1024;

    struct Point {
        double secondsAgo = 0.0;  // before the newest refresh
        int quality = 0;          // 0 to 100
        bool operator==(const Point&) const = default;
    };
    using Line = std::vector<Point>;

    void addReading(Clock::time_point at, std::string_view bssid, int quality);
    void addGap(Clock::time_point at);
    void clear();

    // The runs of readings within the window before the newest refresh, oldest
    // first; a single reading is a line of one point.
    std::vector<Line> lines() const;
    bool hasReadings() const;
    // The newest refresh's reading; none after a gap.
    std::optional<int> latest() const;

private:
    struct Sample {
        Clock::time_point at;
        std::optional<int> quality;
    };
    void add(Clock::time_point at, std::optional<int> quality);

    std::deque<Sample> samples_;
    std::string bssid_;
};
