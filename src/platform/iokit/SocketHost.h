#pragma once
// The serving side of a registry socket: offers one driver service to other
// processes of the same user. One thread serves every connection and never
// waits on any one of them; while newcomers crowd the listener, helper
// threads take from it beside that one, each serving what it took. No client
// can shut the others out:
// - a connection lives at most as long as one request may take (a client
//   makes one connection per request, under one deadline);
// - one process holds at most a few connections at once; what it opens
//   beyond its share is never read or served, and is closed when a
//   connection's time would be up (closing it at once would invite it
//   straight back), or at once when too many wait already and none of them
//   has been hung up by its client;
// - when every slot of a thread is taken, its oldest connection makes room
//   for the newest;
// - every round takes a batch of what waits in the listener's queue, but
//   answers the requests already in first; a client that connects and hangs
//   up as fast as it can costs one accept per connection, and the closing of
//   what it leaves is done on a thread of its own, handed over in batches;
// - a client that keeps the queue full would keep one thread busy accepting,
//   and every other request would wait for it: when rounds in a row each
//   find more than one newcomer, the helpers take from the queue as well,
//   until a while after the last such round (the first thread alone answers
//   a lone request fastest: more threads would all wake for it);
// - while newcomers come one at a time, a request that ends as requests do
//   (its client asked, then hung up) is closed by the serving thread at once:
//   one close per request served costs less than waking the other thread,
//   and the usual path never wakes it; and when nothing else is readable, the
//   newcomer is let in and answered before the queue is looked at again;
// - an answer that cannot be written at once, a request sent before the last
//   answer was read, a malformed frame or a peer of another user closes that
//   connection, and the others go on.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/iokit/CrowdSignal.h"
#include "platform/iokit/DeferredCloser.h"
#include "platform/iokit/DriverService.h"
#include "platform/iokit/PeerShares.h"
#include "platform/iokit/SocketServices.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {

// How many helpers the cores this process may run on leave room for: the
// first serving thread, the closing thread, the clients and whoever crowds
// the listener want theirs first. On four cores a helper only took turns on
// a core with the requests it was there to answer; on six one helped, on
// eight two.
std::size_t defaultCrowdHelpers();

// What the host lets its clients hold; tests change them.
struct SocketHostLimits {
    // Connections served at once, by every client together.
    std::size_t slots = 64;
    // What one peer process may hold at once: a client has one request in
    // flight, and a connection it has just closed may not be reaped yet.
    std::size_t slotsPerPeer = 4;
    // The longest a connection lives, counted from when it was accepted: the
    // time a client gives one request.
    std::chrono::milliseconds lifetime = kDefaultSocketCallTimeout;
    // Threads that take newcomers beside the first one while they crowd the
    // listener (`defaultCrowdHelpers()` when not given); each serves
    // `slots / crowdHelpers` connections of its own.
    std::optional<std::size_t> crowdHelpers = std::nullopt;
};

class SocketServiceHost final {
public:
    static constexpr std::size_t kMaxConnections = SocketHostLimits{}.slots;
    static constexpr std::size_t kMaxConnectionsPerPeer = SocketHostLimits{}.slotsPerPeer;

    // Creates the socket at `socket` (replacing a stale one of ours, never one
    // that another host still serves) and starts serving. `valid()` says
    // whether that worked.
    SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service,
                      SocketHostLimits limits = {});
    // Stops serving, closes every connection and removes the socket.
    ~SocketServiceHost();
    SocketServiceHost(const SocketServiceHost&) = delete;
    SocketServiceHost& operator=(const SocketServiceHost&) = delete;

    bool valid() const { return listener_.valid(); }
    const std::filesystem::path& socket() const { return socket_; }

private:
    enum class Role { First, CrowdHelper };
    void serve(Role role);

    std::filesystem::path socket_;
    std::shared_ptr<DriverService> service_;
    SocketHostLimits limits_;
    PeerShares shares_;
    std::size_t crowdHelpers_;
    DeferredCloser closer_;
    CrowdSignal crowd_;
    UnixSocket listener_;
    UnixSocket stopRead_;
    UnixSocket stopWrite_;
    std::vector<std::thread> servers_;
};

}  // namespace iokit
