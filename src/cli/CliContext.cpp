/*
 * Writes a command's failures as one line on the error stream and gives back the matching exit
 * code, so a command can return the result directly.
 */
#include "cli/CliContext.h"

#include <ostream>

int CliContext::fail(std::string_view reason) const {
    io.err << kCliName << ": " << reason << '\n';
    return kExitFailed;
}

int CliContext::usage(std::string_view command, std::string_view reason) const {
    return UsageFailure(io, command, reason);
}

int UsageFailure(CliIo& io, std::string_view command, std::string_view reason) {
    // An empty command adds no second space: (see 'tevaro7100-cli --help').
    io.err << kCliName << ": " << reason << " (see '" << kCliName << (command.empty() ? "" : " ") << command
           << " --help')\n";
    return kExitUsage;
}
