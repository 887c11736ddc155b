#pragma once
// The serving side of a registry socket: offers one driver service to other
// processes of the same user. One thread serves every connection; a connection
// that sends a malformed frame, or runs as another user, is closed and the
// others go on.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/iokit/DriverService.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {

class SocketServiceHost final {
public:
    // Creates the socket at `socket` (replacing a stale one of ours, never one
    // that another host still serves) and starts serving. `valid()` says
    // whether that worked.
    SocketServiceHost(std::filesystem::path socket, std::shared_ptr<DriverService> service);
    // Stops serving, closes every connection and removes the socket.
    ~SocketServiceHost();
    SocketServiceHost(const SocketServiceHost&) = delete;
    SocketServiceHost& operator=(const SocketServiceHost&) = delete;

    bool valid() const { return listener_.valid(); }
    const std::filesystem::path& socket() const { return socket_; }

    static constexpr std::size_t kMaxConnections = 64;
    // How long an answer may wait for a client that does not read it.
    static constexpr std::chrono::milliseconds kAnswerTimeout{1000};

private:
    void serve();

    std::filesystem::path socket_;
    std::shared_ptr<DriverService> service_;
    UnixSocket listener_;
    UnixSocket wakeRead_;
    UnixSocket wakeWrite_;
    std::thread thread_;
};

}  // namespace iokit
