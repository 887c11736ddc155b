#pragma once
// The serving side of a registry socket: offers one driver service to other
// processes of the same user. One thread serves every connection and never
// waits on any one of them: an answer that cannot be written at once, a
// malformed frame, a peer of another user, or a connection that completes no
// frame in time is closed, and the others go on.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/iokit/DriverService.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {

class SocketServiceHost final {
public:
    static constexpr std::size_t kMaxConnections = 64;
    // How long a connection may go without completing a request frame: since
    // it was accepted, or since its last frame.
    static constexpr std::chrono::milliseconds kFrameTimeout{1000};

    // Creates the socket at `socket` (replacing a stale one of ours, never one
    // that another host still serves) and starts serving. `valid()` says
    // whether that worked.
    SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service,
                      std::chrono::milliseconds frameTimeout = kFrameTimeout);
    // Stops serving, closes every connection and removes the socket.
    ~SocketServiceHost();
    SocketServiceHost(const SocketServiceHost&) = delete;
    SocketServiceHost& operator=(const SocketServiceHost&) = delete;

    bool valid() const { return listener_.valid(); }
    const std::filesystem::path& socket() const { return socket_; }

private:
    void serve();

    std::filesystem::path socket_;
    std::shared_ptr<DriverService> service_;
    std::chrono::milliseconds frameTimeout_;
    UnixSocket listener_;
    UnixSocket wakeRead_;
    UnixSocket wakeWrite_;
    std::thread thread_;
};

}  // namespace iokit
