#include "platform/iokit/SocketHost.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/iokit/HostConnection.h"
#include "platform/iokit/RegistryFolder.h"

namespace iokit {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kAdmitBatch = 64;

bool makePipe(UnixSocket& read, UnixSocket& write) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    read = UnixSocket(ends[0]);
    write = UnixSocket(ends[1]);
    return true;
}

void wake(const UnixSocket& pipe) {
    const std::byte one{1};
    while (::write(pipe.fd(), &one, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace

SocketServiceHost::SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service,
                                     SocketHostLimits limits)
    : socket_(std::move(socket)), service_(std::move(service)), limits_(limits), shares_(limits.slotsPerPeer) {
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
    if (!makePipe(stopRead_, stopWrite_)) {
        listener_.close();
        ::unlink(socket_.c_str());
        return;
    }
    server_ = std::thread([this] { serve(); });
}

SocketServiceHost::~SocketServiceHost() {
    if (server_.joinable()) {
        wake(stopWrite_);
        server_.join();
    }
    if (listener_.valid()) {
        listener_.close();
        ::unlink(socket_.c_str());
    }
}

void SocketServiceHost::serve() {
    const uid_t self = ::geteuid();
    std::vector<HostConnection> connections;  // oldest first
    std::vector<UnixSocket> batch;
    std::vector<pollfd> gone;
    std::vector<UnixSocket> done;  // to be closed, by the closer's thread
    const auto close = [&](HostConnection& connection) {
        shares_.release(connection.socket.fd());
        done.push_back(std::move(connection.socket));
    };
    const auto closeMarked = [&] {
        std::erase_if(connections, [](const HostConnection& connection) { return !connection.socket.valid(); });
    };
    for (;;) {
        // A connection whose request's time is up is of no use to its client
        // any more; it goes before anything else is served.
        const auto now = Clock::now();
        for (auto& connection : connections) {
            if (now - connection.accepted >= limits_.lifetime) {
                close(connection);
            }
        }
        closeMarked();
        std::vector<pollfd> watched{{stopRead_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}};
        for (const auto& connection : connections) {
            watched.push_back({connection.socket.fd(), POLLIN, 0});
        }
        int timeoutMs = -1;
        if (!connections.empty()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(connections.front().accepted + limits_.lifetime - now);
            timeoutMs = static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
        }
        closer_.close(done);  // before the wait, however long it may be
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR) {
            break;
        }
        if (watched[0].revents != 0) {
            break;
        }
        // Requests already here are answered before newcomers are let in, and
        // connections their clients closed free their slots first.
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (watched[i + 2].revents != 0 && !serveReadable(connections[i], *service_)) {
                close(connections[i]);
            }
        }
        closeMarked();
        if (watched[1].revents == 0) {
            continue;
        }
        // A batch of what waits in the listener's queue, at most as much as
        // it holds: a client that refills it as fast as it can does not keep
        // the round going.
        batch.clear();
        while (batch.size() < kAdmitBatch) {
            UnixSocket accepted(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!accepted.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                break;  // the queue is empty
            }
            batch.push_back(std::move(accepted));
        }
        // A client that connects, sends and hangs up as fast as it can must
        // cost less here than it costs itself: one call finds every connection
        // of the batch whose client is gone already, and those are closed
        // unread, as nobody is left to answer.
        gone.clear();
        for (const auto& accepted : batch) {
            gone.push_back({accepted.fd(), 0, 0});
        }
        if (::poll(gone.data(), gone.size(), 0) < 0) {
            gone.assign(batch.size(), pollfd{-1, 0, 0});
        }
        const auto acceptedAt = Clock::now();
        shares_.newRound();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if ((gone[i].revents & POLLHUP) != 0) {
                done.push_back(std::move(batch[i]));
                continue;
            }
            const auto peer = peerCredentials(batch[i].fd());
            if (!peer || peer->uid != self || !shares_.admit(peer->pid, batch[i].fd())) {
                done.push_back(std::move(batch[i]));  // over its share, or not ours to serve
                continue;
            }
            if (connections.size() >= limits_.slots) {
                close(connections.front());
                connections.erase(connections.begin());
            }
            HostConnection connection;
            connection.socket = std::move(batch[i]);
            connection.peer = peer->pid;
            connection.accepted = acceptedAt;
            // A client sends its first request right after connecting: it is
            // often here already, and answering it now saves a wake-up.
            if (serveReadable(connection, *service_)) {
                connections.push_back(std::move(connection));
            } else {
                close(connection);
            }
        }
    }
    for (auto& connection : connections) {
        close(connection);
    }
    closer_.close(done);
}

}  // namespace iokit
