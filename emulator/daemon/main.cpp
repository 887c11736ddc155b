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

#include "emulator/Daemon.h"
#include "emulator/DriverInfoFile.h"
#include "platform/iokit/RegistryFolder.h"

namespace {

int stopPipe[2] = {-1, -1};

void requestStop(int /*signal*/) {
    const char stop = 1;
    [[maybe_unused]] const auto ignored = ::write(stopPipe[1], &stop, 1);
}

std::optional<std::uint64_t> parseSeed(const char* text) {
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || stop != end || stop == text) {
        return std::nullopt;
    }
    return value;
}

int usage() {
    std::fprintf(stderr,
                 "usage: qw7100-emulatord [--registry DIR] [--root DIR] [--instance NAME] [--seed N] ENVIRONMENT\n"
                 "  ENVIRONMENT  a JSON file, or the name of a shipped one (demo, crowded, empty)\n"
                 "  --registry   the registry folder (default: %s)\n"
                 "  --root       where the driver's Info.plist is installed (default: REGISTRY/root)\n",
                 iokit::defaultRegistryFolder().c_str());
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
        const bool hasValue = i + 1 < argc;
        if (arg == "--registry" && hasValue) {
            options.registryFolder = argv[++i];
        } else if (arg == "--root" && hasValue) {
            root = argv[++i];
        } else if (arg == "--instance" && hasValue) {
            options.instance = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            auto seed = parseSeed(argv[++i]);
            if (!seed) {
                return usage();
            }
            options.seed = *seed;
        } else if (!arg.starts_with("-") && environment.empty()) {
            environment = arg;
        } else {
            return usage();
        }
    }
    if (environment.empty()) {
        return usage();
    }
    options.environment = emu::resolveEnvironment(environment);
    if (root.empty()) {
        root = options.registryFolder / "root";
    }

    if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
        std::perror("qw7100-emulatord: pipe");
        return 1;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    std::signal(SIGPIPE, SIG_IGN);
    try {
        emu::Daemon daemon(options);
        if (!emu::installDriverInfo(root)) {
            std::fprintf(stderr, "qw7100-emulatord: cannot write %s\n", emu::driverInfoPath(root).c_str());
        }
        std::printf("ready %s\ncontrol %s\ndriver-info %s\n", daemon.cardSocket().c_str(),
                    daemon.controlSocket().c_str(), emu::driverInfoPath(root).c_str());
        std::fflush(stdout);
        daemon.run(stopPipe[0]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qw7100-emulatord: %s\n", error.what());
        return 1;
    }
    return 0;
}
