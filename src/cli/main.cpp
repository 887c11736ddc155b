// The command line as a program: the terminal's streams, the wall clock and
// real waits, and the card found through the registry folder's sockets.
#include <cstdio>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/CliProgram.h"
#include "platform/iokit/SocketServices.h"

namespace {

// A line typed at the terminal without echo, so the key never shows on screen.
std::optional<std::string> readSecretLine(std::string_view prompt) {
    const bool typed = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    const bool quiet = typed && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (typed) {
        std::cerr << prompt << std::flush;
    }
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (quiet) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << '\n';
    }
    if (!read) {
        return std::nullopt;
    }
    return line;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    iokit::installSocketServiceSource();
    CliIo io{.out = std::cout,
             .err = std::cerr,
             .in = std::cin,
             .outIsTerminal = ::isatty(STDOUT_FILENO) != 0,
             .readSecret = readSecretLine,
             .now = &std::chrono::steady_clock::now,
             .sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }};
    const int code = RunCli(words, io);
    std::cout.flush();
    return code;
}
