#include "platform/iokit/HostConnection.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <variant>
#include <vector>

namespace iokit {
namespace {

constexpr std::size_t kReadChunk = 16384;

// Writes all of `bytes` without waiting; false when the peer's side is full
// (it does not read its answers) or gone.
bool sendNow(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Whether the client has left part of an answer unread.
bool answerUnread(int fd) {
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued > 0;
}

void openOnce(HostConnection& connection, DriverService& service) {
    if (connection.opened) {
        return;
    }
    connection.opened = true;
    connection.openResult = service.open(0, connection.client);
    if (connection.openResult == kIOReturnSuccess && !connection.client) {
        connection.openResult = kIOReturnError;
    }
}

// Answers one whole frame; false when the connection must be closed.
bool answerFrame(HostConnection& connection, DriverService& service, const RequestHeader& header,
                 std::span<const std::byte> input) {
    openOnce(connection, service);
    if (static_cast<CallKind>(header.kind) == CallKind::Scalar) {
        if (connection.client) {
            connection.client->callScalarMethod(header.selector);
        }
        return true;  // one-way: the client does not wait for an answer
    }
    if (connection.answered && answerUnread(connection.socket.fd())) {
        return false;
    }
    connection.answered = true;
    kern_return_t result = connection.openResult;
    std::vector<std::byte> output(header.capacity);
    std::uint32_t written = 0;
    if (connection.client) {
        result = connection.client->callStructureMethod(header.selector, input, output, written);
        written = std::min(written, header.capacity);
    }
    return sendNow(connection.socket.fd(), encodeAnswer(result, std::span(output).first(written)));
}

}  // namespace

// A client sends the one-way call that ends its request and hangs up at once:
// a second read then sees the end as well, so the slot is free in the same
// round; when the hang-up was seen already, the read that takes everything
// is the last. Two reads at most, so no connection keeps a round to itself.
Served serveReadable(HostConnection& connection, DriverService& service, bool hungUp) {
    const auto finished = [&] {
        return connection.opened && !connection.frames.midFrame() ? Served::Finished : Served::Broken;
    };
    std::array<std::byte, kReadChunk> chunk;  // only what a read filled is looked at
    bool ended = true;
    for (int reads = 0; reads < 2 && ended; ++reads) {
        ended = false;
        const ssize_t got = ::recv(connection.socket.fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got == 0) {
            return finished();
        }
        if (got < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Served::Open : Served::Broken;
        }
        connection.frames.append(std::span(chunk).first(static_cast<std::size_t>(got)));
        for (;;) {
            auto next = connection.frames.next();
            if (auto* wait = std::get_if<RequestFrameReader::Wait>(&next)) {
                if (*wait == RequestFrameReader::Wait::Malformed) {
                    return Served::Broken;
                }
                break;
            }
            const auto& frame = std::get<RequestFrameReader::Frame>(next);
            if (!answerFrame(connection, service, frame.header, frame.input)) {
                return Served::Broken;
            }
            ended = static_cast<CallKind>(frame.header.kind) == CallKind::Scalar;
        }
        if (hungUp && static_cast<std::size_t>(got) < chunk.size()) {
            return finished();
        }
    }
    return Served::Open;
}

}  // namespace iokit
