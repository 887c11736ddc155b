// qw7100-emuctl: sends one command to a running qw7100-emulatord and prints
// its reply. See the README's "The emulated adapter".
#include <cstdio>
#include <string>
#include <unistd.h>

#include "QwVersion.h"
#include "emulator/ControlCommand.h"
#include "emulator/Daemon.h"
#include "emulator/DaemonProbe.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/UnixSocket.h"

namespace {

constexpr std::size_t kMaxReply = 16 * 1024 * 1024;

void printHelp() {
    std::printf("usage: qw7100-emuctl [--registry DIR] [--instance NAME] COMMAND [ARGS]\n"
                "       qw7100-emuctl [--registry DIR] [--instance NAME] --pid\n"
                "Sends one command to a running qw7100-emulatord and prints its reply.\n"
                "\n"
                "commands: status | pull | plug | radio on|off | eeprom-error on|off | 5ghz on|off |\n"
                "          load ENVIRONMENT | journal | clear-journal | fail OID | short OID BYTES | clear-faults\n"
                "\n"
                "  --registry DIR   the registry folder (default: %s)\n"
                "  --instance NAME  the card's instance name (default: card)\n"
                "  --pid            print the process id of the daemon serving the card, and exit\n"
                "  --help           print this help and exit\n"
                "  --version        print the version and exit\n",
                iokit::defaultRegistryFolder().c_str());
}

// One line saying what was wrong; the exit code of a refused command line.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "qw7100-emuctl: %s (see qw7100-emuctl --help)\n", reason.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = iokit::defaultRegistryFolder();
    std::string instance = "card";
    std::string command;
    bool askPid = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Everything after the command word belongs to the command.
        if (!command.empty()) {
            command += " " + arg;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("qw7100-emuctl %s\n", QW_VERSION);
            return 0;
        }
        if ((arg == "--registry" || arg == "--instance") && i + 1 >= argc) {
            return refuse(arg + " needs a value");
        }
        if (arg == "--registry") {
            folder = argv[++i];
        } else if (arg == "--instance") {
            instance = argv[++i];
        } else if (arg == "--pid") {
            askPid = true;
        } else if (arg.starts_with("-")) {
            return refuse("unknown option " + arg);
        } else {
            command = arg;
        }
    }
    if (askPid) {
        if (!command.empty()) {
            return refuse("--pid takes no command");
        }
        const auto pid = emu::runningDaemonPid(folder, instance);
        if (!pid) {
            std::fprintf(stderr, "qw7100-emuctl: no daemon of this user serves the card '%s' in %s\n",
                         instance.c_str(), folder.c_str());
            return 1;
        }
        std::printf("%d\n", static_cast<int>(*pid));
        return 0;
    }
    if (command.empty()) {
        return refuse("no command given");
    }
    if (command.find('\n') != std::string::npos) {
        return refuse("a command is one line");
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
    std::error_code noFolder;
    const std::string line = emu::commandFromCaller(command, std::filesystem::current_path(noFolder)) + "\n";
    if (iokit::sendAll(socket.fd(), std::as_bytes(std::span(line)), deadline) != iokit::IoResult::Ok) {
        std::fprintf(stderr, "qw7100-emuctl: the daemon did not take the command\n");
        return 1;
    }
    const std::string reply = emu::readControlReply(socket.fd(), deadline, kMaxReply);
    if (reply.empty()) {
        std::fprintf(stderr, "qw7100-emuctl: no answer from the emulated card's control socket within %lld s\n",
                     static_cast<long long>((emu::kControlReplyTimeout + std::chrono::seconds(5)).count()));
        return 1;
    }
    std::fputs(reply.c_str(), stdout);
    return reply.starts_with("ok") ? 0 : 1;
}
