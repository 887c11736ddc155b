#include "shell/PaneStatus.h"

namespace {
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026
}

PaneStatus::PaneStatus(Clock clock) : clock_(std::move(clock)) {}

void PaneStatus::say(std::string text, bool lasting) {
    lasting_ = lasting ? text : std::string();
    if (scans_ > 0) {
        beforeScan_ = std::move(text);  // shown once the wait is over
        return;
    }
    text_ = std::move(text);
}

bool PaneStatus::shownIsLasting() const {
    const std::string& shown = scans_ > 0 ? beforeScan_ : text_;
    return !lasting_.empty() && shown == lasting_;
}

std::optional<RetryOffer> PaneStatus::retryOffer() const {
    if (retry_ && scans_ == 0 && shownIsLasting()) {
        return retry_;
    }
    return std::nullopt;
}

void PaneStatus::ScanStarted() {
    if (scans_++ == 0) {
        beforeScan_ = text_;
        text_ = std::string("Scanning for networks") + kEllipsis;
    }
}

void PaneStatus::ScanEnded() {
    if (scans_ == 0) {
        return;
    }
    if (--scans_ == 0) {
        text_ = std::move(beforeScan_);
        beforeScan_.clear();
    }
}

void PaneStatus::JoinRequested(std::string network, JoinSecurity security, std::string retryKey) {
    say("Joining " + network + kEllipsis);
    retry_.reset();
    join_ = PendingJoin{std::move(network), clock_(), security, std::move(retryKey)};
}

void PaneStatus::Refused(std::string why) {
    retry_.reset();
    say(std::move(why), true);
}

void PaneStatus::LinkRefreshed(const LinkSeen& seen) {
    const bool changed = lastSeen_ != seen;
    lastSeen_ = seen;
    switch (seen.state) {
    case LinkSeen::State::NoCard:
        join_.reset();  // no join can succeed without the card; the line says why
        say("No wireless card");
        return;
    case LinkSeen::State::RadioOff:
        join_.reset();
        say("The radio is off");
        return;
    case LinkSeen::State::Connected:
        if (!join_ && !changed && shownIsLasting()) {
            return;  // still on the same network: the outcome said stays
        }
        if (!join_ || join_->network == seen.network) {
            join_.reset();
            say("Connected to " + seen.network);
            return;
        }
        break;  // still on another network: the join may yet succeed
    case LinkSeen::State::NotConnected:
        if (!join_) {
            // What described a state that no longer holds goes; what reported
            // the outcome of a join stays until something new happens.
            if (!shownIsLasting()) {
                say(std::string());
            }
            return;
        }
        break;
    }
    if (clock_() - join_->requested >= kJoinDeadline) {
        say(JoinFailureText(join_->network, join_->security), true);
        if (join_->security != JoinSecurity::Open && !join_->retryKey.empty()) {
            retry_ = RetryOffer{join_->network, join_->retryKey};
        } else {
            retry_.reset();
        }
        join_.reset();
    }
}
