#pragma once
// A status query framed as a client sends it over a registry socket, and one
// round trip of it, for tests of the serving side.
#include <array>
#include <chrono>
#include <vector>

#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/UnixSocket.h"
#include "records/Oids.h"

namespace emutest {

inline std::vector<std::byte> statusRequest() {
    const std::array<std::byte, 4> input{};
    return iokit::encodeRequest(iokit::CallKind::Structure, OID_GEN_MEDIA_CONNECT_STATUS, input, 4);
}

// One status query on `socket`, under a deadline no load reaches, and whether
// it was answered.
inline bool answered(const iokit::UnixSocket& socket) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::array<std::byte, iokit::kAnswerHeaderBytes + 4> answer{};
    return socket.valid() && iokit::sendAll(socket.fd(), statusRequest(), deadline) == iokit::IoResult::Ok &&
           iokit::receiveAll(socket.fd(), answer, deadline) == iokit::IoResult::Ok;
}

}  // namespace emutest
