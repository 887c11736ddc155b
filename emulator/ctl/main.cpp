// qw7100-emuctl: sends one command to a running qw7100-emulatord and prints
// its reply. See the README's "The emulated adapter".
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "QwVersion.h"
#include "emulator/Daemon.h"
#include "emulator/DaemonProbe.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/UnixSocket.h"

namespace {

// Also the mark by which main tells a reply cut off at this limit from one that stopped coming.
constexpr std::size_t kMaxReply = 16 * 1024 * 1024;
// Long enough for the longest reply, a full journal.
constexpr std::chrono::seconds kDefaultWait = emu::kControlReplyTimeout + std::chrono::seconds(5);

// A relative path names a file of the caller's folder, not of the daemon's:
// it is sent whole. A bare name that is no file here is a shipped environment.
std::string environmentArgument(const std::string& given) {
    const std::filesystem::path path(given);
    std::error_code error;
    // From /srv/x, "../a.json" is sent as "/srv/a.json"; the dots are folded as text, without
    // following symbolic links. "demo" stays as it is unless the folder holds a file of that name.
    // The error codes keep a failed lookup from throwing, and the text is then sent as given.
    if (path.is_relative() && (given.find('/') != std::string::npos || std::filesystem::exists(path, error))) {
        const auto whole = std::filesystem::absolute(path, error);
        if (!error) {
            return whole.lexically_normal().string();
        }
    }
    return given;
}

// The whole text must be used up, so "5s" is refused along with "", "0", "3601" and numbers too
// large for an int.
std::optional<int> parseSeconds(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 3600) {
        return std::nullopt;
    }
    return value;
}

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
                "  --wait SECONDS   how long to wait for the daemon's answer (default: %d)\n"
                "  --pid            print the process id of the daemon serving the card, and exit\n"
                "  --help           print this help and exit\n"
                "  --version        print the version and exit\n",
                iokit::defaultRegistryFolder().c_str(), static_cast<int>(kDefaultWait.count()));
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
    std::chrono::seconds wait = kDefaultWait;
    bool askPid = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Everything after the command word belongs to the command.
        if (!command.empty()) {
            // command equals "load" only while its first argument is read, so just that word is
            // treated as a path; later words are joined on unchanged. Options placed here are sent
            // as well: "status --wait 5" goes to the daemon as it stands.
            command += " " + (command == "load" ? environmentArgument(arg) : arg);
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
        // Checked before any branch steps to the next argument, since past the last one argv holds
        // a null pointer.
        if ((arg == "--registry" || arg == "--instance" || arg == "--wait") && i + 1 >= argc) {
            return refuse(arg + " needs a value");
        }
        if (arg == "--registry") {
            folder = argv[++i];
        } else if (arg == "--instance") {
            instance = argv[++i];
        } else if (arg == "--wait") {
            const auto seconds = parseSeconds(argv[++i]);
            if (!seconds) {
                return refuse(std::string("--wait wants a whole number of seconds from 1 to 3600, not '") + argv[i] +
                              "'");
            }
            wait = std::chrono::seconds(*seconds);
        } else if (arg == "--pid") {
            askPid = true;
        } else if (arg.starts_with("-")) {
            return refuse("unknown option " + arg);
        } else {
            command = arg;
        }
    }
    // Answered before the control socket is looked at, so --pid sends nothing and --wait has no
    // effect on it.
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
    // The newline added below ends the command; one inside it would make the daemon receive a
    // second line.
    if (command.find('\n') != std::string::npos) {
        return refuse("a command is one line");
    }
    const uid_t self = ::geteuid();
    const auto socketPath = emu::controlSocketPath(folder, instance);
    // Both the folder and the socket must pass for the effective user before a connection is
    // tried. A missing daemon usually ends here, with a message naming the socket's path.
    if (iokit::checkPrivateFolder(folder, self) != iokit::PathCheck::Ok ||
        iokit::checkServiceSocket(socketPath, self) != iokit::PathCheck::Ok) {
        std::fprintf(stderr, "qw7100-emuctl: no daemon of this user at %s\n", socketPath.c_str());
        return 1;
    }
    // A daemon busy with other clients is waited for, to the same deadline.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto noAnswer = [&] {
        std::fprintf(stderr, "qw7100-emuctl: no answer from the emulated card's control socket within %d s\n",
                     static_cast<int>(wait.count()));
        return 1;
    };
    auto socket = iokit::connectUnix(socketPath, deadline);
    if (!socket.valid()) {
        // Tells a daemon that is there but did not accept in time from a socket that nobody
        // serves; the exit code is 1 for both, only the message differs.
        if (iokit::someoneListens(socketPath)) {
            return noAnswer();
        }
        std::fprintf(stderr, "qw7100-emuctl: cannot reach %s\n", socketPath.c_str());
        return 1;
    }
    // The checks above looked at paths; this one asks who is at the other end of the connection,
    // and it comes before the command is sent.
    if (iokit::peerUid(socket.fd()) != self) {
        std::fprintf(stderr, "qw7100-emuctl: cannot reach %s\n", socketPath.c_str());
        return 1;
    }
    const std::string line = command + "\n";
    // Connecting, sending and reading share one fixed deadline: with --wait 10, four seconds spent
    // connecting leave six for the rest.
    if (iokit::sendAll(socket.fd(), std::as_bytes(std::span(line)), deadline) != iokit::IoResult::Ok) {
        std::fprintf(stderr, "qw7100-emuctl: the daemon did not take the command\n");
        return 1;
    }
    const auto reply = emu::readControlReply(socket.fd(), deadline, kMaxReply);
    // Whatever arrived is printed, even when the reply is incomplete.
    std::fputs(reply.text.c_str(), stdout);
    // A reply that filled kMaxReply is not reported as unanswered; its first word decides the exit
    // code as usual. Flushing first puts the partial reply ahead of the message on stderr when
    // both go to the same place.
    if (!reply.whole && reply.text.size() < kMaxReply) {
        std::fflush(stdout);
        return noAnswer();
    }
    // Scripts can rely on three codes: 0 for a reply that starts with "ok", 1 for any other reply
    // or an unreachable daemon, 2 for a command line refused before anything was sent.
    return reply.text.starts_with("ok") ? 0 : 1;
}
