#include "platform/iokit/SocketServices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <unistd.h>

#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {
namespace {

std::atomic<long long> callTimeoutMs{kDefaultSocketCallTimeout.count()};

Deadline deadlineFrom(Deadline start) { return start + std::chrono::milliseconds(callTimeoutMs.load()); }

// A folder's time stamp moves only once per clock tick of the file system, so
// an entry added in the same tick as the listing leaves the stamp as it was.
// A listing is kept only when the folder has not changed for a while.
constexpr std::chrono::seconds kStampSettleTime{1};

bool settled(const FolderStamp& stamp) {
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(stamp.modifiedSeconds) + std::chrono::nanoseconds(stamp.modifiedNanoseconds)));
    const auto now = std::chrono::system_clock::now();
    return modified <= now && now - modified >= kStampSettleTime;
}

kern_return_t resultOf(IoResult io) {
    return io == IoResult::TimedOut ? kIOReturnNotResponding : kIOReturnNoDevice;
}

class SocketUserClient final : public UserClient {
public:
    SocketUserClient(UnixSocket socket, Deadline deadline) : socket_(std::move(socket)), deadline_(deadline) {}

    kern_return_t callStructureMethod(std::uint32_t selector, std::span<const std::byte> input,
                                      std::span<std::byte> output, std::uint32_t& written) override {
        written = 0;
        if (input.size() > kMaxFrameBody || output.size() > kMaxFrameBody) {
            return kIOReturnBadArgument;
        }
        return call(selector, input, output, written);
    }

    // A scalar call carries no outputs and its result is never looked at, so it
    // travels one way: waiting for an answer would double every request's cost.
    kern_return_t callScalarMethod(std::uint32_t selector) override {
        if (!socket_.valid()) {
            return kIOReturnNoDevice;
        }
        if (timeIsUp()) {
            return fail(IoResult::TimedOut);
        }
        const auto request = encodeRequest(CallKind::Scalar, selector, {}, 0);
        if (auto sent = sendAll(socket_.fd(), request, deadline_); sent != IoResult::Ok) {
            return fail(sent);
        }
        return kIOReturnSuccess;
    }

private:
    kern_return_t call(std::uint32_t selector, std::span<const std::byte> input, std::span<std::byte> output,
                       std::uint32_t& written) {
        if (!socket_.valid()) {
            return kIOReturnNoDevice;  // an earlier call lost the peer
        }
        if (timeIsUp()) {
            return fail(IoResult::TimedOut);
        }
        const Deadline deadline = deadline_;
        const auto capacity = static_cast<std::uint32_t>(output.size());
        const auto request = encodeRequest(CallKind::Structure, selector, input, capacity);
        if (auto sent = sendAll(socket_.fd(), request, deadline); sent != IoResult::Ok) {
            return fail(sent);
        }
        // The header and the body as they come, in as few reads as they take:
        // the answer is the last thing the host sends on this connection.
        std::array<std::byte, kAnswerHeaderBytes> headerBytes{};
        std::optional<AnswerHeader> header;
        std::size_t got = 0;
        while (!header || got < kAnswerHeaderBytes + header->written) {
            const auto received = receiveSome(socket_.fd(), headerBytes, output, got, deadline);
            if (received.result != IoResult::Ok) {
                return fail(received.result);
            }
            got += received.bytes;
            if (!header && got >= kAnswerHeaderBytes) {
                header = decodeAnswerHeader(headerBytes, capacity);
                if (!header) {
                    socket_.close();
                    return kIOReturnError;
                }
            }
        }
        if (got > kAnswerHeaderBytes + header->written) {
            socket_.close();  // more than the answer it announced
            return kIOReturnError;
        }
        written = header->written;
        return header->result;
    }

    // A request whose time ran out in earlier calls sends nothing more: an
    // answer quick enough to beat the clock must not make it succeed late.
    bool timeIsUp() const { return std::chrono::steady_clock::now() >= deadline_; }

    // Once a call fails half-way the stream is out of step: the connection is done.
    kern_return_t fail(IoResult io) {
        socket_.close();
        return resultOf(io);
    }

    UnixSocket socket_;
    Deadline deadline_;
};

}  // namespace

void setSocketCallTimeout(std::chrono::milliseconds timeout) { callTimeoutMs = timeout.count(); }

std::chrono::milliseconds socketCallTimeout() { return std::chrono::milliseconds(callTimeoutMs.load()); }

std::unique_ptr<UserClient> makeSocketUserClient(UnixSocket socket, Deadline start) {
    return std::make_unique<SocketUserClient>(std::move(socket), deadlineFrom(start));
}

SocketService::SocketService(std::filesystem::path socket, UnixSocket connected, uid_t owner)
    : socket_(std::move(socket)),
      connected_(std::move(connected)),
      connectedAt_(std::chrono::steady_clock::now()),
      owner_(owner) {}

kern_return_t SocketService::open(std::uint32_t /*connectionType*/, std::unique_ptr<UserClient>& client) {
    Deadline start = connectedAt_;
    UnixSocket socket = std::move(connected_);
    // The search checked the socket just before it made this connection.
    const uid_t self = socket.valid() ? owner_ : ::geteuid();
    if (!socket.valid() && checkServiceSocket(socket_, self) != PathCheck::Ok) {
        return kIOReturnNotPermitted;
    }
    if (!socket.valid()) {
        // A host whose queue is full is busy, not gone: the connect waits for
        // room within the request's own deadline.
        start = std::chrono::steady_clock::now();
        socket = connectUnix(socket_, deadlineFrom(start));
    }
    if (!socket.valid()) {
        return kIOReturnNoDevice;
    }
    if (peerUid(socket.fd()) != self) {
        return kIOReturnNotPermitted;
    }
    client = makeSocketUserClient(std::move(socket), start);
    return kIOReturnSuccess;
}

std::vector<std::shared_ptr<DriverService>> SocketServiceSource::servicesOf(std::string_view className) {
    std::vector<std::shared_ptr<DriverService>> services;
    const auto folder = registryFolder();
    const uid_t self = ::geteuid();
    const auto stamp = privateFolderStamp(folder, self);
    if (!stamp) {
        return services;
    }
    std::lock_guard lock(mutex_);
    if (folder != listedFolder_ || stamp != listedStamp_) {
        listedSockets_.clear();
        std::error_code error;
        std::filesystem::directory_iterator it(folder, error);
        for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (it->path().extension() == ".sock") {
                listedSockets_.push_back(it->path());
            }
        }
        std::sort(listedSockets_.begin(), listedSockets_.end());
        listedFolder_ = folder;
        listedStamp_ = error || !settled(*stamp) ? std::nullopt : stamp;
    }
    // "<className>@<instance>.sock", with an instance name of at least one character.
    const std::string prefix = std::string(className) + "@";
    for (const auto& socket : listedSockets_) {
        const std::string name = socket.stem().string();
        if (name.size() <= prefix.size() || !name.starts_with(prefix) ||
            checkServiceSocket(socket, self) != PathCheck::Ok) {
            continue;
        }
        // The connection that proves the host alive is the one the request
        // then uses. A host too busy to take it is alive all the same.
        bool busy = false;
        UnixSocket connected = connectUnix(socket, &busy);
        if (connected.valid() || busy) {
            services.push_back(std::make_shared<SocketService>(socket, std::move(connected), self));
        }
    }
    return services;
}

std::shared_ptr<ServiceSource> installSocketServiceSource() {
    auto source = std::make_shared<SocketServiceSource>();
    addServiceSource(source);
    return source;
}

}  // namespace iokit
