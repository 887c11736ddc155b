// connect: the survey's Connect with its two dialogs answered by options, or a
// new ad hoc cell made as the activation of such a profile makes it. Either
// way the card gets the requests the pane would send for the same choice.
#include <ostream>
#include <span>

#include "adapter/QW7100Access.h"
#include "cli/CardSession.h"
#include "cli/CliCommands.h"
#include "cli/JoinWait.h"
#include "cli/KeySource.h"
#include "cli/NetworkLookup.h"
#include "cli/ProfileDraft.h"
#include "joining/ConnectRequest.h"
#include "pages/profiles/ProfileRequest.h"
#include "records/NetworkText.h"
#include "state/SharedState.h"

namespace {

// Counted in bytes, not characters: 17 letters of two UTF-8 bytes each make 34 and are refused.
constexpr std::size_t kMaxSsidBytes = 32;
constexpr const char* kSsidTooLong = "Invalid SSID length. SSID should be 32 characters or fewer.";

// A view without a copy; the text must outlive the span.
std::span<const UCHAR> bytesOf(std::string_view text) {
    return {reinterpret_cast<const UCHAR*>(text.data()), text.size()};
}

// Needs --channel to be present, which RunConnect has checked; the dereference below relies on it.
// Wrong words are refused before the card is touched, and the key is read after these checks, so
// nobody types a key for a command that is refused anyway.
int connectAdHoc(CliContext& context, const Invocation& invocation, const std::string& name) {
    const std::string channelText = *invocation.value("channel");
    int channel = 0;
    try {
        std::size_t used = 0;
        channel = std::stoi(channelText, &used);
        // stoi stops at the first character that does not belong to the number: "6x" gives 6 with
        // one of two characters used, and is turned into 0. Text without a number and numbers too
        // large for an int throw and end up as 0 too, which the range check refuses.
        if (used != channelText.size()) {
            channel = 0;
        }
    } catch (const std::exception&) {
        channel = 0;
    }
    if (channel < 1 || channel > 14) {
        return context.usage("connect", "--channel is a channel from 1 to 14, not '" + channelText + "'");
    }
    auto chosen = ChooseSecurity(invocation, SecurityChoice{});
    if (const auto* reason = std::get_if<std::string>(&chosen)) {
        return context.usage("connect", *reason);
    }
    if (name.size() > kMaxSsidBytes) {
        return context.fail(kSsidTooLong);
    }
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    const SecurityChoice& choice = std::get<SecurityChoice>(chosen);
    const std::string shown = SsidDisplayText(name);
    std::string refusal;
    const auto key = ReadChosenKey(context.io, invocation, choice, shown, refusal);
    if (!key) {
        return context.fail(refusal);
    }
    ProfileDraft draft;
    draft.ssidBytes = name;
    draft.networkType = 0;
    draft.channel = channel;
    draft.security = choice;
    auto request = BuildProfileRequest(MakeProfileRecord(draft, key->view()));
    if (!request) {
        return context.fail("The pre-shared key could not be made.");
    }
    return ApplyAndWait(context, std::move(*request), shown);
}

}  // namespace

// RunCli has checked the operand count against the table, so front() has a word to return.
int RunConnect(CliContext& context, const Invocation& invocation) {
    const std::string& network = invocation.operands.front();
    const bool hidden = invocation.has("hidden");
    const bool adhoc = invocation.has("adhoc");
    if (hidden && adhoc) {
        return context.usage("connect", "--hidden and --adhoc cannot be used together");
    }
    // True when just one of the two options is given: --adhoc alone lacks a channel, --channel
    // alone has no new cell to apply to.
    if (adhoc != invocation.has("channel")) {
        return context.usage("connect", adhoc ? "--adhoc needs --channel N" : "--channel goes with --adhoc");
    }
    if (adhoc) {
        return connectAdHoc(context, invocation, network);
    }
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    // Searches the list ReachCard has just asked the card for, so the order matters.
    const auto held = FindNetwork(G_pBssidList.bytes(), network, hidden);
    if (!held) {
        return context.fail(hidden ? "no network in the last scan hides its name; run '" + std::string(kCliName) +
                                         " scan --rescan' and try again"
                                   : network + " is not in the last scan; run '" + std::string(kCliName) +
                                         " scan --rescan', or use --hidden for a network that hides its name");
    }
    const BssidEntry entry = held->entry();
    const ConnectPlan plan = PlanConnect(entry);
    if (!plan.joinable) {
        return context.fail(RefusalText(plan.refusal, SsidDisplayText(SsidBytes(entry.fixed.Ssid))));
    }
    ConnectSettings settings;
    // Without --hidden the operand is not taken as the name of an entry that hides it. With it,
    // the operand becomes the SSID and must pass the length limit.
    if (plan.hidden) {
        if (!hidden) {
            return context.fail(network + " hides its name; give the name with --hidden NAME");
        }
        if (network.size() > kMaxSsidBytes) {
            return context.fail(kSsidTooLong);
        }
        // Has to come before the security step, which shows settings.SsidSet as the network's name
        // when the key is read.
        settings.ReceiveHiddenSSID(bytesOf(network));
        settings.UseHiddenSsid();
    }
    if (plan.asksSecurity) {
        // The presets the plan holds for this network are the starting choice handed over with the
        // options.
        auto chosen =
            ChooseSecurity(invocation, SecurityChoice{plan.presetAuthenType, plan.presetEncryType, 0, 0,
                                                      keyrules::kHexKeyType});
        if (const auto* reason = std::get_if<std::string>(&chosen)) {
            return context.usage("connect", *reason);
        }
        const SecurityChoice& choice = std::get<SecurityChoice>(chosen);
        const std::string shown =
            SsidDisplayText(plan.hidden ? SsidBytes(settings.SsidSet) : SsidBytes(entry.fixed.Ssid));
        std::string refusal;
        const auto key = ReadChosenKey(context.io, invocation, choice, shown, refusal);
        if (!key) {
            return context.fail(refusal);
        }
        ConvertedKeys keys;
        ConvertKeys(choice, key->view(), keys);
        // These spans point into `keys`, which must stay alive until ReceiveWEPsetting has run.
        // Each is cut to the key's stored length, so a length of 0 gives an empty span.
        std::array<std::span<const UCHAR>, 4> wep;
        for (std::size_t i = 0; i < wep.size(); ++i) {
            wep[i] = std::span<const UCHAR>(keys.material[i]).first(keys.length[i]);
        }
        // Only a pre-shared key choice passes the text that was read on as it is; for other
        // choices this stays empty and key bytes travel in `wep` alone.
        const std::string_view psk = choice.usesPreSharedKey() ? key->view() : std::string_view();
        settings.ReceiveWEPsetting(choice.authIndex, choice.encryptionIndex, choice.transmitKey, wep, bytesOf(psk));
    }
    auto request = BuildConnectRequest(entry, plan, plan.asksSecurity, settings);
    if (!request) {
        return context.fail("The pre-shared key could not be made.");
    }
    return ApplyAndWait(context, std::move(*request), SsidDisplayText(SsidBytes(settings.SsidSet)));
}
