#pragma once
// One serving thread of a registry socket's host: the connections it holds,
// and what it does with them and with newcomers each round.
#include <chrono>
#include <cstddef>
#include <poll.h>
#include <span>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/iokit/CrowdSignal.h"
#include "platform/iokit/DeferredCloser.h"
#include "platform/iokit/DriverService.h"
#include "platform/iokit/HostConnection.h"
#include "platform/iokit/PeerShares.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {

class HostServer final {
public:
    using Clock = std::chrono::steady_clock;

    // Newcomers taken from the listener's queue in one round, at most.
    static constexpr std::size_t kAdmitBatch = 64;
    // Rounds in a row that each take more than one newcomer, with none that
    // finds the queue empty, before the listener counts as crowded: a client
    // that reopens its connections all at once comes in one burst, and more
    // threads would only all wake for the next newcomer.
    static constexpr int kCrowdStreak = 4;

    // `slots`: the connections this thread serves at once; `lifetime`: the
    // longest one lives.
    HostServer(std::size_t slots, std::chrono::milliseconds lifetime, DriverService& service, PeerShares& shares,
               DeferredCloser& closer, CrowdSignal& crowd);
    HostServer(const HostServer&) = delete;
    HostServer& operator=(const HostServer&) = delete;

    // Closes the connections whose request's time is up: they are of no use to
    // their clients any more. How long until the next one's is, at most a
    // minute, or -1 when it holds none.
    int expire(Clock::time_point now);

    // Adds an entry for each connection, in the order `serveReadable` expects.
    void watch(std::vector<pollfd>& watched) const;

    // Hands what is to be closed to the closer when a batch is full, or when
    // `waiting` (before a wait, however long).
    void handOver(Clock::time_point now, bool waiting);
    // Whether something waits to be handed to the closer.
    bool closing() const { return !done_.empty(); }

    // A batch of what waits in the listener's queue, at most as much as it
    // holds: a client that refills it as fast as it can does not keep the
    // round going.
    void acceptWaiting(int listener, std::size_t most = kAdmitBatch);
    // Whether newcomers came one at a time lately: the last batch taken from
    // the queue held one at most.
    bool quiet() const { return quiet_; }
    // A round found no newcomers: whatever came before was a burst, not a crowd.
    void noNewcomers() { streak_ = 0; }
    // Lets in the accepted batch, as far as there is room for each.
    void letIn(uid_t self);

    // Answers the connections that `watched` (from the first connection on)
    // found readable; frees the slots of those that are done.
    void serveReadable(std::span<const pollfd> watched);

    void closeAll();

private:
    void close(HostConnection& connection);
    void end(HostConnection& connection, Served served);
    void closeMarked();

    std::size_t slots_;
    std::chrono::milliseconds lifetime_;
    DriverService& service_;
    PeerShares& shares_;
    DeferredCloser& closer_;
    CrowdSignal& crowd_;
    std::vector<HostConnection> connections_;  // oldest first
    std::vector<UnixSocket> batch_;
    Clock::time_point acceptedAt_;
    bool quiet_ = true;
    int streak_ = 0;
    std::vector<pollfd> gone_;
    std::vector<UnixSocket> done_;
    std::vector<std::pair<pid_t, UnixSocket>> overShare_;
};

}  // namespace iokit
