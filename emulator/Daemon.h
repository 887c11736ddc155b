#pragma once
// The emulated card as its own process: the card is offered as a socket in the
// registry folder, and a control socket beside it takes one-line commands
// (pull the card, put it back, switch the radio, load an environment, print
// the journal).
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/ControlClient.h"
#include "emulator/EmulatedCard.h"
#include "platform/iokit/SocketHost.h"

namespace emu {

struct DaemonOptions {
    std::filesystem::path environment;
    std::filesystem::path registryFolder;  // the socket folder
    std::string instance = "card";
    std::uint64_t seed = 1;
};

struct ControlReply {
    std::string text;
    bool whole = false;  // the daemon closed the connection after it
};

// Everything a control client receives until the daemon closes the
// connection, the deadline passes or `limit` bytes have come.
ControlReply readControlReply(int fd, iokit::Deadline deadline, std::size_t limit);

std::filesystem::path controlSocketPath(const std::filesystem::path& registryFolder, const std::string& instance);

class Daemon final {
public:
    explicit Daemon(const DaemonOptions& options);  // throws EnvironmentError or std::runtime_error
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // One control command line; the reply starts with "ok" or "error:".
    std::string control(const std::string& line);
    // Serves control connections, side by side, until `stopFd` becomes readable.
    void run(int stopFd);

    const std::filesystem::path& cardSocket() const { return cardSocket_; }
    const std::filesystem::path& controlSocket() const { return controlSocket_; }
    EmulatedCard& card() { return card_; }

private:
    void plug(bool in);
    std::string status() const;

    EmulatedCard card_;
    std::filesystem::path cardSocket_;
    std::filesystem::path controlSocket_;
    std::unique_ptr<iokit::SocketServiceHost> host_;
    iokit::UnixSocket controlListener_;
};

}  // namespace emu
