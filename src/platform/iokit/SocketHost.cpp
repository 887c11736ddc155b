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
    pid_t peer = 0;
    Clock::time_point accepted;
    // The service is opened at the first whole frame: a connection that never
    // sends one costs no user client.
    bool opened = false;
    std::unique_ptr<UserClient> client;
    kern_return_t openResult = kIOReturnSuccess;
    RequestFrameReader frames;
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

void openOnce(Connection& connection, DriverService& service) {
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
bool answerFrame(Connection& connection, DriverService& service, const RequestHeader& header,
                 std::span<const std::byte> input) {
    openOnce(connection, service);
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
// connection must be closed. A client sends its last frame and hangs up at
// once: a second read sees the end as well, so the slot is free in the same
// round. Two reads at most, so no connection keeps a round to itself.
bool serveReadable(Connection& connection, DriverService& service) {
    std::array<std::byte, kReadChunk> chunk{};
    for (int reads = 0; reads < 2; ++reads) {
        const ssize_t got = ::recv(connection.socket.fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return false;
        }
        if (got < 0) {
            return true;
        }
        connection.frames.append(std::span(chunk).first(static_cast<std::size_t>(got)));
        for (;;) {
            auto next = connection.frames.next();
            if (auto* wait = std::get_if<RequestFrameReader::Wait>(&next)) {
                if (*wait == RequestFrameReader::Wait::Malformed) {
                    return false;
                }
                break;
            }
            const auto& frame = std::get<RequestFrameReader::Frame>(next);
            if (!answerFrame(connection, service, frame.header, frame.input)) {
                return false;
            }
        }
    }
    return true;
}

std::size_t countHeldBy(pid_t peer, const std::vector<Connection>& connections) {
    return static_cast<std::size_t>(std::count_if(connections.begin(), connections.end(),
                                                  [&](const Connection& connection) { return connection.peer == peer; }));
}

// A client closes its connection and makes the next one at once, maybe after
// this round looked: what `peer` has closed (or sent) by now is served, so a
// connection it has closed does not count against its share.
void reapPeer(pid_t peer, std::vector<Connection>& connections, DriverService& service) {
    for (auto& connection : connections) {
        if (connection.peer != peer) {
            continue;
        }
        pollfd entry{connection.socket.fd(), POLLIN, 0};
        if (::poll(&entry, 1, 0) > 0 && !serveReadable(connection, service)) {
            connection.socket.close();
        }
    }
    std::erase_if(connections, [](const Connection& connection) { return !connection.socket.valid(); });
}

// Takes what waits in the listener's queue: at most as much as the queue
// holds, so a client that refills it as fast as it can does not keep this
// round going for ever. `connections` are kept oldest first.
void admitWaiting(int listener, uid_t self, const SocketHostLimits& limits, DriverService& service,
                  std::vector<Connection>& connections) {
    std::vector<pid_t> reaped;
    for (int taken = 0; taken < kListenBacklog; ++taken) {
        UnixSocket accepted(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!accepted.valid()) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // the queue is empty
        }
        const auto peer = peerCredentials(accepted.fd());
        if (!peer || peer->uid != self) {
            continue;  // closed as it goes out of scope
        }
        // Looking again costs a call per connection: not again for a peer
        // until it has been let in since.
        if (countHeldBy(peer->pid, connections) >= limits.slotsPerPeer &&
            std::find(reaped.begin(), reaped.end(), peer->pid) == reaped.end()) {
            reapPeer(peer->pid, connections, service);
            reaped.push_back(peer->pid);
        }
        if (countHeldBy(peer->pid, connections) >= limits.slotsPerPeer) {
            continue;  // over its share
        }
        if (connections.size() >= limits.slots) {
            connections.erase(connections.begin());
        }
        Connection connection;
        connection.socket = std::move(accepted);
        connection.peer = peer->pid;
        connection.accepted = Clock::now();
        // A client sends its first request right after connecting: it is often
        // here already, and answering it now saves a wake-up.
        std::erase(reaped, peer->pid);
        if (serveReadable(connection, service)) {
            connections.push_back(std::move(connection));
        }
    }
}

}  // namespace

SocketServiceHost::SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service,
                                     SocketHostLimits limits)
    : socket_(std::move(socket)), service_(std::move(service)), limits_(limits) {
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
    std::vector<Connection> connections;  // oldest first
    for (;;) {
        // A connection whose request's time is up is of no use to its client
        // any more; it goes before anything else is served.
        const auto now = Clock::now();
        std::erase_if(connections, [&](const Connection& connection) { return now - connection.accepted >= limits_.lifetime; });
        std::vector<pollfd> watched{{wakeRead_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}};
        for (const auto& connection : connections) {
            watched.push_back({connection.socket.fd(), POLLIN, 0});
        }
        int timeoutMs = -1;
        if (!connections.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(connections.front().accepted + limits_.lifetime - now);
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
        // Requests already here are answered before newcomers are let in, and
        // connections their clients closed free their slots first.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watched[i + 2].revents != 0 && !serveReadable(connections[i], *service_)) {
                connections[i].socket.close();
            }
        }
        std::erase_if(connections, [](const Connection& connection) { return !connection.socket.valid(); });
        if (watched[1].revents != 0) {
            admitWaiting(listener_.fd(), self, limits_, *service_, connections);
        }
    }
}

}  // namespace iokit
