#pragma once
// One client connection on the serving side of a registry socket, and the
// serving of the frames it sends.
#include <chrono>
#include <memory>
#include <sys/types.h>

#include "platform/iokit/DriverService.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/UnixSocket.h"

namespace iokit {

struct HostConnection {
    UnixSocket socket;
    pid_t peer = 0;
    std::chrono::steady_clock::time_point accepted;
    // The service is opened at the first whole frame: a connection that never
    // sends one costs no user client.
    bool opened = false;
    std::unique_ptr<UserClient> client;
    kern_return_t openResult = kIOReturnSuccess;
    bool answered = false;
    RequestFrameReader frames;
};

// Reads what has arrived and answers every whole frame in it, never waiting;
// false when the connection must be closed: its client hung up, broke a frame
// rule, or does not read its answers. A client reads each answer before it
// asks again; one that asks with the last answer unread is not reading them.
bool serveReadable(HostConnection& connection, DriverService& service);

}  // namespace iokit
