/*
 * Carries one client through two phases without blocking: readLine() gathers input until a line is
 * whole, then reply() switches to sending. writeSome() resumes from sent_ each time the socket
 * takes more. The caller polls for events(), enforces deadline() and discards the client once
 * done() is true.
 */
#include "emulator/ControlClient.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace emu {
namespace {

constexpr std::size_t kMaxControlLine = 4096;

}  // namespace

ControlClient::ControlClient(iokit::UnixSocket socket, iokit::Deadline accepted)
    : socket_(std::move(socket)), deadline_(accepted + kControlLineTimeout) {}

short ControlClient::events() const { return replying_ ? POLLOUT : POLLIN; }

std::string ControlClient::lineSoFar() const { return tooLong_ ? std::string() : line_; }

std::optional<std::string> ControlClient::readLine() {
    std::array<char, 1024> chunk{};
    for (;;) {
        const ssize_t got = ::recv(socket_.fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return std::nullopt;
        }
        if (got <= 0) {
            return lineSoFar();  // the end of the stream, or a broken one
        }
        for (const char next : std::string_view(chunk.data(), static_cast<std::size_t>(got))) {
            if (next == '\n') {
                return lineSoFar();
            }
            // A line of 4096 characters still passes; one more marks the client as too long, and
            // from then on lineSoFar() gives an empty string.
            if (line_.size() >= kMaxControlLine) {
                tooLong_ = true;
                return std::string();
            }
            line_.push_back(next);
        }
    }
}

// Replaces the deadline for the line with one for the reply, and sends at once, so a short reply
// may be done before the next poll.
void ControlClient::reply(std::string reply, iokit::Deadline deadline) {
    replying_ = true;
    reply_ = std::move(reply);
    sent_ = 0;
    deadline_ = deadline;
    writeSome();
}

void ControlClient::drop() {
    socket_.close();
    done_ = true;
}

void ControlClient::writeSome() {
    while (sent_ < reply_.size()) {
        const ssize_t sent =
            ::send(socket_.fd(), reply_.data() + sent_, reply_.size() - sent_, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            sent_ += static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        break;  // the client is gone
    }
    // Reached when everything is sent and also when sending fails, so a lost client is removed the
    // same way.
    done_ = true;
}

}  // namespace emu
