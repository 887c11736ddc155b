/*
 * Hosts an emulated card on one socket and takes commands for it on another, both in the registry
 * folder. The constructor claims the control socket before it plugs the card in, and the
 * destructor takes both down. run() is a single poll loop that accepts clients, gathers a line
 * from each, passes it to control() and sends the text back. Commands therefore run one at a time,
 * on the thread that calls run().
 */
#include "emulator/Daemon.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sstream>
#include <variant>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "emulator/ControlClient.h"
#include "emulator/ControlCommand.h"
#include "platform/iokit/RegistryFolder.h"

namespace emu {
namespace {

// Clients served side by side; when all places are taken, the oldest goes.
constexpr std::size_t kMaxControlClients = 64;

const char* onOffText(bool on) { return on ? "on" : "off"; }

}  // namespace

// Collects a reply until the peer closes, the limit is reached, the deadline passes or an error
// occurs. Only the peer's close sets whole, so the caller can tell a complete reply from a cut
// one.
ControlReply readControlReply(int fd, iokit::Deadline deadline, std::size_t limit) {
    ControlReply reply;
    std::array<char, 65536> chunk{};
    while (reply.text.size() < limit) {
        const ssize_t got =
            ::recv(fd, chunk.data(), std::min(chunk.size(), limit - reply.text.size()), MSG_DONTWAIT);
        if (got > 0) {
            reply.text.append(chunk.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) {
            reply.whole = true;
            break;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        pollfd entry{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The deadline is looked at only when nothing is waiting to be read. Less than a
        // millisecond left is rounded down to 0 and counts as expired.
        if (left.count() <= 0) {
            break;
        }
        // The cap of 60000 keeps the value within an int; a wait that ends early just goes round
        // the loop again.
        if (::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60000))) < 0 && errno != EINTR) {
            break;
        }
    }
    return reply;
}

std::filesystem::path controlSocketPath(const std::filesystem::path& registryFolder, const std::string& instance) {
    return registryFolder / ("qw7100-emulatord@" + instance + ".control");
}

Daemon::Daemon(const DaemonOptions& options)
    : card_(loadEnvironment(options.environment), options.seed),
      cardSocket_(iokit::serviceSocketPath(options.registryFolder, kCardClassName, options.instance)),
      controlSocket_(controlSocketPath(options.registryFolder, options.instance)) {
    if (!iokit::makePrivateFolder(options.registryFolder)) {
        throw std::runtime_error(options.registryFolder.string() +
                                 " is not a private folder of this user (mode 0700, owned by the user)");
    }
    // Must come before the unlink below, or a second daemon would remove the socket of one that is
    // still running.
    if (iokit::someoneListens(controlSocket_)) {
        throw std::runtime_error("another daemon already serves " + controlSocket_.string());
    }
    if (iokit::checkServiceSocket(controlSocket_, ::geteuid()) == iokit::PathCheck::Ok) {
        ::unlink(controlSocket_.c_str());  // left by a daemon that died
    }
    controlListener_ = iokit::listenUnix(controlSocket_);
    if (!controlListener_.valid()) {
        throw std::runtime_error("cannot listen at " + controlSocket_.string());
    }
    ::chmod(controlSocket_.c_str(), S_IRUSR | S_IWUSR);
    // plug() reports no failure itself; an empty host_ afterwards is the sign that the card's
    // socket could not be opened.
    plug(true);
    if (!host_) {
        // No destructor runs for a half-built daemon: the control socket goes here.
        controlListener_.close();
        ::unlink(controlSocket_.c_str());
        throw std::runtime_error("cannot listen at " + cardSocket_.string());
    }
}

Daemon::~Daemon() {
    host_.reset();
    if (controlListener_.valid()) {
        controlListener_.close();
        ::unlink(controlSocket_.c_str());
    }
}

// Plugging in an already hosted card keeps its socket. If the new host is not valid, host_ stays
// empty although the card is in, and callers test for that. On the way out the socket goes first,
// then the card.
void Daemon::plug(bool in) {
    if (in) {
        card_.plugInHosted();
        if (!host_) {
            auto host = std::make_unique<iokit::SocketServiceHost>(cardSocket_, card_.service());
            if (host->valid()) {
                host_ = std::move(host);
            }
        }
    } else {
        host_.reset();  // the socket disappears from the registry folder
        card_.pull();
    }
}

std::string Daemon::status() const {
    std::ostringstream out;
    out << "ok\n"
        << "card " << (card_.pluggedIn() ? "in" : "pulled") << "\n"
        << "associated " << (card_.associated() ? card_.associatedSsid() : std::string("no")) << "\n"
        << "socket " << cardSocket_.string() << "\n";
    return out.str();
}

// Runs one line and returns the full reply, starting with "ok" or "error:". Parse errors are
// passed on as they are.
std::string Daemon::control(const std::string& line) {
    auto parsed = parseControlLine(line);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    const auto& command = std::get<ControlCommand>(parsed);
    using Verb = ControlCommand::Verb;
    switch (command.verb) {
    case Verb::Status:
        return status();
    case Verb::Pull:
    case Verb::Plug:
        plug(command.verb == Verb::Plug);
        // For a pull an empty host_ is expected, so only a plug treats it as an error.
        return command.verb == Verb::Plug && !host_ ? "error: cannot listen at " + cardSocket_.string() + "\n" : "ok\n";
    case Verb::Radio:
    case Verb::EepromError:
    case Verb::FiveGHz:
        if (command.verb == Verb::Radio) {
            card_.setHardwareRadio(command.on);
        } else if (command.verb == Verb::EepromError) {
            card_.setEepromError(command.on);
        } else {
            card_.setSupports5GHz(command.on);
        }
        return "ok " + command.word + " " + onOffText(command.on) + "\n";
    case Verb::Load:
        try {
            // The file is read before the card is touched, so an EnvironmentError from reading
            // leaves the card with the environment it had.
            card_.loadEnvironment(loadEnvironment(resolveEnvironment(command.argument)));
            return "ok\n";
        } catch (const EnvironmentError& error) {
            return std::string("error: ") + error.what() + "\n";
        }
    case Verb::Journal:
        return "ok\n" + card_.printedJournal();
    case Verb::ClearJournal:
        card_.clearJournal();
        return "ok\n";
    case Verb::Fail:
        card_.failOid(command.oid);
        return "ok\n";
    case Verb::Short:
        card_.shortenOid(command.oid, command.bytes);
        return "ok\n";
    case Verb::ClearFaults:
        card_.clearFaults();
        return "ok\n";
    }
    // The switch has no default, so a value outside the enum ends up here.
    return "error: unknown command\n";
}

// Serves until stopFd shows any event or poll fails for a reason other than a signal. Each round
// handles expired clients, removes finished ones, waits, serves those that are ready and accepts
// new ones last.
void Daemon::run(int stopFd) {
    const uid_t self = ::geteuid();
    std::vector<ControlClient> clients;  // oldest first
    // An empty line covers both a client that sent nothing and one whose line was too long. The
    // reply gets a fresh deadline, counted from now.
    const auto answer = [&](ControlClient& client, const std::string& line) {
        client.reply(line.empty() ? "error: no command\n" : control(line),
                     std::chrono::steady_clock::now() + kControlReplyTimeout);
    };
    for (;;) {
        // A client out of time: its line as far as it came is all it sends; a
        // reply it has not taken in time is dropped.
        auto now = std::chrono::steady_clock::now();
        for (auto& client : clients) {
            if (client.deadline() > now || client.done()) {
                continue;
            }
            if (client.replying()) {
                client.drop();
            } else {
                answer(client, client.lineSoFar());
            }
        }
        // Done before the poll list is built, so that finished clients are not watched and
        // positions in both lists match.
        std::erase_if(clients, [](const ControlClient& client) { return client.done(); });
        // The stop descriptor and the listener take the first two places, so client i is found at
        // watched[i + 2].
        std::vector<pollfd> watched{{stopFd, POLLIN, 0}, {controlListener_.fd(), POLLIN, 0}};
        auto wakeAt = iokit::Deadline::max();
        for (const auto& client : clients) {
            watched.push_back({client.fd(), client.events(), 0});
            wakeAt = std::min(wakeAt, client.deadline());
        }
        int timeoutMs = -1;
        if (!clients.empty()) {
            // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and the loop
            // would spin until the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
            timeoutMs = static_cast<int>(std::clamp<long long>(left.count(), 0, 60000));
        }
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[0].revents != 0) {
            return;
        }
        // Nothing is added to or removed from clients between the poll and the end of this loop,
        // which keeps the offset of 2 right. Finished clients wait for the next round to be
        // erased.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (watched[i + 2].revents == 0) {
                continue;
            }
            auto& client = clients[i];
            if (client.replying()) {
                client.writeSome();
            } else if (auto line = client.readLine()) {
                answer(client, *line);
            }
        }
        if (watched[1].revents == 0) {
            continue;
        }
        // Taken again after the wait: the earlier time may be many seconds old, and a client given
        // a deadline from it could expire before sending anything.
        now = std::chrono::steady_clock::now();
        // Bounded, so a stream of new connections cannot hold up the clients already there; the
        // rest wake the next poll.
        for (int taken = 0; taken < iokit::kListenBacklog; ++taken) {
            iokit::UnixSocket accepted(::accept4(controlListener_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!accepted.valid()) {
                break;
            }
            // Only processes of the daemon's own user become clients.
            if (iokit::peerUid(accepted.fd()) != self) {
                continue;
            }
            if (clients.size() >= kMaxControlClients) {
                // New clients are added at the back, so the front one is the oldest.
                clients.erase(clients.begin());
            }
            clients.emplace_back(std::move(accepted), now);
        }
    }
}

}  // namespace emu
