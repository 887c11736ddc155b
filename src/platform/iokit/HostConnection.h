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

enum class Served {
    Open,      // still in use
    Finished,  // its client asked, then hung up: the usual end of a request
    Broken,    // to be closed: the client broke a frame rule, does not read its
               // answers, failed, or hung up without asking anything
};

// Reads what has arrived and answers every whole frame in it, never waiting.
// A client reads each answer before it asks again; one that asks with the last
// answer unread is not reading them. `hungUp`: the client was seen to have
// hung up before this read, so what it reads is all there will be.
Served serveReadable(HostConnection& connection, DriverService& service, bool hungUp = false);

}  // namespace iokit
