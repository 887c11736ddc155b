#pragma once
// One client of the daemon's control socket: the line it sends, then the
// reply it gets. Neither waits: the daemon serves every client in one loop.
#include <chrono>
#include <optional>
#include <string>

#include "platform/iokit/UnixSocket.h"

namespace emu {

// How long a control client has to send its line.
inline constexpr std::chrono::milliseconds kControlLineTimeout{1000};
// How long the daemon spends sending one control reply.
inline constexpr std::chrono::seconds kControlReplyTimeout{10};

class ControlClient final {
public:
    ControlClient(iokit::UnixSocket socket, iokit::Deadline accepted);

    int fd() const { return socket_.fd(); }
    // POLLIN while the line is read, POLLOUT while the reply is written.
    short events() const;
    iokit::Deadline deadline() const { return deadline_; }

    // Reads what has arrived. The line once it is whole (a newline, or the end
    // of the stream after some text); "" when the client sent no line at all
    // or one too long. None while more may come.
    std::optional<std::string> readLine();
    // The line as far as it came, when its time is up: the same as readLine()
    // would give at the end of the stream.
    std::string lineSoFar() const;
    // Starts sending `reply`; done() says when it has all gone (or the client
    // is gone, or its time is up).
    void reply(std::string reply, iokit::Deadline deadline);
    // Writes what the client takes now.
    void writeSome();
    // Gives up on the client.
    void drop();
    bool replying() const { return replying_; }
    bool done() const { return done_; }

private:
    iokit::UnixSocket socket_;
    iokit::Deadline deadline_;
    std::string line_;
    bool tooLong_ = false;
    bool replying_ = false;
    std::string reply_;
    std::size_t sent_ = 0;
    bool done_ = false;
};

}  // namespace emu
