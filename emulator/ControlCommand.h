#pragma once
// One line of the daemon's control protocol, read into a command, or the
// error reply that the line earns.
#include <cstdint>
#include <string>
#include <variant>

#include "records/NdisTypes.h"

namespace emu {

struct ControlCommand {
    enum class Verb { Status, Pull, Plug, Radio, EepromError, FiveGHz, Load, Journal, ClearJournal, Fail, Short, ClearFaults };
    Verb verb = Verb::Status;
    std::string word;       // the verb as written ("radio")
    bool on = false;        // Radio, EepromError, FiveGHz
    std::string argument;   // Load: the environment
    ULONG oid = 0;          // Fail, Short
    ULONG bytes = 0;        // Short
};

// The command, or the whole reply line for a line that is not one ("error: ...\n").
std::variant<ControlCommand, std::string> parseControlLine(const std::string& line);

}  // namespace emu
