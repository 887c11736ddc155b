#pragma once
// What the pane's status line says: what the pane is doing and what came of
// it. It is told of scan waits, join requests and each link refresh, and
// decides the text; the pane only shows it. Nothing here blocks or alerts.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "joining/JoinWords.h"

// What a link refresh found, as far as the status line cares.
struct LinkSeen {
    enum class State { NoCard, RadioOff, NotConnected, Connected };
    State state = State::NotConnected;
    std::string network;  // the associated network's name, for Connected
    bool operator==(const LinkSeen&) const = default;
};

// A failed join the user may try again: the network as shown and the key the
// page that sent it finds it by.
struct RetryOffer {
    std::string network;
    std::string key;
};

class PaneStatus final {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // How long a join may take before the line says it failed.
    static constexpr std::chrono::seconds kJoinDeadline{10};

    explicit PaneStatus(Clock clock = &std::chrono::steady_clock::now);

    void ScanStarted();
    void ScanEnded();
    // A join request for `network` (its shown name) went to the driver. What
    // it asked of the network says what to check should it fail; a protected
    // join with a `retryKey` is offered again when it fails.
    void JoinRequested(std::string network, JoinSecurity security = JoinSecurity::Open,
                       std::string retryKey = {});
    // Something the user asked for was not done; `why` says so. It stays until
    // something new happens, like the outcome of a join.
    void Refused(std::string why);
    void LinkRefreshed(const LinkSeen& seen);

    const std::string& text() const { return text_; }
    // The failed join the line offers to try again, while it says so.
    std::optional<RetryOffer> retryOffer() const;
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    struct PendingJoin {
        std::string network;
        std::chrono::steady_clock::time_point requested;
        JoinSecurity security = JoinSecurity::Open;
        std::string retryKey;
    };

    // `lasting`: an outcome, kept until something new happens.
    void say(std::string text, bool lasting = false);
    bool shownIsLasting() const;

    Clock clock_;
    std::string text_;
    std::string beforeScan_;  // said again once the scan wait is over
    int scans_ = 0;
    std::optional<PendingJoin> join_;
    std::string lasting_;  // the outcome said last, while it is what is said
    std::optional<RetryOffer> retry_;
    std::optional<LinkSeen> lastSeen_;
};
