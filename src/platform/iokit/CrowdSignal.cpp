/*
 * Mirrors a flag in a pipe so that threads can poll for it: seen notes the time and writes one
 * byte when a crowd begins, and settle drains the pipe once kHold has passed without another.
 */
#include "platform/iokit/CrowdSignal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace iokit {

CrowdSignal::CrowdSignal() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = UnixSocket(ends[0]);
        write_ = UnixSocket(ends[1]);
    }
}

void CrowdSignal::seen(Clock::time_point now) {
    lastSeen_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    if (crowded_.load(std::memory_order_relaxed)) {
        return;
    }
    std::lock_guard lock(changing_);
    // Checked again under the lock, so that of several threads arriving together just one writes
    // the byte.
    if (crowded_.load(std::memory_order_relaxed) || !valid()) {
        return;
    }
    const std::byte one{1};
    while (::write(write_.fd(), &one, 1) < 0 && errno == EINTR) {
    }
    crowded_.store(true, std::memory_order_release);
}

int CrowdSignal::settle(Clock::time_point now) {
    if (!crowded_.load(std::memory_order_acquire)) {
        return -1;
    }
    // Another thread's reading of the clock may be a little ahead of `now`.
    const auto left = [&] {
        const Clock::time_point last{Clock::duration{lastSeen_.load(std::memory_order_relaxed)}};
        // Rounded up, so 0.4 ms left gives 1, not 0. Seen at 1000 ms, a call at 1020 returns 30
        // and one at 1050 ends the crowd.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(last + kHold - now).count();
        return static_cast<int>(std::clamp<long long>(ms, 0, kHold.count()));
    };
    if (const int ms = left(); ms > 0) {
        return ms;
    }
    std::lock_guard lock(changing_);
    // A newcomer may have been seen while this thread waited for the lock.
    if (const int ms = left(); ms > 0) {
        return ms;
    }
    crowded_.store(false, std::memory_order_release);
    std::array<std::byte, 16> drained{};
    while (::read(read_.fd(), drained.data(), drained.size()) > 0) {
    }
    return -1;
}

}  // namespace iokit
