#pragma once
// Whether newcomers crowd a host's listener lately, as its serving threads
// see them, and a descriptor that is readable while they do: a thread that
// helps only in a crowd waits on it, and wakes when one comes.
//
// Most of the time requests come one at a time, and one thread that takes
// each newcomer itself answers them fastest: more threads on the listener
// would all wake for each one. A client that floods the listener keeps one
// thread busy accepting; a request behind the flood then waits for that
// thread, however little there is to it. In a crowd, more threads take from
// the queue, and such a request waits far less.
#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/iokit/UnixSocket.h"

namespace iokit {

class CrowdSignal final {
public:
    using Clock = std::chrono::steady_clock;

    // How long a crowd lasts after the last batch of newcomers was seen.
    static constexpr std::chrono::milliseconds kHold{50};

    CrowdSignal();

    bool valid() const { return write_.valid(); }
    // Readable while the listener is crowded.
    int fd() const { return read_.fd(); }
    bool crowded() const { return crowded_.load(std::memory_order_acquire); }

    // More than one newcomer was waiting at `now`.
    void seen(Clock::time_point now);
    // Ends the crowd when none was seen for `kHold`. How long until it would
    // end, in milliseconds, or -1 while there is none.
    int settle(Clock::time_point now);

private:
    std::atomic<Clock::rep> lastSeen_{0};
    std::atomic<bool> crowded_{false};
    // The flag and the descriptor change together: a thread that found the
    // flag down waits on the descriptor, and must not miss the next crowd.
    std::mutex changing_;
    UnixSocket read_;
    UnixSocket write_;
};

}  // namespace iokit
