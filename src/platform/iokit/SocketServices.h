#pragma once
// Services of other processes, found as sockets in the registry folder. Opening
// one connects to its socket; each structure or scalar call is one framed
// request and one framed answer. A connection serves one request of the
// access object (its structure call and the one-way call after it), and one
// deadline covers all of it, the connection included: a peer that dies or
// stalls makes the request fail within the call timeout; it never hangs, and a
// host too busy to take the connection at once is tried until that deadline.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <string>

#include "platform/iokit/DriverService.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {

inline constexpr std::chrono::milliseconds kDefaultSocketCallTimeout{1000};

// The longest one request may take, connection included; tests make it short.
void setSocketCallTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds socketCallTimeout();

// A service behind one socket. Refuses a socket that is not the user's own, and
// a peer process that runs as another user.
class SocketService final : public DriverService {
public:
    explicit SocketService(std::filesystem::path socket) : socket_(std::move(socket)) {}
    // A service whose socket was connected while it was found, after it was
    // checked to be `owner`'s; the first open uses that connection.
    SocketService(std::filesystem::path socket, UnixSocket connected, uid_t owner);
    kern_return_t open(std::uint32_t connectionType, std::unique_ptr<UserClient>& client) override;
    const std::filesystem::path& socket() const { return socket_; }

private:
    std::filesystem::path socket_;
    UnixSocket connected_;
    Deadline connectedAt_{};
    uid_t owner_ = 0;  // whose the connected socket was found to be
};

// A user client over a socket already connected to a host; the deadline of
// its request runs from `start`.
std::unique_ptr<UserClient> makeSocketUserClient(UnixSocket socket, Deadline start = std::chrono::steady_clock::now());

// Finds "<className>@<instance>.sock" sockets in the registry folder, in name
// order, that are the user's own and take a connection: a socket left by a
// host that died (or anything else named like a service) is passed over, so it
// cannot hide a live one. A folder that is not private to the user yields
// nothing.
// The folder's listing is read again only when the folder changed (an entry
// added or removed) or changed so lately that a change in the same clock tick
// could hide behind its stamp; every socket is still checked when it is opened.
class SocketServiceSource final : public ServiceSource {
public:
    std::vector<std::shared_ptr<DriverService>> servicesOf(std::string_view className) override;

private:
    std::mutex mutex_;
    std::filesystem::path listedFolder_;
    std::optional<FolderStamp> listedStamp_;
    std::vector<std::filesystem::path> listedSockets_;  // every "*.sock", in name order
};

// Makes socket services visible to the registry search; returns the source so
// that it can be removed again.
std::shared_ptr<ServiceSource> installSocketServiceSource();

}  // namespace iokit
