#pragma once
// What every command is run with: the streams and clock of the caller, the one
// access object to the card, and whether the answer is wanted as JSON.
#include <string>
#include <string_view>

#include "cli/CliIo.h"

class QW7100Access;

inline constexpr std::string_view kCliName = "tevaro7100-cli";

enum CliExit : int { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

struct CliContext {
    CliIo& io;
    QW7100Access& adapter;
    bool json = false;

    // "tevaro7100-cli: <reason>" on standard error; the failure's exit code.
    int fail(std::string_view reason) const;
    // The same for words that are no valid use of `command`, with where to look.
    int usage(std::string_view command, std::string_view reason) const;
};

// The wrong-use line of `command` (empty: the program) on `io.err`; exit code 2.
int UsageFailure(CliIo& io, std::string_view command, std::string_view reason);
