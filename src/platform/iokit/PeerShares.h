#pragma once
// Which connections each peer process holds on a host, so that no one process
// takes more than its share, whichever of the host's threads serves them.
#include <cstddef>
#include <mutex>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace iokit {

class PeerShares final {
public:
    explicit PeerShares(std::size_t share) : share_(share) {}

    // A new batch of newcomers: every peer is looked at afresh.
    void newRound();
    // Whether `peer` may hold one more connection; if so, it holds `fd` from
    // now on. A connection whose client has hung up does not count, though it
    // may not be reaped yet: a client closes one connection and makes the next
    // at once.
    bool admit(pid_t peer, int fd);
    // `fd` is about to be closed and no longer counts.
    void release(int fd);

private:
    std::mutex mutex_;
    std::size_t share_;
    std::vector<std::pair<pid_t, int>> held_;
    // Peers found at their share this round, hung-up connections left out:
    // looking costs a call, and a peer that keeps knocking is not worth more
    // than one a round.
    std::vector<pid_t> full_;
};

}  // namespace iokit
