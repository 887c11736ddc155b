/*
 * Opens, accepts names for and drives Unix stream sockets, with every wait bounded by a deadline.
 * The connecting and listening functions start from a fresh socket paired with its address, and
 * move the socket out only on success, so an early return closes it by itself. The sending and
 * receiving functions try the kernel call without blocking and poll for readiness when it cannot
 * go on. Failures come back as an invalid socket, an empty optional or an IoResult, not as
 * exceptions of their own.
 */
#include "platform/iokit/UnixSocket.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

namespace iokit {
namespace {

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The terminating zero must fit too, hence >= and not >. With the 108 bytes Linux gives
    // sun_path, a path of 107 bytes is accepted and one of 108 is refused rather than cut short to
    // another name.
    if (text.empty() || text.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// A fresh socket and the address it is to connect or bind to.
struct Endpoint {
    UnixSocket socket;
    sockaddr_un address;

    const sockaddr* asSockaddr() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// Non-blocking: a listener that is alive but stopped lets its queue fill, and a
// blocking connect would then wait for it for ever. This way a connect
// completes at once or fails at once (EAGAIN); every read and write after it
// waits on its own deadline anyway.
std::optional<Endpoint> endpointOf(const std::filesystem::path& path, int flags = SOCK_NONBLOCK) {
    auto address = addressOf(path);
    if (!address) {
        return std::nullopt;
    }
    UnixSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
    if (!socket.valid()) {
        return std::nullopt;
    }
    return Endpoint{std::move(socket), *address};
}

// Waits until `fd` is ready for `events` or the deadline passes.
IoResult waitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        // The cast drops fractions, so with 0.4 ms left this is 0 and counts as timed out. The
        // time left is worked out afresh on each round, so interrupted polls do not extend the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return IoResult::TimedOut;
        }
        pollfd entry{fd, events, 0};
        // One millisecond is added to make up for the dropped fraction: 250.7 ms left becomes a
        // poll of 251. The cap of 60000 keeps the value within an int; a longer wait just takes
        // several rounds.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long>(left.count() + 1, 60000)));
        // Poll also reports an error or a hang-up as ready. That still gives Ok here, and the
        // caller's next read or write finds out what happened.
        if (ready > 0) {
            return IoResult::Ok;
        }
        if (ready < 0 && errno != EINTR) {
            return IoResult::Failed;
        }
    }
}

// Both codes mean that the peer has gone, which callers can tell apart from a local failure.
IoResult failureOf(int error) {
    return error == EPIPE || error == ECONNRESET ? IoResult::Closed : IoResult::Failed;
}

}  // namespace

UnixSocket::~UnixSocket() { close(); }

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or it would leak when overwritten. The
        // self-assignment test keeps this from closing the very descriptor about to be taken.
        close();
        fd_ = other.release();
    }
    return *this;
}

// Ownership passes to the caller: the destructor no longer closes this descriptor.
int UnixSocket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UnixSocket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marking it empty makes a second close, or the destructor after it, do nothing instead of
        // closing a number the system may have given out again.
        fd_ = -1;
    }
}

UnixSocket connectUnix(const std::filesystem::path& path, bool* busy) {
    if (busy != nullptr) {
        *busy = false;
    }
    auto endpoint = endpointOf(path);
    if (!endpoint) {
        return {};
    }
    if (::connect(endpoint->socket.fd(), endpoint->asSockaddr(), sizeof(endpoint->address)) != 0) {
        // errno is read before the return, because destroying the endpoint closes its socket and
        // may change errno.
        if (busy != nullptr) {
            *busy = errno == EAGAIN;  // alive, only too busy to take one more
        }
        return {};
    }
    return std::move(endpoint->socket);
}

UnixSocket connectUnix(const std::filesystem::path& path, Deadline deadline) {
    // Blocking for the connect alone: a connect that finds the queue full then
    // waits in the kernel, which wakes it each time the listener takes one, and
    // the send timeout ends the wait at the deadline.
    auto endpoint = endpointOf(path, 0);
    if (!endpoint) {
        return {};
    }
    const int fd = endpoint->socket.fd();
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        // This test also guards the timeout below: a timeval of zero means no timeout at all, so
        // only a positive remainder may reach it.
        if (left.count() <= 0) {
            return {};
        }
        // Split into seconds and microseconds: 1500000 left becomes 1 s and 500000 us.
        const timeval wait{static_cast<time_t>(left.count() / 1000000),
                           static_cast<suseconds_t>(left.count() % 1000000)};
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0) {
            return {};
        }
        if (::connect(fd, endpoint->asSockaddr(), sizeof(endpoint->address)) == 0) {
            break;
        }
        // EAGAIN is what a connect gives when the send timeout ran out. These three go round
        // again, where the time left decides; other errors, such as nobody listening, end the
        // attempt at once.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return {};
        }
    }
    // From here on the socket behaves like one from the other overload. The other flags are kept
    // by reading them first.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return {};
    }
    return std::move(endpoint->socket);
}

bool someoneListens(const std::filesystem::path& path) {
    bool busy = false;
    // The trial connection is closed at the end of this statement, so the listener may see a
    // connection that ends without sending anything.
    return connectUnix(path, &busy).valid() || busy;
}

UnixSocket listenUnix(const std::filesystem::path& path) {
    auto endpoint = endpointOf(path);
    if (!endpoint || ::bind(endpoint->socket.fd(), endpoint->asSockaddr(), sizeof(endpoint->address)) != 0 ||
        ::listen(endpoint->socket.fd(), kListenBacklog) != 0) {
        return {};
    }
    return std::move(endpoint->socket);
}

std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid};
}

std::optional<uid_t> peerUid(int fd) {
    const auto credentials = peerCredentials(fd);
    return credentials ? std::optional<uid_t>(credentials->uid) : std::nullopt;
}

std::optional<pid_t> peerPid(int fd) {
    const auto credentials = peerCredentials(fd);
    return credentials ? std::optional<pid_t>(credentials->pid) : std::nullopt;
}

IoResult sendAll(int fd, std::span<const std::byte> bytes, Deadline deadline) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a departed peer into EPIPE; otherwise SIGPIPE would by
        // default end the process. MSG_DONTWAIT keeps the call from blocking even on a descriptor
        // in blocking mode.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            // A stream may take only part of the bytes; the span shrinks to what is still to be
            // sent.
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (auto waited = waitFor(fd, POLLOUT, deadline); waited != IoResult::Ok) {
                return waited;
            }
            continue;
        }
        return failureOf(errno);
    }
    return IoResult::Ok;
}

IoResult receiveAll(int fd, std::span<std::byte> bytes, Deadline deadline) {
    while (!bytes.empty()) {
        const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (got > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(got));
            continue;
        }
        // The peer ended the stream before the span was full. Bytes that came earlier stay in the
        // caller's buffer, but their number is not reported.
        if (got == 0) {
            return IoResult::Closed;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (auto waited = waitFor(fd, POLLIN, deadline); waited != IoResult::Ok) {
                return waited;
            }
            continue;
        }
        return failureOf(errno);
    }
    return IoResult::Ok;
}

Received receiveSome(int fd, std::span<std::byte> first, std::span<std::byte> second, std::size_t offset,
                     Deadline deadline) {
    std::array<iovec, 2> parts{};
    std::size_t count = 0;
    // With 16 bytes in `first`, 100 in `second` and an offset of 10, one call can fill the last 6
    // of `first` and then all of `second`.
    if (offset < first.size()) {
        parts[count++] = {first.data() + offset, first.size() - offset};
        parts[count++] = {second.data(), second.size()};
    } else if (offset - first.size() < second.size()) {
        // With the same sizes and an offset of 20, reading goes on at byte 4 of `second`, with
        // room for 96. The subtraction cannot wrap, since the offset is at least the size of
        // `first` here.
        const std::size_t into = offset - first.size();
        parts[count++] = {second.data() + into, second.size() - into};
    }
    if (count == 0) {
        return {IoResult::Failed, 0};  // no room left
    }
    for (;;) {
        if (auto waited = waitFor(fd, POLLIN, deadline); waited != IoResult::Ok) {
            return {waited, 0};
        }
        msghdr message{};
        message.msg_iov = parts.data();
        message.msg_iovlen = count;
        const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT);
        if (got > 0) {
            return {IoResult::Ok, static_cast<std::size_t>(got)};
        }
        if (got == 0) {
            return {IoResult::Closed, 0};
        }
        // Readiness is only a hint: when nothing can be read after all, the loop waits again under
        // the same deadline.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return {failureOf(errno), 0};
        }
    }
}

}  // namespace iokit
