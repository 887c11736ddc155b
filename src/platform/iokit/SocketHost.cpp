#include "platform/iokit/SocketHost.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <variant>
#include <vector>

#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/SocketFrames.h"

namespace iokit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16384;

struct Connection {
    UnixSocket socket;
    std::unique_ptr<UserClient> client;
    kern_return_t openResult = kIOReturnSuccess;
    RequestFrameReader frames;
    Clock::time_point since;  // accepted, or its last frame completed
};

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

// Answers one whole frame; false when the connection must be closed.
bool answerFrame(Connection& connection, const RequestHeader& header, std::span<const std::byte> input) {
    if (static_cast<CallKind>(header.kind) == CallKind::Scalar) {
        if (connection.client) {
            connection.client->callScalarMethod(header.selector);
        }
        return true;  // one-way: the client does not wait for an answer
    }
    kern_return_t result = connection.openResult;
    std::vector<std::byte> output(header.capacity);
    std::uint32_t written = 0;
    if (connection.client) {
        result = connection.client->callStructureMethod(header.selector, input, output, written);
        written = std::min(written, header.capacity);
    }
    return sendNow(connection.socket.fd(), encodeAnswer(result, std::span(output).first(written)));
}

// Reads what has arrived and answers every whole frame in it; false when the
// connection must be closed.
bool serveReadable(Connection& connection) {
    std::array<std::byte, kReadChunk> chunk{};
    const ssize_t got = ::recv(connection.socket.fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        return false;
    }
    if (got > 0) {
        connection.frames.append(std::span(chunk).first(static_cast<std::size_t>(got)));
    }
    for (;;) {
        auto next = connection.frames.next();
        if (auto* wait = std::get_if<RequestFrameReader::Wait>(&next)) {
            return *wait == RequestFrameReader::Wait::NeedMore;
        }
        const auto& frame = std::get<RequestFrameReader::Frame>(next);
        if (!answerFrame(connection, frame.header, frame.input)) {
            return false;
        }
        connection.since = Clock::now();
    }
}

}  // namespace

SocketServiceHost::SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service,
                                     std::chrono::milliseconds frameTimeout)
    : socket_(std::move(socket)), service_(std::move(service)), frameTimeout_(frameTimeout) {
    // A socket of ours left by a daemon that died is stale; one a live daemon
    // serves, or anything else, is not ours to remove.
    if (checkServiceSocket(socket_, ::geteuid()) == PathCheck::Ok && !someoneListens(socket_)) {
        ::unlink(socket_.c_str());
    }
    listener_ = listenUnix(socket_);
    if (!listener_.valid()) {
        return;
    }
    ::chmod(socket_.c_str(), S_IRUSR | S_IWUSR);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        listener_.close();
        ::unlink(socket_.c_str());
        return;
    }
    wakeRead_ = UnixSocket(pipe[0]);
    wakeWrite_ = UnixSocket(pipe[1]);
    thread_ = std::thread([this] { serve(); });
}

SocketServiceHost::~SocketServiceHost() {
    if (thread_.joinable()) {
        const std::byte stop{1};
        while (::write(wakeWrite_.fd(), &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (listener_.valid()) {
        listener_.close();
        ::unlink(socket_.c_str());
    }
}

void SocketServiceHost::serve() {
    const uid_t self = ::geteuid();
    std::vector<Connection> connections;
    for (;;) {
        // Connections that completed no frame in time go first: they hold slots
        // that others may be waiting for.
        const auto now = Clock::now();
        std::erase_if(connections, [&](const Connection& connection) { return now - connection.since >= frameTimeout_; });
        auto wakeAt = Clock::time_point::max();
        std::vector<pollfd> watched{{wakeRead_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}};
        for (const auto& connection : connections) {
            watched.push_back({connection.socket.fd(), POLLIN, 0});
            wakeAt = std::min(wakeAt, connection.since + frameTimeout_);
        }
        int timeoutMs = -1;
        if (!connections.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
            timeoutMs = static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
        }
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[0].revents != 0) {
            return;
        }
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watched[i + 2].revents != 0 && !serveReadable(connections[i])) {
                connections[i].socket.close();
            }
        }
        std::erase_if(connections, [](const Connection& connection) { return !connection.socket.valid(); });
        if (watched[1].revents == 0) {
            continue;
        }
        // One connection per round: a burst of connections waits its turn behind
        // the requests already here instead of starving them.
        UnixSocket accepted(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!accepted.valid() || peerUid(accepted.fd()) != self || connections.size() >= kMaxConnections) {
            continue;  // closed as it goes out of scope
        }
        Connection connection;
        connection.socket = std::move(accepted);
        connection.since = Clock::now();
        connection.openResult = service_->open(0, connection.client);
        if (connection.openResult == kIOReturnSuccess && !connection.client) {
            connection.openResult = kIOReturnError;
        }
        // A client sends its first request right after connecting: it is often
        // here already, and answering it now saves a wake-up.
        if (serveReadable(connection)) {
            connections.push_back(std::move(connection));
        }
    }
}

}  // namespace iokit
