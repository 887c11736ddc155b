#pragma once
// What the pane's status line says: what the pane is doing and what came of
// it. It is told of scan waits, join requests and each link refresh, and
// decides the text; the pane only shows it. Nothing here blocks or alerts.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

// What a link refresh found, as far as the status line cares.
struct LinkSeen {
    enum class State { NoCard, RadioOff, NotConnected, Connected };
    State state = State::NotConnected;
    std::string network;  // the associated network's name, for Connected
};

class PaneStatus final {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long a join may take before the line says it failed.
    static constexpr std::chrono::seconds kJoinDeadline{10};

    explicit PaneStatus(Clock clock = &std::chrono::steady_clock::now);

    void ScanStarted();
    void ScanEnded();
    // A join request for `network` (its shown name) went to the driver.
    void JoinRequested(std::string network);
    // A profile could not be applied; `text` says which and why. It stays
    // until something new happens, as a failed join does.
    void ProfileNotApplied(std::string text);
    void LinkRefreshed(const LinkSeen& seen);

    const std::string& text() const { return text_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    struct PendingJoin {
        std::string network;
        std::chrono::steady_clock::time_point requested;
    };

    void say(std::string text);

    Clock clock_;
    std::string text_;
    std::string beforeScan_;  // said again once the scan wait is over
    int scans_ = 0;
    std::optional<PendingJoin> join_;
    std::string outcome_;  // the last line that reported how a request ended
};
