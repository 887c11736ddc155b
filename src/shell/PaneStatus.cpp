#include "shell/PaneStatus.h"

namespace {
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026
}

PaneStatus::PaneStatus(Clock clock) : clock_(std::move(clock)) {}

void PaneStatus::say(std::string text) {
    if (scans_ > 0) {
        beforeScan_ = std::move(text);  // shown once the wait is over
        return;
    }
    text_ = std::move(text);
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

void PaneStatus::JoinRequested(std::string network) {
    say("Joining " + network + kEllipsis);
    join_ = PendingJoin{std::move(network), clock_()};
}

void PaneStatus::ProfileNotApplied(std::string text) {
    outcome_ = text;
    say(std::move(text));
}

void PaneStatus::LinkRefreshed(const LinkSeen& seen) {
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
            const std::string& shown = scans_ > 0 ? beforeScan_ : text_;
            if (shown != outcome_) {
                say(std::string());
            }
            return;
        }
        break;
    }
    if (clock_() - join_->requested >= kJoinDeadline) {
        outcome_ = "Could not join " + join_->network;
        say(outcome_);
        join_.reset();
    }
}
