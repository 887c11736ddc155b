#pragma once
// What the command line reads from and writes to, handed in by whoever runs it:
// the real terminal in main(), string streams and a stepped clock in tests. No
// command reaches for std::cout, the wall clock or a real sleep on its own.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

struct CliIo {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    // Bold column titles only when a person reads the output.
    bool outIsTerminal = false;
    // One line of secret text (a key or a passphrase), asked for with `prompt`
    // when a person is at the keyboard. Empty: read one line from `in`.
    std::function<std::optional<std::string>(std::string_view prompt)> readSecret;
    Clock now = &std::chrono::steady_clock::now;
    // The wait between two looks at the link while a join is pending.
    std::function<void(std::chrono::milliseconds)> sleep;
};
