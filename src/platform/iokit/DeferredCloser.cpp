#include "platform/iokit/DeferredCloser.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <poll.h>
#include <utility>

namespace iokit {

DeferredCloser::DeferredCloser() : thread_([this] { run(); }) {}

DeferredCloser::~DeferredCloser() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DeferredCloser::close(std::vector<UnixSocket>& sockets) {
    if (sockets.empty()) {
        return;
    }
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        idle = waiting_.empty();
        std::move(sockets.begin(), sockets.end(), std::back_inserter(waiting_));
    }
    sockets.clear();
    if (idle) {
        wake_.notify_one();
    }
}

void DeferredCloser::closeAt(std::vector<std::pair<pid_t, UnixSocket>>& sockets, Deadline when) {
    if (sockets.empty()) {
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        const bool nothingToClose = waiting_.empty();
        if (heldBack_.size() + sockets.size() > kMaxHeldBack) {
            reapHungUp();
        }
        const auto firstBefore = heldBack_.empty() ? std::optional<Deadline>() : heldBack_.front().when;
        for (auto& [peer, socket] : sockets) {
            auto& ofPeer = heldBackOf_[peer];
            if (heldBack_.size() < kMaxHeldBack && ofPeer < kMaxHeldBackPerPeer) {
                // Several threads hand them over, each with its own clock
                // reading: a time may come a little before the last one.
                auto at = heldBack_.end();
                while (at != heldBack_.begin() && std::prev(at)->when > when) {
                    --at;
                }
                heldBack_.insert(at, HeldBack{when, peer, std::move(socket)});
                ++ofPeer;
            } else {
                waiting_.push_back(std::move(socket));
            }
        }
        std::erase_if(heldBackOf_, [](const auto& entry) { return entry.second == 0; });
        // The closer waits for the first time only: wake it when that changed.
        wake = (nothingToClose && !waiting_.empty()) ||
               (!heldBack_.empty() && (!firstBefore || heldBack_.front().when < *firstBefore));
    }
    sockets.clear();
    if (wake) {
        wake_.notify_one();
    }
}

// What a client has hung up on is of no use to hold back: it has seen it
// closed already. Those of processes that have ended go first of all, and
// leave their room to the living.
void DeferredCloser::reapHungUp() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReap_ < kReapEvery) {
        return;
    }
    lastReap_ = now;
    reaping_.clear();
    for (const auto& held : heldBack_) {
        reaping_.push_back({held.socket.fd(), POLLRDHUP, 0});
    }
    if (::poll(reaping_.data(), reaping_.size(), 0) <= 0) {
        return;
    }
    std::deque<HeldBack> stillHeld;
    for (std::size_t i = 0; i < heldBack_.size(); ++i) {
        auto& held = heldBack_[i];
        if ((reaping_[i].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0) {
            stillHeld.push_back(std::move(held));
            continue;
        }
        if (--heldBackOf_[held.peer] == 0) {
            heldBackOf_.erase(held.peer);
        }
        waiting_.push_back(std::move(held.socket));
    }
    heldBack_ = std::move(stillHeld);
}

void DeferredCloser::run() {
    std::vector<UnixSocket> closing;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            const auto due = [&] {
                return stopping_ || !waiting_.empty() ||
                       (!heldBack_.empty() && heldBack_.front().when <= std::chrono::steady_clock::now());
            };
            while (!due()) {
                if (heldBack_.empty()) {
                    wake_.wait(lock);
                } else {
                    // A copy: while it waits, others insert and reap, and
                    // the first entry may move or go.
                    const Deadline first = heldBack_.front().when;
                    wake_.wait_until(lock, first);
                }
            }
            std::swap(closing, waiting_);
            const auto now = std::chrono::steady_clock::now();
            while (!heldBack_.empty() && (stopping_ || heldBack_.front().when <= now)) {
                auto& first = heldBack_.front();
                if (--heldBackOf_[first.peer] == 0) {
                    heldBackOf_.erase(first.peer);
                }
                closing.push_back(std::move(first.socket));
                heldBack_.pop_front();
            }
            if (stopping_ && closing.empty()) {
                return;
            }
        }
        closing.clear();  // each closes as it goes
    }
}

}  // namespace iokit
