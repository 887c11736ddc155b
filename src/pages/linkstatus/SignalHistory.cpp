/*
 * Keeps a queue of readings and gaps for one BSSID and cuts it into lines for drawing. addReading
 * and addGap both end in add, which keeps the times in order and drops what is too old or too
 * much.
 */
#include "pages/linkstatus/SignalHistory.h"

#include <algorithm>

void SignalHistory::addReading(Clock::time_point at, std::string_view bssid, int quality) {
    if (bssid != bssid_) {
        // clear empties bssid_ too, so the new one is stored after it.
        clear();
        bssid_ = bssid;
    }
    add(at, std::clamp(quality, 0, 100));
}

void SignalHistory::addGap(Clock::time_point at) { add(at, std::nullopt); }

void SignalHistory::clear() {
    samples_.clear();
    bssid_.clear();
}

void SignalHistory::add(Clock::time_point at, std::optional<int> quality) {
    // Time never runs backwards here, so the window below stays ordered.
    if (!samples_.empty()) {
        at = std::max(at, samples_.back().at);
    }
    samples_.push_back({at, quality});
    // With a window of 300 s, a sample taken at 0 s stays when the newest is at 300 s and goes at
    // 301 s.
    while (!samples_.empty() && (samples_.front().at < at - kWindow || samples_.size() > kMostSamples)) {
        samples_.pop_front();
    }
}

std::vector<SignalHistory::Line> SignalHistory::lines() const {
    std::vector<Line> out;
    if (samples_.empty()) {
        return out;
    }
    const Clock::time_point newest = samples_.back().at;
    std::optional<Clock::time_point> previous;
    for (const Sample& sample : samples_) {
        if (!sample.quality) {
            previous.reset();
            continue;
        }
        // A step of exactly 10 s is still joined. The first reading opens a line, so out.back()
        // below has one to return.
        if (!previous || sample.at - *previous > kLongestStep) {
            out.emplace_back();
        }
        const std::chrono::duration<double> ago = newest - sample.at;
        out.back().push_back({ago.count(), *sample.quality});
        previous = sample.at;
    }
    return out;
}

bool SignalHistory::hasReadings() const {
    return std::any_of(samples_.begin(), samples_.end(), [](const Sample& s) { return s.quality.has_value(); });
}

std::optional<int> SignalHistory::latest() const {
    return samples_.empty() ? std::nullopt : samples_.back().quality;
}
