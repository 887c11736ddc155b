/*
 * Runs each hostile client as a forked child that loads the daemon's socket until a deadline
 * passes or it is killed. The HostileClient constructor makes a pipe, forks and waits for one byte
 * from the child. The child goes through runHostile into holdConnections, with a step that suits
 * its hostility, or into floodGarbage. Parent and child share no memory after the fork, so the
 * byte is how the child reports that it runs, and its CPU time comes from the kernel when stop()
 * reaps it.
 */
#include "HostileClients.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "records/Oids.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/UnixSocket.h"

namespace fairness {
namespace {

using Clock = std::chrono::steady_clock;

// As many as the host has slots for all its clients together.
constexpr std::size_t kHeld = 64;

// A connection with the part of its current request still to send.
struct Held {
    iokit::UnixSocket socket;
    // Offset into the frame, kept below its size by sendSome; 0 means the next byte starts a new
    // request.
    std::size_t sent = 0;
};

// Sends up to `most` bytes of `frame` from where the connection stopped; false
// when the connection is gone.
bool sendSome(Held& held, const std::vector<std::byte>& frame, std::size_t most) {
    // At least 1 as long as the frame is not empty and `most` is not 0, since `sent` stays below
    // the frame's size.
    const std::size_t left = std::min(most, frame.size() - held.sent);
    const ssize_t sent = ::send(held.socket.fd(), frame.data() + held.sent, left, MSG_DONTWAIT | MSG_NOSIGNAL);
    // A full socket buffer or an interrupted call leaves the connection usable, so the same bytes
    // are tried again in a later round. MSG_NOSIGNAL turns a closed peer into EPIPE, which gives
    // false here, where a SIGPIPE would end the whole client.
    if (sent < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    // Wraps to 0 when the request is complete, so requests follow each other without a gap. With a
    // frame of 100 bytes and 40 sent, `left` is at most 60; sending all 60 gives 100 % 100 = 0.
    held.sent = (held.sent + static_cast<std::size_t>(sent)) % frame.size();
    return true;
}

// Reads and discards whatever has arrived; recv gives 0 at the end of the stream and -1 when
// nothing is waiting, and both end the loop.
void drain(const iokit::UnixSocket& socket) {
    std::array<std::byte, 65536> sink{};
    while (::recv(socket.fd(), sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
    }
}

// Keeps `kHeld` connections open (as far as the host lets it), doing `step`
// every round with each that can take more, and opening a new one for each
// that is closed. One poll a round looks at them all: the client spends its
// processor on the host, not on itself.
template <class Step>
void holdConnections(const std::filesystem::path& socket, Clock::time_point end, int readyFd, int roundMs,
                     Step step) {
    std::vector<Held> held(kHeld);
    std::vector<pollfd> watched(kHeld);
    bool told = false;
    while (Clock::now() < end) {
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Rebuilt every round, because a slot's socket may have been replaced; watched[i] must
            // stay the entry of held[i].
            watched[i] = {held[i].socket.fd(), POLLOUT | POLLRDHUP, 0};
        }
        ::poll(watched.data(), watched.size(), 0);
        for (std::size_t i = 0; i < held.size(); ++i) {
            auto& connection = held[i];
            const short seen = watched[i].revents;
            const bool closed = (seen & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
            // In the first round no slot has a socket yet, so all of them connect here. Replacing
            // the whole Held also puts `sent` back to 0: a new connection has to start at the
            // first byte of a request, not where the old one stopped.
            if (closed || !connection.socket.valid()) {
                connection = Held{};
                connection.socket = iokit::connectUnix(socket);
            } else if ((seen & POLLOUT) == 0) {
                continue;  // full: it would take nothing more now
            }
            // A connection opened just now gets its first step in the same round. One whose step
            // fails is emptied here and opened again in the next round.
            if (connection.socket.valid() && !step(connection)) {
                connection = Held{};
            }
        }
        // Told after a full round, when each slot has had its first try at connecting. It must be
        // told once only: the parent closes its end of the pipe afterwards, and another write
        // would raise SIGPIPE.
        if (!told) {
            const char ready = 'r';
            [[maybe_unused]] const auto ignored = ::write(readyFd, &ready, 1);
            told = true;
        }
        // The pause sets the pace, as the poll above does not wait. With 5 ms a round, a step that
        // sends one byte sends at most 200 bytes a second on each connection.
        if (roundMs > 0) {
            ::poll(nullptr, 0, roundMs);
        }
    }
}

std::vector<std::byte> request(ULONG oid, std::uint32_t capacity) {
    const std::vector<std::byte> input(capacity);
    return iokit::encodeRequest(iokit::CallKind::Structure, oid, input, capacity);
}

// Keeps no connection from one pass to the next and never pauses. The clock is read once per 1000
// connections, so the loop can run somewhat past `end`.
void floodGarbage(const std::filesystem::path& socket, Clock::time_point end, int readyFd) {
    std::array<std::byte, 64> garbage{};
    garbage.fill(std::byte{0xA5});
    const char ready = 'r';
    [[maybe_unused]] const auto ignored = ::write(readyFd, &ready, 1);
    while (Clock::now() < end) {
        for (int i = 0; i < 1000; ++i) {
            auto connection = iokit::connectUnix(socket);
            if (connection.valid()) {
                [[maybe_unused]] const auto sent =
                    ::send(connection.fd(), garbage.data(), garbage.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            }
        }
    }
}

// Must not return: the child is a copy of the benchmark, and _exit ends it without running the
// parent's destructors or exit handlers or flushing its buffered output a second time.
[[noreturn]] void runHostile(Hostility hostility, const std::filesystem::path& socket, Clock::time_point end,
                             int readyFd) {
    switch (hostility) {
    case Hostility::NeverReads: {
        const auto frame = request(OID_802_11_BSSID_LIST, 4096);
        holdConnections(socket, end, readyFd, 1, [&](Held& held) { return sendSome(held, frame, frame.size()); });
        break;
    }
    case Hostility::HoldsIdle:
        holdConnections(socket, end, readyFd, 1, [](Held&) { return true; });
        break;
    case Hostility::Trickles: {
        const auto frame = request(OID_GEN_MEDIA_CONNECT_STATUS, 4);
        holdConnections(socket, end, readyFd, 5, [&](Held& held) {
            // Taking the answers keeps the receive buffer from filling, so the slow sending is
            // what this client tests, unlike NeverReads.
            drain(held.socket);
            return sendSome(held, frame, 1);
        });
        break;
    }
    case Hostility::FloodsGarbage:
        floodGarbage(socket, end, readyFd);
        break;
    }
    ::_exit(0);
}

}  // namespace

const char* nameOf(Hostility hostility) {
    switch (hostility) {
    case Hostility::NeverReads:
        return "never_reads";
    case Hostility::HoldsIdle:
        return "holds_idle";
    case Hostility::Trickles:
        return "trickles";
    case Hostility::FloodsGarbage:
        return "floods_garbage";
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn about
    // an enumerator left out above.
    return "?";
}

HostileClient::HostileClient(Hostility hostility, const std::filesystem::path& socket, std::chrono::seconds lifetime,
                             std::optional<unsigned> cpu) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    // Taken before the fork, so the time the child needs to start counts towards its lifetime.
    const auto end = Clock::now() + lifetime;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        // Whatever happens to the loop's clock, or to the benchmark.
        ::alarm(static_cast<unsigned>(lifetime.count()) + 5);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Done in the child only, so the benchmark's own processors stay as they are.
        if (cpu) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(*cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        runHostile(hostility, socket, end, ready[1]);
    }
    ::close(ready[1]);
    if (pid_ < 0) {
        ::close(ready[0]);
        throw std::runtime_error("fork");
    }
    // Waits up to 10 seconds for the child's byte.
    pollfd entry{ready[0], POLLIN, 0};
    const bool started = ::poll(&entry, 1, 10000) > 0;
    ::close(ready[0]);
    if (!started) {
        throw std::runtime_error(std::string("the hostile client '") + nameOf(hostility) + "' did not start");
    }
}

HostileClient::~HostileClient() { stop(); }

double HostileClient::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop(). It also
    // keeps kill from ever getting 0 or -1, which would signal a whole process group or every
    // process it may reach.
    if (pid_ <= 0) {
        return 0;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    // SIGKILL cannot be caught, so the wait is short. Until it is reaped, even a child that ended
    // by itself keeps its pid, so the kill above cannot hit another process.
    const bool waited = ::wait4(pid_, &status, 0, &usage) == pid_;
    pid_ = -1;
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return waited ? seconds(usage.ru_utime) + seconds(usage.ru_stime) : 0;
}

}  // namespace fairness
