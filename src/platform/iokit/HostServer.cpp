#include "platform/iokit/HostServer.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace iokit {
namespace {

// What waits to be closed is handed to the closer by so many at a time, and
// whenever the thread is about to wait: every hand-over wakes the closer, and
// a client that floods the host would otherwise wake it every round.
constexpr std::size_t kCloseBatch = 32;

}  // namespace

HostServer::HostServer(std::size_t slots, std::chrono::milliseconds lifetime, DriverService& service,
                       PeerShares& shares, DeferredCloser& closer, CrowdSignal& crowd)
    : slots_(std::max<std::size_t>(slots, 1)), lifetime_(lifetime), service_(service), shares_(shares),
      closer_(closer), crowd_(crowd) {}

int HostServer::expire(Clock::time_point now) {
    for (auto& connection : connections_) {
        if (now - connection.accepted >= lifetime_) {
            close(connection);
        }
    }
    closeMarked();
    if (connections_.empty()) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(connections_.front().accepted + lifetime_ - now);
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
}

void HostServer::watch(std::vector<pollfd>& watched) const {
    for (const auto& connection : connections_) {
        watched.push_back({connection.socket.fd(), POLLIN | POLLRDHUP, 0});
    }
}

void HostServer::handOver(Clock::time_point now, bool waiting) {
    if (waiting || done_.size() >= kCloseBatch) {
        closer_.close(done_);
    }
    // Over its share: dropped at once, never read, but closed only when a
    // connection's time would be up. A client that reopens each one as soon
    // as it sees it closed would otherwise keep this thread busy accepting
    // them, and the requests of others waiting.
    closer_.closeAt(overShare_, now + lifetime_);
}

void HostServer::acceptWaiting(int listener, std::size_t most) {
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
        streak_ = quiet_ ? 0 : streak_ + 1;
        if (streak_ >= kCrowdStreak) {
            crowd_.seen(acceptedAt_);
        }
    }
}

void HostServer::serveReadable(std::span<const pollfd> watched) {
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        if (watched[i].revents != 0) {
            const bool hungUp = (watched[i].revents & (POLLRDHUP | POLLHUP)) != 0;
            end(connections_[i], iokit::serveReadable(connections_[i], service_, hungUp));
        }
    }
    closeMarked();
}

void HostServer::letIn(uid_t self) {
    if (batch_.empty()) {
        return;
    }
    // A client that connects, sends and hangs up as fast as it can must cost
    // less here than it costs itself: one call finds every newcomer whose
    // client is gone already, and those are closed unread, as nobody is left
    // to answer. While newcomers come one at a time, one that came alone is
    // let in at once: the call would cost as much as it saves.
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
        if (connections_.size() >= slots_) {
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

void HostServer::closeAll() {
    for (auto& connection : connections_) {
        close(connection);
    }
    closeMarked();
    closer_.close(done_);
}

void HostServer::close(HostConnection& connection) {
    shares_.release(connection.socket.fd());
    done_.push_back(std::move(connection.socket));
}

// A request that ended as requests do is closed here and now while newcomers
// come one at a time: one close for each request served costs less than
// waking the closer, and nothing is left for it on the usual path. When they
// crowd in, this thread has enough to do, and the closer takes the close with
// the rest.
void HostServer::end(HostConnection& connection, Served served) {
    if (served == Served::Finished && quiet_) {
        shares_.release(connection.socket.fd());
        connection.socket.close();
    } else if (served != Served::Open) {
        close(connection);
    }
}

void HostServer::closeMarked() {
    std::erase_if(connections_, [](const HostConnection& connection) { return !connection.socket.valid(); });
}

}  // namespace iokit
