#pragma once
// A Unix stream socket as an owned handle, and reads and writes that give up
// at a deadline instead of waiting for a peer that never answers.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <sys/types.h>

namespace iokit {

using Deadline = std::chrono::steady_clock::time_point;

class UnixSocket final {
public:
    UnixSocket() = default;
    explicit UnixSocket(int fd) : fd_(fd) {}
    ~UnixSocket();
    UnixSocket(UnixSocket&& other) noexcept : fd_(other.release()) {}
    UnixSocket& operator=(UnixSocket&& other) noexcept;
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void close();

private:
    int fd_ = -1;
};

enum class IoResult { Ok, Closed, TimedOut, Failed };

// How many connections a listener lets wait to be accepted: enough that a
// client connecting as fast as it can does not fill it before the host takes
// them (a connect that finds it full has to wait for room).
inline constexpr int kListenBacklog = 64;

// Connects to the socket at `path` without waiting: an invalid socket when that
// fails, also when the listener's queue is full (then `*busy` is set, when
// given: someone listens there). The socket is non-blocking.
UnixSocket connectUnix(const std::filesystem::path& path, bool* busy = nullptr);
// Connects as above, but a listener whose queue is full is tried again, each
// time it takes a connection, until `deadline`; a busy host is not a missing
// one. Invalid when the deadline passes first or nobody listens.
UnixSocket connectUnix(const std::filesystem::path& path, Deadline deadline);
// Whether a live process listens at `path` (a socket left by one that died
// does not count).
bool someoneListens(const std::filesystem::path& path);
// Binds and listens at `path` (which must not exist yet); invalid on failure.
UnixSocket listenUnix(const std::filesystem::path& path);

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
// The process at the other end, as it was when the connection was made.
std::optional<PeerCredentials> peerCredentials(int fd);
std::optional<uid_t> peerUid(int fd);
// The process at the other end: for a connecting side, the one that listens.
std::optional<pid_t> peerPid(int fd);

IoResult sendAll(int fd, std::span<const std::byte> bytes, Deadline deadline);
IoResult receiveAll(int fd, std::span<std::byte> bytes, Deadline deadline);

struct Received {
    IoResult result = IoResult::Ok;
    std::size_t bytes = 0;
};
// Waits until something has come (an answer is not there the moment its
// request is sent), then reads what has into `first` and on into `second`,
// from `offset` bytes into the two on. At least one byte when Ok.
Received receiveSome(int fd, std::span<std::byte> first, std::span<std::byte> second, std::size_t offset,
                     Deadline deadline);

}  // namespace iokit
