// What a host may answer a client: the first two bytes are the capacity the
// client asks for, the rest is everything the peer sends before it hangs up.
// Whatever comes, the call ends (the peer is gone, so nothing waits) and writes
// no more than the capacity.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "FuzzCheck.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/SocketServices.h"
#include "platform/iokit/UnixSocket.h"

using fuzzcheck::check;

constexpr std::uint32_t kSelector = 0x00010114;  // any selector: the host answers whatever it likes

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint32_t capacity = static_cast<std::uint32_t>(data[0] | (data[1] << 8));
    const auto answer = std::as_bytes(std::span(data + 2, size - 2));
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) {
        return 0;
    }
    iokit::UnixSocket peer(pair[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    if (iokit::sendAll(peer.fd(), answer, deadline) != iokit::IoResult::Ok) {
        ::close(pair[0]);
        return 0;
    }
    ::shutdown(peer.fd(), SHUT_WR);

    auto client = iokit::makeSocketUserClient(iokit::UnixSocket(pair[0]));
    std::vector<std::byte> buffer(capacity, std::byte{0});
    std::uint32_t written = 0xFFFFFFFF;
    const auto result = client->callStructureMethod(kSelector, buffer, buffer, written);
    check(written <= capacity);
    static_cast<void>(result);  // the host's own result code passes through as it is
    client->callScalarMethod(1);
    return 0;
}
