#include "platform/iokit/DeferredCloser.h"

#include <algorithm>
#include <iterator>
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
        const bool nothingToWaitFor = heldBack_.empty();
        for (auto& [peer, socket] : sockets) {
            auto& ofPeer = heldBackOf_[peer];
            if (heldBack_.size() < kMaxHeldBack && ofPeer < kMaxHeldBackPerPeer &&
                (heldBack_.empty() || heldBack_.back().when <= when)) {
                heldBack_.push_back(HeldBack{when, peer, std::move(socket)});
                ++ofPeer;
            } else {
                waiting_.push_back(std::move(socket));
            }
        }
        std::erase_if(heldBackOf_, [](const auto& entry) { return entry.second == 0; });
        // A later time goes behind the others: the closer waits for the first.
        wake = (nothingToClose && !waiting_.empty()) || (nothingToWaitFor && !heldBack_.empty());
    }
    sockets.clear();
    if (wake) {
        wake_.notify_one();
    }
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
                    wake_.wait_until(lock, heldBack_.front().when);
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
