/*
 * Turns the words of a command line into one call of a command function. Program options are
 * handled first, then the longest matching path in a static table picks the command, and the words
 * left over are parsed against that entry's options. The same table feeds the help texts. Help,
 * version and wrong use return before an adapter object is made, except for a wrong number of
 * operands, which is checked just after. While the command runs, alerts raised through the alert
 * seam go to the error stream.
 */
#include "cli/CliProgram.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "adapter/QW7100Access.h"
#include "cli/CliCommands.h"
#include "cli/SecurityChoice.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/seams/Alert.h"
#include "QwVersion.h"

namespace {

// One row of the command table. `options` decides what the parser accepts, while `details` is only
// text for the help; nothing ties the two together, so a new option needs an entry in both.
struct CliCommand {
    // Split at single spaces into words that must match the command line one for one.
    std::string_view path;      // "profiles add"
    std::string_view operands;  // "NETWORK", shown in the usage line
    // Counts positional words only, so it can be 0 while `operands` shows text: in "profiles add"
    // NETWORK is the value of --from-scan, not an operand.
    std::size_t operandCount = 0;
    bool reads = false;  // answers in JSON on request
    // May run over several lines; the program's help shows just the first, the command's own help
    // shows it whole.
    std::string_view summary;
    std::string_view details;  // the options, one per line
    std::vector<CliOption> options;
    // Called without a null check, so a row must set it.
    int (*run)(CliContext&, const Invocation&) = nullptr;
};

std::vector<CliOption> withSecurity(std::vector<CliOption> options) {
    options.insert(options.end(), kSecurityOptions.begin(), kSecurityOptions.end());
    return options;
}

// Printed after a row's own details when the row has an "auth" option, so the rows need not repeat
// it.
constexpr std::string_view kSecurityHelp =
    "  --auth open|shared|wpa-psk   authentication (default: what the network offers)\n"
    "  --encryption none|wep|tkip|aes\n"
    "                               encryption (default: what the network offers)\n"
    "  --key-number N               the WEP key's number, 1 to 4 (default 1)\n"
    "  --transmit-key N             the WEP key to send with, 1 to 4 (default: the key's number)\n"
    "  --key-type hex|ascii         how the WEP key is written (default hex)\n"
    "  --key-file FILE              read the key or passphrase from FILE's first line; the file\n"
    "                               must be yours and readable by you alone (chmod 600)\n"
    "Keys are never taken from the command line: without --key-file the key is read\n"
    "from standard input (asked for, without echo, when typed at a terminal).\n";

// Built on the first call and kept until the program ends, which is why RunCli can hold a pointer
// to a row.
const std::vector<CliCommand>& commands() {
    static const std::vector<CliCommand> table = {
        {"status", "", 0, true, "What the link status page shows: network, type, BSSID, channel, link, signal.", "",
         {}, &RunStatus},
        {"scan", "", 0, true, "The networks of the card's last scan, strongest first, as the survey lists them.",
         "  --rescan                     have the card scan afresh first and wait for it\n", {{"rescan", false}},
         &RunScan},
        {"connect", "NETWORK", 1, false,
         "Join NETWORK (an SSID or a BSSID of the last scan) and wait until joined.\n"
         "Exit 0 when joined, 1 with the reason when the join fails (after 10 seconds).",
         "  --hidden                     NETWORK is the name of a network that hides it\n"
         "  --adhoc --channel N          start a new ad hoc cell named NETWORK on channel N (1 to 14)\n",
         withSecurity({{"hidden", false}, {"adhoc", false}, {"channel", true}}), &RunConnect},
        {"radio", "on|off", 1, false, "Switch the radio on or off, as the advanced page's radio button does.", "", {},
         &RunRadio},
        {"profiles list", "", 0, true, "The stored profiles; the active one is marked.", "", {}, &RunProfilesList},
        {"profiles show", "NAME", 1, true, "One profile's settings. Keys are never shown, only whether they are set.",
         "", {}, &RunProfilesShow},
        {"profiles delete", "NAME", 1, false, "Delete a profile.", "", {}, &RunProfilesDelete},
        {"profiles activate", "NAME", 1, false,
         "Apply a profile, make it the active one and wait until joined (exit as for connect).", "", {},
         &RunProfilesActivate},
        {"profiles add", "--from-scan NETWORK", 0, false,
         "Store a network of the last scan as a new profile, with the values the\n"
         "profile editor gives it; its key is read as connect reads it.",
         "  --from-scan NETWORK          the network (an SSID or a BSSID of the last scan)\n"
         "  --name NAME                  the profile's name (default: the next PROFn)\n",
         withSecurity({{"from-scan", true}, {"name", true}}), &RunProfilesAdd},
        {"advanced show", "", 0, true, "The advanced page's saved settings.", "", {}, &RunAdvancedShow},
        {"advanced set", "OPTIONS", 0, true, "Apply and save advanced settings, as the advanced page's Apply does.",
         "  --mode bg|b|a|abg            802.11b/g mixed, 802.11b only, 802.11a only, 802.11a/b/g mixed\n"
         "  --rate RATE                  auto, or a rate of the mode in Mbps (1, 2, 5.5, 11, 6 ... 54)\n"
         "  --protection auto|on|off     B/G protection\n"
         "  --tx-burst on|off            transmit burst\n"
         "  --adhoc-ofdm on|off          OFDM rates in 802.11g ad hoc networks\n",
         {{"mode", true}, {"rate", true}, {"protection", true}, {"tx-burst", true}, {"adhoc-ofdm", true}},
         &RunAdvancedSet},
    };
    return table;
}

// For scan this gives "usage: tevaro7100-cli scan [--json]"; a row with operands has them between
// the path and the flag.
std::string usageLine(const CliCommand& command) {
    std::string line = "usage: " + std::string(kCliName) + " " + std::string(command.path);
    if (!command.operands.empty()) {
        line.append(" ").append(command.operands);
    }
    if (command.reads) {
        line += " [--json]";
    }
    return line + "\n";
}

void programHelp(std::ostream& out) {
    out << "usage: " << kCliName << " [--registry DIR] COMMAND [OPTIONS] [ARGUMENTS]\n"
        << "       " << kCliName << " --help | --version | COMMAND --help\n\n"
        << "The Tevaro 7100 wireless adapter from a terminal: what the pane does, through the\n"
        << "same code, so the card and the settings files see the same as from the pane.\n"
        << "It finds the card's driver in the registry folder, as the pane does, and may run\n"
        << "while the pane is open.\n\nCommands:\n";
    for (const CliCommand& command : commands()) {
        std::string head = "  " + std::string(command.path);
        if (!command.operands.empty()) {
            head.append(" ").append(command.operands);
        }
        const std::string_view summary = command.summary.substr(0, command.summary.find('\n'));
        // Pads the head to 34 characters: "  status" has 8 and gets 26 spaces. A head of 34 or
        // more, such as the one for "profiles add", gets a single space; the subtraction is
        // unsigned and would wrap for a longer one.
        out << head << std::string(head.size() < 34 ? 34 - head.size() : 1, ' ') << summary << '\n';
    }
    out << "\nOptions:\n"
        << "  --json            answer a reading command (status, scan, profiles list and show,\n"
        << "                    advanced show) with one JSON document on standard output\n"
        << "  --registry DIR    the registry folder the driver is found in (default: "
        << iokit::defaultRegistryFolder().string() << ")\n"
        << "  --help, --version\n\n"
        << "Exit status: 0 done, 1 failed (the reason on standard error), 2 wrong use.\n";
}

void commandHelp(std::ostream& out, const CliCommand& command) {
    out << usageLine(command) << '\n' << command.summary << '\n';
    // The "auth" option serves as the mark of a command that takes the shared security options, so
    // renaming it would drop their help text.
    const bool security = std::ranges::any_of(command.options, [](const CliOption& o) { return o.name == "auth"; });
    if (!command.details.empty() || command.reads || security) {
        out << "\nOptions:\n" << command.details;
        if (command.reads) {
            out << "  --json                       one JSON document on standard output\n";
        }
        if (security) {
            out << kSecurityHelp;
        }
    }
}

// Alerts of the plain code (a store that could not be written) become one line
// on standard error while a command runs.
class AlertsToStream final : public seams::AlertPresenter {
public:
    // Remembers the presenter in place before putting itself there, so the destructor can hand the
    // role back. The stream must outlive the object, as only a reference is kept.
    explicit AlertsToStream(std::ostream& err) : err_(err), previous_(seams::alertPresenter()) {
        seams::setAlertPresenter(this);
    }
    // Runs as RunCli is left, also when an exception passes through it, so no pointer to a dead
    // local stays registered.
    ~AlertsToStream() override { seams::setAlertPresenter(previous_); }
    AlertsToStream(const AlertsToStream&) = delete;
    AlertsToStream& operator=(const AlertsToStream&) = delete;

    void runModal(const seams::AlertText& alert) override {
        err_ << kCliName << ": " << alert.message;
        if (!alert.informative.empty()) {
            err_ << ' ' << alert.informative;
        }
        err_ << '\n';
    }

private:
    std::ostream& err_;
    seams::AlertPresenter* previous_;
};

// The empty command makes the hint point at the program's help rather than at one command's.
int usage(CliIo& io, std::string_view reason) { return UsageFailure(io, {}, reason); }

}  // namespace

int RunCli(std::span<const std::string> words, CliIo& io) {
    // Index of the first word not yet used; after the loop it stands on the command's first word.
    std::size_t at = 0;
    // The program's own options come before the command.
    for (; at < words.size() && words[at].starts_with("-"); ++at) {
        const std::string& word = words[at];
        if (word == "--help" || word == "-h") {
            programHelp(io.out);
            return kExitDone;
        }
        if (word == "--version") {
            io.out << kCliName << ' ' << QW_VERSION << '\n';
            return kExitDone;
        }
        if (word == "--registry" || word.starts_with("--registry=")) {
            std::string folder;
            if (word == "--registry") {
                if (at + 1 >= words.size()) {
                    return usage(io, "--registry needs a folder");
                }
                // The folder is the next word, whatever it looks like; advancing `at` here keeps
                // it from being taken for the command.
                folder = words[++at];
            } else {
                folder = word.substr(std::string_view("--registry=").size());
            }
            // Set at once, before the adapter object is made further down. If the option is
            // repeated, each folder is set in turn.
            iokit::setRegistryFolder(folder);
            continue;
        }
        if (word == "--json") {
            return usage(io, "--json goes after the command");
        }
        return usage(io, "unknown option " + word);
    }
    if (at >= words.size()) {
        return usage(io, "no command given");
    }
    // The longest command whose words come next.
    const CliCommand* command = nullptr;
    // Number of path words matched so far; a later row wins only with more of them, so on a tie
    // the earlier row stays.
    std::size_t length = 0;
    for (const CliCommand& candidate : commands()) {
        std::vector<std::string_view> pathWords;
        for (std::string_view rest = candidate.path; !rest.empty();) {
            const auto space = rest.find(' ');
            pathWords.push_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        // The length test comes first and keeps std::equal from reading past the last word: with
        // only "profiles" typed, a two-word path cannot match.
        const bool matches = at + pathWords.size() <= words.size() &&
                             std::equal(pathWords.begin(), pathWords.end(), words.begin() + static_cast<std::ptrdiff_t>(at));
        if (matches && pathWords.size() > length) {
            command = &candidate;
            length = pathWords.size();
        }
    }
    if (command == nullptr) {
        const std::string& word = words[at];
        if (word == "profiles" || word == "advanced") {
            // `more` means that a second word was typed that is no option. "profiles --help"
            // therefore prints the program's help, while "profiles foo --help" is wrong use and is
            // answered with the valid second words.
            const bool more = at + 1 < words.size() && !words[at + 1].starts_with("-");
            if (!more && std::ranges::find(words, std::string("--help")) != words.end()) {
                programHelp(io.out);
                return kExitDone;
            }
            return usage(io, word == "profiles" ? "profiles takes list, show, delete, activate or add"
                                                : "advanced takes show or set");
        }
        return usage(io, "unknown command '" + word + "'");
    }
    const std::span<const std::string> rest = words.subspan(at + length);
    std::vector<CliOption> known = command->options;
    // Help is accepted by every command, JSON only by rows that read; elsewhere --json is refused
    // as an unknown option.
    known.push_back({"help", false});
    if (command->reads) {
        known.push_back({"json", false});
    }
    auto parsed = ParseInvocation(rest, known);
    if (const auto* reason = std::get_if<std::string>(&parsed)) {
        return UsageFailure(io, command->path, *reason);
    }
    Invocation invocation = std::move(std::get<Invocation>(parsed));
    // Tested before the operands are counted, so "connect --help" works without a NETWORK. Parsing
    // has come first, though, so a bad option beside --help is still refused.
    if (invocation.has("help")) {
        commandHelp(io.out, *command);
        return kExitDone;
    }
    QW7100Access adapter;
    CliContext context{io, adapter, invocation.has("json")};
    // Removed after context.json has been set, so the command function sees nothing but its own
    // options.
    invocation.options.erase("json");
    invocation.options.erase("help");
    if (invocation.operands.size() != command->operandCount) {
        return context.usage(command->path, command->operandCount == 0
                                                ? "it takes no arguments, not " + std::to_string(invocation.operands.size())
                                                : "it takes " + std::string(command->operands) + ", not " +
                                                      std::to_string(invocation.operands.size()) + " arguments");
    }
    AlertsToStream alerts(io.err);
    return command->run(context, invocation);
}
