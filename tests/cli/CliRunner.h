#pragma once
// The command line run in-process, as main() runs it but with string streams,
// a clock that moves only when the command waits, and every wait recorded.
#include <chrono>
#include <string>
#include <vector>

#include "emulator/EmulatedCard.h"
#include "emulator/Journal.h"
#include "platform/seams/Sleeper.h"

namespace clitest {

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

class CliRunner final {
public:
    CliResult run(const std::vector<std::string>& words, const std::string& input = {});

    std::chrono::steady_clock::time_point now{};
    std::vector<std::chrono::milliseconds> waits;
};

// The scan waits of the plain code (a rescan, the radio switch), recorded and
// never slept, for runs without the pane's scripted responder.
class RecordingSleeper final : public seams::Sleeper {
public:
    RecordingSleeper() : previous_(seams::sleeper()) { seams::setSleeper(this); }
    ~RecordingSleeper() override { seams::setSleeper(previous_); }
    RecordingSleeper(const RecordingSleeper&) = delete;
    RecordingSleeper& operator=(const RecordingSleeper&) = delete;
    void sleepFor(std::chrono::milliseconds duration) override { waits.push_back(duration); }
    std::vector<std::chrono::milliseconds> waits;

private:
    seams::Sleeper* previous_;
};

// The in-process card of demo.json with the process-wide state fresh, for a
// command line that runs without a pane.
class CliCard final {
public:
    CliCard();
    ~CliCard();
    CliCard(const CliCard&) = delete;
    CliCard& operator=(const CliCard&) = delete;

    RecordingSleeper sleeper;
    emu::EmulatedCard card;
};

emu::Environment demoEnvironment();

// The requests of one join: from the disassociation to the set of the BSSID or
// SSID that names the target, each as "OID set capacity length input-bytes".
std::vector<std::string> joinRequests(const std::vector<emu::JournalEntry>& journal);
// Every request of the journal in the same form.
std::vector<std::string> described(const std::vector<emu::JournalEntry>& journal);
bool anySet(const std::vector<emu::JournalEntry>& journal, ULONG oid);

}  // namespace clitest
