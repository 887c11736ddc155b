#pragma once
// Closes sockets on a thread of its own. Closing a socket costs about as much
// as accepting it: a host that a client floods with connections would spend
// half its time closing them, while the requests of others wait.
//
// Some are closed only after a while: a client that reopens every connection
// the host closes, as soon as it sees it closed, would otherwise keep the
// host busy accepting them. Those are never read or answered meanwhile, and
// only a bounded number wait; beyond that they are closed at once. Those a
// client has hung up on (it has seen them closed, or it has ended) need not
// wait, and make room first.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/types.h>
#include <utility>
#include <thread>
#include <vector>

#include "platform/iokit/UnixSocket.h"

namespace iokit {

class DeferredCloser final {
public:
    // Well within the 1024 descriptors a process may have by default.
    static constexpr std::size_t kMaxHeldBack = 512;
    // No one process takes all the room: as many as all the slots of a host.
    static constexpr std::size_t kMaxHeldBackPerPeer = 64;

    DeferredCloser();
    // Closes everything still waiting, then stops.
    ~DeferredCloser();
    DeferredCloser(const DeferredCloser&) = delete;
    DeferredCloser& operator=(const DeferredCloser&) = delete;

    // Takes the sockets; they are closed soon after.
    void close(std::vector<UnixSocket>& sockets);
    // Takes the sockets of peer processes; they are closed at `when` (at once
    // when too many wait already, or too many of that peer's).
    void closeAt(std::vector<std::pair<pid_t, UnixSocket>>& sockets, Deadline when);

private:
    // When the room is full, looks at most so often for what can go at once.
    static constexpr std::chrono::milliseconds kReapEvery{10};

    void run();
    void reapHungUp();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<UnixSocket> waiting_;
    struct HeldBack {
        Deadline when;
        pid_t peer;
        UnixSocket socket;
    };
    std::deque<HeldBack> heldBack_;  // in the order of their times
    std::map<pid_t, std::size_t> heldBackOf_;
    std::chrono::steady_clock::time_point lastReap_;
    std::vector<pollfd> reaping_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace iokit
