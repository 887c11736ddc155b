#include "platform/iokit/SocketHost.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <span>
#include <utility>
#include <vector>

#include "platform/iokit/HostServer.h"
#include "platform/iokit/RegistryFolder.h"

namespace iokit {
namespace {

using Clock = std::chrono::steady_clock;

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

// The shorter of two waits in milliseconds, where -1 waits for ever.
int sooner(int a, int b) {
    if (a < 0 || b < 0) {
        return std::max(a, b);
    }
    return std::min(a, b);
}

}  // namespace

std::size_t defaultCrowdHelpers() {
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (::sched_getaffinity(0, sizeof usable, &usable) != 0) {
        return 0;
    }
    const int cores = CPU_COUNT(&usable);
    return cores >= 8 ? 2 : cores >= 6 ? 1 : 0;
}

SocketServiceHost::SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service,
                                     SocketHostLimits limits)
    : socket_(std::move(socket)), service_(std::move(service)), limits_(limits), shares_(limits.slotsPerPeer),
      crowdHelpers_(limits.crowdHelpers.value_or(defaultCrowdHelpers())) {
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
    servers_.emplace_back([this] { serve(Role::First); });
    if (crowd_.valid()) {
        for (std::size_t i = 0; i < crowdHelpers_; ++i) {
            servers_.emplace_back([this] { serve(Role::CrowdHelper); });
        }
    }
}

SocketServiceHost::~SocketServiceHost() {
    if (!servers_.empty()) {
        wake(stopWrite_);
        for (auto& server : servers_) {
            server.join();
        }
    }
    if (listener_.valid()) {
        listener_.close();
        ::unlink(socket_.c_str());
    }
}

// The first thread serves alone while newcomers come one at a time; the
// helpers wait for a crowd, take from the listener beside it while there is
// one, and serve what they took until it is done.
void SocketServiceHost::serve(Role role) {
    const uid_t self = ::geteuid();
    const bool helper = role == Role::CrowdHelper;
    const std::size_t slots =
        helper ? std::max<std::size_t>(limits_.slots / crowdHelpers_, 1) : limits_.slots;
    HostServer server(slots, limits_.lifetime, *service_, shares_, closer_, crowd_);
    std::vector<pollfd> watched;
    bool tookOneLast = false;  // the last round took one newcomer and left the queue as it was
    for (;;) {
        const auto now = Clock::now();
        int timeoutMs = server.expire(now);
        if (!helper) {
            timeoutMs = sooner(timeoutMs, crowd_.settle(now));
        }
        const bool listening = !helper || crowd_.crowded();
        if (helper && listening) {
            // It looks again whether the crowd is over, and then sleeps
            // apart from the listener rather than wake for the next newcomer.
            timeoutMs = sooner(timeoutMs, static_cast<int>(CrowdSignal::kHold.count()));
        }
        watched.assign({{stopRead_.fd(), POLLIN, 0}, {listening ? listener_.fd() : crowd_.fd(), POLLIN, 0}});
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
        const bool newcomers = listening && watched[1].revents != 0;
        // Newcomers are taken from the queue first, but the requests already
        // here are answered before they are let in, and connections their
        // clients closed free their slots first. Meanwhile a client that
        // connects, sends and hangs up as fast as it can has hung up the
        // newcomers it made.
        if (newcomers && ready == 1 && server.quiet() && !tookOneLast) {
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
        if (newcomers) {
            server.acceptWaiting(listener_.fd());
        } else {
            server.noNewcomers();
        }
        server.serveReadable(std::span(watched).subspan(2));
        if (newcomers) {
            server.letIn(self);
        }
    }
    server.closeAll();
}

}  // namespace iokit
