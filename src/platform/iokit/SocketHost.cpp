#include "platform/iokit/SocketHost.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/SocketFrames.h"

namespace iokit {
namespace {

constexpr std::size_t kReadChunk = 16384;

struct Connection {
    UnixSocket socket;
    std::unique_ptr<UserClient> client;
    kern_return_t openResult = kIOReturnSuccess;
    std::vector<std::byte> pending;
    bool closing = false;
};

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
    const auto answer = encodeAnswer(result, std::span(output).first(written));
    const Deadline deadline = std::chrono::steady_clock::now() + SocketServiceHost::kAnswerTimeout;
    return sendAll(connection.socket.fd(), answer, deadline) == IoResult::Ok;
}

// Reads what has arrived and answers every whole frame in it.
bool serveReadable(Connection& connection) {
    std::array<std::byte, kReadChunk> chunk{};
    const ssize_t got = ::recv(connection.socket.fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        return false;
    }
    if (got > 0) {
        connection.pending.insert(connection.pending.end(), chunk.begin(), chunk.begin() + got);
    }
    std::size_t consumed = 0;
    for (;;) {
        const auto rest = std::span<const std::byte>(connection.pending).subspan(consumed);
        if (rest.size() < kRequestHeaderBytes) {
            break;
        }
        auto header = decodeRequestHeader(rest);
        if (!header) {
            return false;  // malformed: this connection only
        }
        const std::size_t frameBytes = kRequestHeaderBytes + header->inputLength;
        if (rest.size() < frameBytes) {
            break;
        }
        if (!answerFrame(connection, *header, rest.subspan(kRequestHeaderBytes, header->inputLength))) {
            return false;
        }
        consumed += frameBytes;
    }
    connection.pending.erase(connection.pending.begin(), connection.pending.begin() + static_cast<long>(consumed));
    return true;
}

}  // namespace

SocketServiceHost::SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service)
    : socket_(std::move(socket)), service_(std::move(service)) {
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
        std::vector<pollfd> watched{{wakeRead_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}};
        for (const auto& connection : connections) {
            watched.push_back({connection.socket.fd(), POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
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
                connections[i].closing = true;
            }
        }
        std::erase_if(connections, [](const Connection& connection) { return connection.closing; });
        if (watched[1].revents != 0) {
            for (;;) {
                UnixSocket accepted(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
                if (!accepted.valid()) {
                    break;
                }
                if (peerUid(accepted.fd()) != self || connections.size() >= kMaxConnections) {
                    continue;  // closed as it goes out of scope
                }
                Connection connection;
                connection.socket = std::move(accepted);
                connection.openResult = service_->open(0, connection.client);
                if (connection.openResult == kIOReturnSuccess && !connection.client) {
                    connection.openResult = kIOReturnError;
                }
                // A client sends its first request right after connecting: it is
                // often here already, and answering it now saves a wake-up.
                if (serveReadable(connection)) {
                    connections.push_back(std::move(connection));
                }
            }
        }
    }
}

}  // namespace iokit
