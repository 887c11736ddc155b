/*
 * Keeps one table of peer and descriptor pairs behind a mutex, as several serving threads share
 * it. A round starts with newRound, asks admit for each newcomer, and release must come before the
 * descriptor is closed: its number can be reused at once and would then match the old entry.
 */
#include "platform/iokit/PeerShares.h"

#include <algorithm>
#include <poll.h>

namespace iokit {
namespace {

// How many of `fds` the client at the other end has not hung up: one call for all of them.
std::size_t liveOf(const std::vector<int>& fds) {
    std::vector<pollfd> entries;
    for (const int fd : fds) {
        entries.push_back({fd, POLLRDHUP, 0});
    }
    if (::poll(entries.data(), entries.size(), 0) < 0) {
        return fds.size();
    }
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [](const pollfd& entry) {
        return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
    }));
}

}  // namespace

void PeerShares::newRound() {
    std::lock_guard lock(mutex_);
    full_.clear();
}

bool PeerShares::admit(pid_t peer, int fd) {
    std::lock_guard lock(mutex_);
    std::vector<int> held;
    for (const auto& [holder, heldFd] : held_) {
        if (holder == peer) {
            held.push_back(heldFd);
        }
    }
    if (held.size() >= share_) {
        if (std::find(full_.begin(), full_.end(), peer) != full_.end()) {
            return false;
        }
        // With a share of 4 and 4 held, one hung up, this finds 3 live and lets the newcomer in as
        // a fifth entry.
        if (liveOf(held) >= share_) {
            full_.push_back(peer);
            return false;
        }
    }
    held_.emplace_back(peer, fd);
    return true;
}

void PeerShares::release(int fd) {
    std::lock_guard lock(mutex_);
    std::erase_if(held_, [&](const auto& held) { return held.second == fd; });
}

}  // namespace iokit
