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
// What waits to be closed is handed to the closer by so many at a time, and
// whenever the thread is about to wait: every hand-over wakes the closer, and
// a client that floods the host would otherwise wake it every round.
constexpr std::size_t kCloseBatch = 32;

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
            watched.push_back({connection.socket.fd(), POLLIN | POLLRDHUP, 0});
        }
    }

    // Hands what is to be closed to the closer when a batch is full, or when
    // `waiting` (before a wait, however long).
    void handOver(Clock::time_point now, bool waiting) {
        if (waiting || done_.size() >= kCloseBatch) {
            closer_.close(done_);
        }
        // Over its share: dropped at once, never read, but closed only when a
        // connection's time would be up. A client that reopens each one as
        // soon as it sees it closed would otherwise keep this thread busy
        // accepting them, and the requests of others waiting.
        closer_.closeAt(overShare_, now + limits_.lifetime);
    }

    // A batch of what waits in the listener's queue, at most as much as it
    // holds: a client that refills it as fast as it can does not keep the
    // round going.
    void acceptWaiting(int listener, std::size_t most = kAdmitBatch) {
        batch_.clear();
        while (batch_.size() < most) {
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
        if (most > 1) {
            quiet_ = batch_.size() <= 1;
        }
    }

    // Whether newcomers came one at a time lately: the last batch taken from
    // the queue held one at most.
    bool quiet() const { return quiet_; }

    // Answers the connections that `watched` (from the first connection on)
    // found readable; frees the slots of those that are done.
    void serveReadable(std::span<const pollfd> watched) {
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            if (watched[i].revents != 0) {
                const bool hungUp = (watched[i].revents & (POLLRDHUP | POLLHUP)) != 0;
                end(connections_[i], iokit::serveReadable(connections_[i], service_, hungUp));
            }
        }
        closeMarked();
    }

    // Whether something waits to be handed to the closer.
    bool closing() const { return !done_.empty(); }

    // Lets in the accepted batch, as far as there is room for each.
    void letIn(uid_t self) {
        if (batch_.empty()) {
            return;
        }
        // A client that connects, sends and hangs up as fast as it can must
        // cost less here than it costs itself: one call finds every newcomer
        // whose client is gone already, and those are closed unread, as nobody
        // is left to answer. While newcomers come one at a time, one that
        // came alone is let in at once: the call would cost as much as it saves.
        gone_.clear();
        for (const auto& accepted : batch_) {
            gone_.push_back({accepted.fd(), 0, 0});
        }
        if ((quiet_ && batch_.size() == 1) || ::poll(gone_.data(), gone_.size(), 0) < 0) {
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
            end(connection, iokit::serveReadable(connection, service_));
            if (connection.socket.valid()) {
                connections_.push_back(std::move(connection));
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
    // A request that ended as requests do is closed here and now while
    // newcomers come one at a time: one close for each request served costs
    // less than waking the closer, and nothing is left for it on the usual
    // path. When they crowd in, this thread has enough to do, and the closer
    // takes the close with the rest.
    void end(HostConnection& connection, Served served) {
        if (served == Served::Finished && quiet_) {
            shares_.release(connection.socket.fd());
            connection.socket.close();
        } else if (served != Served::Open) {
            close(connection);
        }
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
    bool quiet_ = true;
    std::vector<pollfd> gone_;
    std::vector<UnixSocket> done_;
    std::vector<std::pair<pid_t, UnixSocket>> overShare_;
};

}  // namespace

void SocketServiceHost::serve() {
    const uid_t self = ::geteuid();
    Server server(limits_, *service_, shares_, closer_);
    std::vector<pollfd> watched;
    bool tookOneLast = false;  // the last round took one newcomer and left the queue as it was
    for (;;) {
        const auto now = Clock::now();
        const int timeoutMs = server.expire(now);
        watched.assign({{stopRead_.fd(), POLLIN, 0}, {listener_.fd(), POLLIN, 0}});
        server.watch(watched);
        server.handOver(now, false);
        // With something left to close, look first whether there is more to
        // do; hand it over only before a wait.
        int ready = server.closing() ? ::poll(watched.data(), watched.size(), 0) : 0;
        if (ready == 0) {
            server.handOver(now, true);
            ready = ::poll(watched.data(), watched.size(), timeoutMs);
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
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
        if (watched[1].revents != 0 && ready == 1 && server.quiet() && !tookOneLast) {
            // Only newcomers, and they came one at a time lately: the first is
            // let in, and its request answered, before anything else; its
            // client waits for nothing more. Whatever waits behind it keeps the
            // listener readable, and the next round takes it as a batch.
            server.acceptWaiting(listener_.fd(), 1);
            server.letIn(self);
            tookOneLast = true;
            continue;
        }
        tookOneLast = false;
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
