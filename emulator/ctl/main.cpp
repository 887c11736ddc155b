// qw7100-emuctl: sends one command to a running qw7100-emulatord and prints
// its reply. See the README's "The emulated adapter".
#include <cstdio>
#include <string>
#include <unistd.h>

#include "emulator/Daemon.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/UnixSocket.h"

namespace {

constexpr std::size_t kMaxReply = 16 * 1024 * 1024;

int usage() {
    std::fprintf(stderr,
                 "usage: qw7100-emuctl [--registry DIR] [--instance NAME] COMMAND [ARGS]\n"
                 "commands: status | pull | plug | radio on|off | eeprom-error on|off | 5ghz on|off |\n"
                 "          load ENVIRONMENT | journal | clear-journal | fail OID | short OID BYTES | clear-faults\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = iokit::defaultRegistryFolder();
    std::string instance = "card";
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (command.empty() && arg == "--registry" && i + 1 < argc) {
            folder = argv[++i];
        } else if (command.empty() && arg == "--instance" && i + 1 < argc) {
            instance = argv[++i];
        } else {
            command += (command.empty() ? "" : " ") + arg;
        }
    }
    if (command.empty() || command.find('\n') != std::string::npos) {
        return usage();
    }
    const uid_t self = ::geteuid();
    const auto socketPath = emu::controlSocketPath(folder, instance);
    if (iokit::checkPrivateFolder(folder, self) != iokit::PathCheck::Ok ||
        iokit::checkServiceSocket(socketPath, self) != iokit::PathCheck::Ok) {
        std::fprintf(stderr, "qw7100-emuctl: no daemon of this user at %s\n", socketPath.c_str());
        return 1;
    }
    auto socket = iokit::connectUnix(socketPath);
    if (!socket.valid() || iokit::peerUid(socket.fd()) != self) {
        std::fprintf(stderr, "qw7100-emuctl: cannot reach %s\n", socketPath.c_str());
        return 1;
    }
    // Long enough for the longest reply, a full journal.
    const auto deadline = std::chrono::steady_clock::now() + emu::kControlReplyTimeout + std::chrono::seconds(5);
    const std::string line = command + "\n";
    if (iokit::sendAll(socket.fd(), std::as_bytes(std::span(line)), deadline) != iokit::IoResult::Ok) {
        std::fprintf(stderr, "qw7100-emuctl: the daemon did not take the command\n");
        return 1;
    }
    const std::string reply = emu::readControlReply(socket.fd(), deadline, kMaxReply);
    std::fputs(reply.c_str(), stdout);
    return reply.starts_with("ok") ? 0 : 1;
}
