/*
 * Turns one line of text into a checked ControlCommand or a finished error reply. The line is
 * split into at most three words, the first is looked up in a table of verbs, and the verb decides
 * how the others are read. Nothing is carried out here, so a bad line has no effect on the card.
 */
#include "emulator/ControlCommand.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <utility>

namespace emu {
namespace {

std::optional<bool> onOff(const std::string& word) {
    if (word == "on") {
        return true;
    }
    if (word == "off") {
        return false;
    }
    return std::nullopt;
}

// Base 0 lets the prefix choose: "0x10" is 16, "010" is octal 8 and "10" is ten. The whole word
// must be used up, so "12x" is refused after two characters. Empty words and overflow make stoul
// throw, which also ends in nullopt.
std::optional<ULONG> number(const std::string& word) {
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(word, &used, 0);
        if (used != word.size() || value > 0xFFFFFFFFUL) {
            return std::nullopt;
        }
        return static_cast<ULONG>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

using ControlVerb = ControlCommand::Verb;

// Matching is exact and case-sensitive.
constexpr std::array<std::pair<const char*, ControlVerb>, 12> kVerbs{{
    {"status", ControlVerb::Status},
    {"pull", ControlVerb::Pull},
    {"plug", ControlVerb::Plug},
    {"radio", ControlVerb::Radio},
    {"eeprom-error", ControlVerb::EepromError},
    {"5ghz", ControlVerb::FiveGHz},
    {"load", ControlVerb::Load},
    {"journal", ControlVerb::Journal},
    {"clear-journal", ControlVerb::ClearJournal},
    {"fail", ControlVerb::Fail},
    {"short", ControlVerb::Short},
    {"clear-faults", ControlVerb::ClearFaults},
}};

}  // namespace

std::variant<ControlCommand, std::string> parseControlLine(const std::string& line) {
    std::istringstream words(line);
    ControlCommand command;
    std::string first;
    std::string second;
    // Missing words leave their strings empty, which onOff() and number() then refuse; words after
    // the third are ignored.
    words >> command.word >> first >> second;
    const auto* known = std::find_if(kVerbs.begin(), kVerbs.end(),
                                     [&](const auto& verb) { return command.word == verb.first; });
    if (known == kVerbs.end()) {
        return "error: unknown command \"" + command.word +
               "\" (status, pull, plug, radio on|off, eeprom-error on|off, 5ghz on|off, load ENV, journal, "
               "clear-journal, fail OID, short OID BYTES, clear-faults)\n";
    }
    command.verb = known->second;
    switch (command.verb) {
    case ControlVerb::Radio:
    case ControlVerb::EepromError:
    case ControlVerb::FiveGHz: {
        auto on = onOff(first);
        if (!on) {
            return "error: " + command.word + " takes on or off\n";
        }
        command.on = *on;
        break;
    }
    case ControlVerb::Load:
        command.argument = first;
        break;
    case ControlVerb::Fail:
    case ControlVerb::Short: {
        auto oid = number(first);
        auto bytes = number(second);
        // Both verbs share this case, but only short needs the byte count; for fail an unreadable
        // second word counts as 0.
        if (!oid || (command.verb == ControlVerb::Short && !bytes)) {
            return std::string("error: usage: fail OID | short OID BYTES\n");
        }
        command.oid = *oid;
        command.bytes = bytes.value_or(0);
        break;
    }
    default:
        break;
    }
    return command;
}

}  // namespace emu
