/*
 * Runs a command line against string streams and a hand-moved clock, and turns a card's journal
 * into text lines that tests can compare. The callbacks handed to RunCli work on the runner's own
 * clock and list of waits, so both carry over from one run to the next. The journal helpers share
 * one predicate for a set of a given OID and one formatter, so a whole journal and a single join
 * read alike. CliCard resets the process-wide state both when it is built and when it is
 * destroyed.
 */
#include "CliRunner.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "cli/CliProgram.h"
#include "joining/TaskQueue.h"
#include "state/SharedState.h"

namespace clitest {

CliResult CliRunner::run(const std::vector<std::string>& words, const std::string& input) {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(input);
    CliIo io{.out = out,
             .err = err,
             .in = in,
             .outIsTerminal = false,
             .readSecret = {},
             .now = [this] { return now; },
             .sleep =
                 [this](std::chrono::milliseconds duration) {
                     waits.push_back(duration);
                     now += duration;
                 }};
    CliResult result;
    result.code = RunCli(words, io);
    result.out = out.str();
    result.err = err.str();
    return result;
}

emu::Environment demoEnvironment() { return emu::loadEnvironment(emu::environmentsDir() / "demo.json"); }

CliCard::CliCard() : card(demoEnvironment()) {
    ResetSharedStateForTests();
    card.plugIn();
}

CliCard::~CliCard() {
    TaskQueue fresh;
    ResetSharedStateForTests();
}

namespace {

std::string describe(const emu::JournalEntry& entry) {
    std::string text = emu::oidName(entry.oid()) + (entry.isSet ? " set " : " query ") +
                       std::to_string(entry.capacity) + " " + std::to_string(entry.inputLength) + " ";
    for (const std::byte b : entry.input) {
        // Room for two digits and the terminating zero: byte 0x0A becomes "0A".
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(b));
        text += hex;
    }
    return text;
}

bool isSetOf(const emu::JournalEntry& entry, ULONG oid) { return entry.isSet && entry.oid() == oid; }

}  // namespace

std::vector<std::string> described(const std::vector<emu::JournalEntry>& journal) {
    std::vector<std::string> out;
    std::ranges::transform(journal, std::back_inserter(out), describe);
    return out;
}

std::vector<std::string> joinRequests(const std::vector<emu::JournalEntry>& journal) {
    const auto first =
        std::ranges::find_if(journal, [](const auto& e) { return isSetOf(e, OID_802_11_DISASSOCIATE); });
    // The search starts at the disassociation, so an earlier SSID set is passed over. With no
    // disassociation, first is already the end and the result is empty.
    const auto last = std::find_if(first, journal.end(), [](const auto& e) {
        return isSetOf(e, OID_802_11_BSSID) || isSetOf(e, OID_802_11_SSID);
    });
    if (last == journal.end()) {
        return {};
    }
    // The range is half open, so last + 1 keeps the request that names the target.
    return described(std::vector<emu::JournalEntry>(first, last + 1));
}

bool anySet(const std::vector<emu::JournalEntry>& journal, ULONG oid) {
    return std::ranges::any_of(journal, [oid](const auto& e) { return isSetOf(e, oid); });
}

}  // namespace clitest
