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

using Verb = ControlCommand::Verb;

constexpr std::array<std::pair<const char*, Verb>, 12> kVerbs{{
    {"status", Verb::Status},
    {"pull", Verb::Pull},
    {"plug", Verb::Plug},
    {"radio", Verb::Radio},
    {"eeprom-error", Verb::EepromError},
    {"5ghz", Verb::FiveGHz},
    {"load", Verb::Load},
    {"journal", Verb::Journal},
    {"clear-journal", Verb::ClearJournal},
    {"fail", Verb::Fail},
    {"short", Verb::Short},
    {"clear-faults", Verb::ClearFaults},
}};

}  // namespace

std::variant<ControlCommand, std::string> parseControlLine(const std::string& line) {
    std::istringstream words(line);
    ControlCommand command;
    std::string first;
    std::string second;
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
    case Verb::Radio:
    case Verb::EepromError:
    case Verb::FiveGHz: {
        auto on = onOff(first);
        if (!on) {
            return "error: " + command.word + " takes on or off\n";
        }
        command.on = *on;
        break;
    }
    case Verb::Load:
        command.argument = first;
        break;
    case Verb::Fail:
    case Verb::Short: {
        auto oid = number(first);
        auto bytes = number(second);
        if (!oid || (command.verb == Verb::Short && !bytes)) {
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
