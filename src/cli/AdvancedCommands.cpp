// advanced: the advanced page's settings, shown from its file and applied by
// its Apply, with the same rules, requests and file.
#include <algorithm>
#include <array>
#include <ostream>

#include "cli/CardSession.h"
#include "cli/CliCommands.h"
#include "cli/JsonWriter.h"
#include "cli/TextTable.h"
#include "pages/advanced/AdvancedApply.h"
#include "pages/advanced/AdvancedSettingsFile.h"
#include "platform/prefs/Paths.h"

namespace {

// The page's lists, in their order (a mode's index is its PHY mode value).
constexpr std::array<std::string_view, 4> kModeWords = {"bg", "b", "a", "abg"};
constexpr std::array<std::string_view, 4> kModeTitles = {"802.11b/g mixed", "802.11b only", "802.11a only",
                                                         "802.11a/b/g mixed"};
// Indexed by nBGProtection, so the order must match the words that RunAdvancedSet accepts for
// --protection: 0 auto, 1 on, 2 off.
constexpr std::array<std::string_view, 3> kProtectionTitles = {"Auto", "On", "Off"};

// The index may come from a saved record, so a value outside the list shows as "?" instead of
// reading past the array. With four titles, -1 and 4 both give "?".
template <std::size_t N>
std::string_view titleAt(const std::array<std::string_view, N>& titles, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? titles[static_cast<std::size_t>(index)]
                                                             : std::string_view("?");
}

// A rate is stored as an index into the list of its own mode, so it can't be named without
// nWirelessMode. An index the list lacks shows as "?".
std::string rateTitle(const AdvancedSettings& s) {
    const auto titles = TxRateTitles(s.nWirelessMode);
    return s.nTxRate >= 0 && static_cast<std::size_t>(s.nTxRate) < titles.size()
               ? std::string(titles[static_cast<std::size_t>(s.nTxRate)])
               : std::string("?");
}

// "auto", "1", "5.5", "54" or the title itself ("54 Mbps") in the mode's list.
std::optional<int> rateIndex(int mode, std::string_view word) {
    // The index returned has a meaning in this mode's list alone. Matching is exact, and a word
    // that fits no title gives no value, which the caller turns into a usage message.
    const auto titles = TxRateTitles(mode);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        std::string_view title = titles[i];
        std::string_view bare = title;
        if (bare.ends_with(" Mbps")) {
            bare.remove_suffix(5);
        }
        // The first entry also answers to "auto", however its title is written, which keeps it in
        // step with the word rateWords offers.
        if (word == title || word == bare || (i == 0 && word == "auto")) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Builds the list of accepted words for the usage message, cutting titles down the same way as
// rateIndex so that each word offered is also accepted.
std::string rateWords(int mode) {
    std::string words = "auto";
    const auto titles = TxRateTitles(mode);
    // Starts at 1 because entry 0 is already named as "auto". For titles Auto, "1 Mbps" and "2
    // Mbps" the result is "auto, 1 or 2": the last entry gets " or ", the ones before it a comma.
    for (std::size_t i = 1; i < titles.size(); ++i) {
        std::string_view bare = titles[i];
        if (bare.ends_with(" Mbps")) {
            bare.remove_suffix(5);
        }
        words += (i + 1 == titles.size() ? " or " : ", ") + std::string(bare);
    }
    return words;
}

// No value means the word was neither "on" nor "off", which is different from NO, a valid "off".
std::optional<BOOL> onOff(std::string_view word) {
    if (word == "on") {
        return YES;
    }
    if (word == "off") {
        return NO;
    }
    return std::nullopt;
}

// Load comes first, as HasRecord and ReadRecord are asked about what it read. Without a record the
// defaults of AdvancedSettings stand in, so both commands have settings to work with.
AdvancedSettings savedSettings(AdvancedSettingsFile& file) {
    file.Load();
    return file.HasRecord() ? file.ReadRecord() : AdvancedSettings{};
}

// Shared by both commands, so a set reports its result in the same form as a show.
int show(CliContext& context, const AdvancedSettings& s) {
    if (context.json) {
        JsonWriter json;
        // "mode" holds the short word that --mode takes, "wirelessMode" the title for people. An
        // index out of range gives "?" in both.
        json.beginObject()
            .key("mode")
            .string(titleAt(kModeWords, s.nWirelessMode))
            .key("wirelessMode")
            .string(titleAt(kModeTitles, s.nWirelessMode))
            .key("txRate")
            .string(rateTitle(s))
            .key("bgProtection")
            .string(titleAt(kProtectionTitles, s.nBGProtection))
            .key("txBurst")
            .boolean(s.bTXBurst != NO)
            .key("adhocOfdm")
            .boolean(s.bAdhocOfdm != NO)
            .endObject();
        context.io.out << json.text();
        return kExitDone;
    }
    context.io.out << LabelledLines({
        {"Wireless mode", std::string(titleAt(kModeTitles, s.nWirelessMode))},
        {"Transmit rate", rateTitle(s)},
        {"B/G protection", std::string(titleAt(kProtectionTitles, s.nBGProtection))},
        {"Transmit burst", s.bTXBurst != NO ? "on" : "off"},
        {"OFDM rates in 802.11g ad hoc networks", s.bAdhocOfdm != NO ? "on" : "off"},
    });
    return kExitDone;
}

}  // namespace

// Reads the settings file and never asks the card, so it works without one.
int RunAdvancedShow(CliContext& context, const Invocation&) {
    AdvancedSettingsFile file(prefs::ExpandTilde(kAdvancedSettingsFile));
    return show(context, savedSettings(file));
}

// The options change a copy of the saved settings, and what isn't named keeps its saved value. A
// wrong word returns before the card or the file is touched, so a command is never applied in part
// because of a bad option.
int RunAdvancedSet(CliContext& context, const Invocation& invocation) {
    AdvancedSettingsFile file(prefs::ExpandTilde(kAdvancedSettingsFile));
    AdvancedSettings s = savedSettings(file);
    if (invocation.options.empty()) {
        return context.usage("advanced set", "say what to change: --mode, --rate, --protection, --tx-burst or --adhoc-ofdm");
    }
    if (const auto mode = invocation.value("mode")) {
        const auto found = std::ranges::find(kModeWords, *mode);
        if (found == kModeWords.end()) {
            return context.usage("advanced set", "--mode is bg, b, a or abg, not '" + *mode + "'");
        }
        // The position in the list is the stored value: "abg" is found at 3, so nWirelessMode
        // becomes 3.
        s.nWirelessMode = static_cast<int>(found - kModeWords.begin());
        // As the page's mode list does: a rate the new mode lacks becomes Auto.
        if (s.nTxRate > LastTxRateIndex(s.nWirelessMode)) {
            s.nTxRate = 0;
        }
    }
    // Handled after --mode on purpose: the word is looked up in the list of the mode just chosen.
    // Read earlier, it would yield an index into the old mode's list. A rate given here also
    // replaces the Auto set by the fallback above.
    if (const auto rate = invocation.value("rate")) {
        const auto index = rateIndex(s.nWirelessMode, *rate);
        if (!index) {
            return context.usage("advanced set", "--rate for " + std::string(titleAt(kModeTitles, s.nWirelessMode)) +
                                                     " is " + rateWords(s.nWirelessMode) + ", not '" + *rate + "'");
        }
        s.nTxRate = *index;
    }
    if (const auto protection = invocation.value("protection")) {
        constexpr std::array<std::string_view, 3> words = {"auto", "on", "off"};
        const auto found = std::ranges::find(words, *protection);
        if (found == words.end()) {
            return context.usage("advanced set", "--protection is auto, on or off, not '" + *protection + "'");
        }
        s.nBGProtection = static_cast<int>(found - words.begin());
    }
    // Both switches take the same words, so each option is paired with a pointer to the member it
    // sets. Another on/off setting needs just one more pair.
    for (const auto& [option, field] : {std::pair{"tx-burst", &AdvancedSettings::bTXBurst},
                                        std::pair{"adhoc-ofdm", &AdvancedSettings::bAdhocOfdm}}) {
        if (const auto word = invocation.value(option)) {
            const auto value = onOff(*word);
            if (!value) {
                return context.usage("advanced set", "--" + std::string(option) + " is on or off, not '" + *word + "'");
            }
            s.*field = *value;
        }
    }
    // Asked after all options have passed and before anything is applied or saved; a card that
    // can't be reached leaves the file as it was.
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    // The settings that come back replace the requested ones, so the file and the output both
    // carry what was applied.
    s = ApplyAdvancedSettings(context.adapter, s);
    // Saving follows applying, so when the write fails the command reports failure although the
    // settings have already gone through ApplyAdvancedSettings.
    if (!file.Save(s)) {
        return context.fail("The advanced settings could not be saved. The file \"" + file.path() +
                            "\" could not be written.");
    }
    // What was applied may differ from what was asked (a mode the card lacks).
    return show(context, s);
}
