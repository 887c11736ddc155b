#include "platform/iokit/SocketHost.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <span>
#include <utility>
#include <vector>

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

namespace {

// The serving thread's connections and what it has done with them this round.
class Server final {
public:
    Server(const SocketHostLimits& limits, DriverService& service, PeerShares& shares, DeferredCloser& closer)
        : limits_(limits), service_(service), shares_(shares), closer_(closer) {}

    // Closes the connections whose request's time is up: they are of no use to
    // their clients any more. How long until the next one's is, at most a minute.
    int expire(Clock::time_point now) {
        for (auto& connection : connections_) {
            if (now - connection.accepted >= limits_.lifetime) {
                close(connection);
            }
        }
        closeMarked();
        if (connections_.empty()) {
            return -1;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(connections_.front().accepted + limits_.lifetime - now);
        return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
    }

    void watch(std::vector<pollfd>& watched) const {
        for (const auto& connection : connections_) {
            watched.push_back({connection.socket.fd(), POLLIN, 0});
        }
    }

    // Hands what is to be closed to the closer: before a wait, however long.
    void handOver(Clock::time_point now) {
        closer_.close(done_);
        // Over its share: dropped at once, never read, but closed only when a
        // connection's time would be up. A client that reopens each one as
        // soon as it sees it closed would otherwise keep this thread busy
        // accepting them, and the requests of others waiting.
        closer_.closeAt(overShare_, now + limits_.lifetime);
    }

    // A batch of what waits in the listener's queue, at most as much as it
    // holds: a client that refills it as fast as it can does not keep the
    // round going.
    void acceptWaiting(int listener) {
        batch_.clear();
        while (batch_.size() < kAdmitBatch) {
            UnixSocket accepted(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!accepted.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                break;  // the queue is empty
            }
            batch_.push_back(std::move(accepted));
        }
        acceptedAt_ = Clock::now();
    }

    // Answers the connections that `watched` (from the first connection on)
    // found readable; frees the slots of those that are done.
    void serveReadable(std::span<const pollfd> watched) {
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            if (watched[i].revents != 0 && !iokit::serveReadable(connections_[i], service_)) {
                close(connections_[i]);
            }
        }
        closeMarked();
    }

    // Lets in the accepted batch, as far as there is room for each.
    void letIn(uid_t self) {
        if (batch_.empty()) {
            return;
        }
        // A client that connects, sends and hangs up as fast as it can must
        // cost less here than it costs itself: one call finds every newcomer
        // whose client is gone already, and those are closed unread, as nobody
        // is left to answer.
        gone_.clear();
        for (const auto& accepted : batch_) {
            gone_.push_back({accepted.fd(), 0, 0});
        }
        if (::poll(gone_.data(), gone_.size(), 0) < 0) {
            gone_.assign(batch_.size(), pollfd{-1, 0, 0});
        }
        shares_.newRound();
        for (std::size_t i = 0; i < batch_.size(); ++i) {
            if ((gone_[i].revents & POLLHUP) != 0) {
                done_.push_back(std::move(batch_[i]));
                continue;
            }
            const auto peer = peerCredentials(batch_[i].fd());
            if (!peer || peer->uid != self) {
                done_.push_back(std::move(batch_[i]));  // not ours to serve
                continue;
            }
            if (!shares_.admit(peer->pid, batch_[i].fd())) {
                overShare_.emplace_back(peer->pid, std::move(batch_[i]));
                continue;
            }
            if (connections_.size() >= limits_.slots) {
                close(connections_.front());
                connections_.erase(connections_.begin());
            }
            HostConnection connection;
            connection.socket = std::move(batch_[i]);
            connection.peer = peer->pid;
            connection.accepted = acceptedAt_;
            // A client sends its first request right after connecting: it is
            // often here already, and answering it now saves a wake-up.
            if (iokit::serveReadable(connection, service_)) {
                connections_.push_back(std::move(connection));
            } else {
                close(connection);
            }
        }
    }

    void closeAll() {
        for (auto& connection : connections_) {
            close(connection);
        }
        closeMarked();
        closer_.close(done_);
    }

private:
    void close(HostConnection& connection) {
        shares_.release(connection.socket.fd());
        done_.push_back(std::move(connection.socket));
    }
    void closeMarked() {
        std::erase_if(connections_, [](const HostConnection& connection) { return !connection.socket.valid(); });
    }

    const SocketHostLimits& limits_;
    DriverService& service_;
    PeerShares& shares_;
    DeferredCloser& closer_;
    std::vector<HostConnection> connections_;  // oldest first
    std::vector<UnixSocket> batch_;
    Clock::time_point acceptedAt_;
    std::vector<pollfd> gone_;
    std::vector<UnixSocket> done_;
    std::vector<std::pair<pid_t, UnixSocket>> overShare_;
};

}  // namespace

void SocketServiceHost::serve() {
    const uid_t self = ::geteuid();
    Server server(limits_, *service_, shares_, closer_);
    std::vector<pollfd> watched;
    for (;;) {
        const auto now = Clock::now();
        const int timeoutMs = server.expire(now);
        watched.assign({{stopRead_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}});
        server.watch(watched);
        server.handOver(now);
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR) {
            break;
        }
        if (watched[0].revents != 0) {
            break;
        }
        // Newcomers are taken from the queue first, but the requests already
        // here are answered before they are let in, and connections their
        // clients closed free their slots first. Meanwhile a client that
        // connects, sends and hangs up as fast as it can has hung up the
        // newcomers it made.
        if (watched[1].revents != 0) {
            server.acceptWaiting(listener_.fd());
        }
        server.serveReadable(std::span(watched).subspan(2));
        if (watched[1].revents != 0) {
            server.letIn(self);
        }
    }
    server.closeAll();
}

}  // namespace iokit
