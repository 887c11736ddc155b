// qw7100-emulatord: the emulated card as its own process, for trying the
// utility by hand. See the README's "The emulated adapter".
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

#include "QwVersion.h"
#include "emulator/Daemon.h"
#include "emulator/DaemonProbe.h"
#include "emulator/DriverInfoFile.h"
#include "platform/iokit/RegistryFolder.h"

namespace {

// The self-pipe that turns a signal into a readable descriptor: requestStop writes to [1], and
// main hands [0] to the daemon's run. It is global because a signal handler receives no context of
// its own. Both ends stay -1 until main has made the pipe, which is why the handlers are installed
// only after that.
int stopPipe[2] = {-1, -1};

// Runs in signal context, so it does nothing but write(), which is async-signal-safe; printing,
// locking or allocating here could deadlock. The result is dropped because the handler could do
// nothing about a failure.
void requestStop(int /*signal*/) {
    const char stop = 1;
    [[maybe_unused]] const auto ignored = ::write(stopPipe[1], &stop, 1);
}

// Accepts plain decimal digits only, and the whole text must be used up: "42" gives 42, while
// "42x" stops at the x and "-1", "+1" and " 1" fail at their first character. 18446744073709551616
// is one past the largest value and is refused as out of range, not wrapped.
std::optional<std::uint64_t> parseSeed(const char* text) {
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || stop != end || stop == text) {
        return std::nullopt;
    }
    return value;
}

void printHelp() {
    std::printf("usage: qw7100-emulatord [--registry DIR] [--root DIR] [--instance NAME] [--seed N] ENVIRONMENT\n"
                "The emulated Tevaro 7100 card and its driver, offered as a socket in the registry folder\n"
                "until Ctrl-C or SIGTERM.\n"
                "\n"
                "  ENVIRONMENT      a JSON file, or the name of a shipped one (demo, crowded, city, empty)\n"
                "  --registry DIR   the registry folder (default: %s)\n"
                "  --root DIR       where the driver's Info.plist is installed (default: REGISTRY/root)\n"
                "  --instance NAME  the card's instance name, for more than one card (default: card)\n"
                "  --seed N         the seed of the signal jitter after each scan (default: 1)\n"
                "  --help           print this help and exit\n"
                "  --version        print the version and exit\n"
                "\n"
                "Steer a running daemon with qw7100-emuctl.\n",
                iokit::defaultRegistryFolder().c_str());
}

// One line saying what was wrong; the exit code of a refused command line.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "qw7100-emulatord: %s (see qw7100-emulatord --help)\n", reason.c_str());
    // 2 marks a bad command line; failures after parsing return 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    emu::DaemonOptions options;
    options.registryFolder = iokit::defaultRegistryFolder();
    std::filesystem::path root;
    std::string environment;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--registry" || arg == "--root" || arg == "--instance" || arg == "--seed";
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::printf("qw7100-emulatord %s\n", QW_VERSION);
            return 0;
        }
        // Checked once ahead of the branches, so each of them may step to argv[++i] without a
        // bounds test. The value is taken as it stands, even if it starts with a dash.
        if (takesValue && i + 1 >= argc) {
            return refuse(arg + " needs a value");
        }
        if (arg == "--registry") {
            options.registryFolder = argv[++i];
        } else if (arg == "--root") {
            root = argv[++i];
        } else if (arg == "--instance") {
            options.instance = argv[++i];
        } else if (arg == "--seed") {
            auto seed = parseSeed(argv[++i]);
            if (!seed) {
                // parseSeed's argument already advanced i, so argv[i] is the rejected value, not
                // the option.
                return refuse(std::string("--seed wants a whole number from 0 to 2^64-1, not '") + argv[i] + "'");
            }
            options.seed = *seed;
        } else if (arg.starts_with("-")) {
            return refuse("unknown option " + arg);
        } else if (!environment.empty()) {
            return refuse("one environment only, not also " + arg);
        } else {
            environment = arg;
        }
    }
    if (environment.empty()) {
        return refuse("no environment given");
    }
    // Waits until all arguments are read, since --registry and --instance together pick the card
    // and may come in any order.
    if (const auto holder = emu::runningDaemonPid(options.registryFolder, options.instance)) {
        std::fprintf(stderr,
                     "qw7100-emulatord: process %d already serves the card '%s' in %s; stop it with 'kill %d'"
                     " (or give this one another --registry or --instance)\n",
                     static_cast<int>(*holder), options.instance.c_str(), options.registryFolder.c_str(),
                     static_cast<int>(*holder));
        return 1;
    }
    options.environment = emu::resolveEnvironment(environment);
    // Resolved after the loop so that a later --registry still counts: with "--registry /tmp/r"
    // and no --root this becomes /tmp/r/root.
    if (root.empty()) {
        root = options.registryFolder / "root";
    }

    if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
        std::perror("qw7100-emulatord: pipe");
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // With SIGPIPE ignored, writing to a client that has hung up fails with EPIPE instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        emu::Daemon daemon(options);
        // A failure here is only reported; the card is served all the same.
        if (!emu::installDriverInfo(root)) {
            std::fprintf(stderr, "qw7100-emulatord: cannot write %s\n", emu::driverInfoPath(root).c_str());
        }
        std::printf("ready %s\ncontrol %s\ndriver-info %s\nenvironment %s\n", daemon.cardSocket().c_str(),
                    daemon.controlSocket().c_str(), emu::driverInfoPath(root).c_str(),
                    options.environment.c_str());
        // Stdout is fully buffered when it is a pipe or file, so without the flush a waiting
        // script might not see the "ready" lines while the daemon runs.
        std::fflush(stdout);
        daemon.run(stopPipe[0]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qw7100-emulatord: %s\n", error.what());
        return 1;
    }
    return 0;
}
