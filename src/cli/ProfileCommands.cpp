// profiles: the profile page's list, its Delete and activation, and the
// survey's Add to Profile with the editor's values, on the same stores.
#include <algorithm>
#include <ostream>
#include <variant>

#include "cli/CardSession.h"
#include "cli/CliCommands.h"
#include "cli/JoinWait.h"
#include "cli/JsonWriter.h"
#include "cli/NetworkLookup.h"
#include "cli/ProfileDraft.h"
#include "cli/TextTable.h"
#include "joining/ConnectRequest.h"
#include "pages/profiles/ProfileRequest.h"
#include "pages/profiles/ProfileStore.h"
#include "records/NetworkText.h"
#include "state/SharedState.h"
#include "surveydata/SurveyedNetwork.h"

namespace {

namespace k = profilekeys;

// The profile the pane applies when it starts: the active file's first entry,
// when flagged.
std::string activeProfileName() {
    // The result is empty when no profile is active, so callers that compare names in a loop test
    // for that first.
    const ProfileList active = profilestore::LoadActiveProfileList();
    if (active.empty() || TextOf(active.front(), k::ActiveProfileFlag) != "YES") {
        return {};
    }
    return TextOf(active.front(), k::ProfileName);
}

// Compares whole names, case included, and returns the first match. If the stored list holds a
// name twice, show, delete and activate all work on the earlier record.
std::optional<std::size_t> indexOfName(const ProfileList& records, std::string_view name) {
    const auto found =
        std::ranges::find_if(records, [name](const ProfileRecord& r) { return TextOf(r, k::ProfileName) == name; });
    if (found == records.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - records.begin());
}

std::string networkTypeWord(const ProfileRecord& r) {
    return NumberOf(r, k::NetworkType) == 0 ? "Ad hoc" : "Infrastructure";
}

// The SSID is stored as bytes that need not be printable, so it is turned into display text before
// it is shown.
std::string ssidText(const ProfileRecord& r) { return SsidDisplayText(BytesOf(r, k::Ssid)); }

std::string notFound(std::string_view name) {
    return "there is no profile named '" + std::string(name) + "'; '" + std::string(kCliName) +
           " profiles list' shows them";
}

// The stores' failure, said as the pane says it; the exit code.
int saveFaults(const std::vector<profilestore::Store>& faults) {
    // Called even with an empty list; the exit code depends only on whether there was a fault.
    profilestore::ReportSaveFaults(faults);
    return faults.empty() ? kExitDone : kExitFailed;
}

// What a script may read of a profile: everything but the keys, of which only
// whether they are set.
void writeProfile(JsonWriter& json, const ProfileRecord& r, bool active, bool whole) {
    // The encryption word needs both numbers, because the same encryption index stands for
    // different ciphers under different authentication types.
    const int auth = NumberOf(r, k::AuthenticationType);
    const int encryption = NumberOf(r, k::EncryptionType);
    json.beginObject()
        .key("name")
        .string(TextOf(r, k::ProfileName))
        .key("ssid")
        .string(ssidText(r))
        .key("networkType")
        .string(networkTypeWord(r))
        .key("authentication")
        .string(AuthenticationWord(auth))
        .key("encryption")
        .string(EncryptionWord(auth, encryption))
        .key("channel")
        .number(NumberOf(r, k::Channel))
        .key("bssid")
        .string(TextOf(r, k::Bssid))
        .key("active")
        .boolean(active);
    // The list command leaves these members out and the show command asks for them. Keys appear
    // only as booleans, so new members here must not write a key's text.
    if (whole) {
        // The stored key index starts at 0 and is shown from 1: a stored 0 is printed as 1.
        json.key("transmitKey").number(NumberOf(r, k::WepKeyUse) + 1).key("wepKeysSet").beginArray();
        for (const auto key : k::WepKey) {
            // One boolean per slot, in slot order, so a reader can tell which keys are set: with
            // only the second one stored, the array starts false, true.
            json.boolean(!TextOf(r, key).empty());
        }
        json.endArray()
            .key("preSharedKeySet")
            .boolean(!TextOf(r, k::WpaPsk).empty())
            .key("preambleType")
            .number(NumberOf(r, k::PreambleType))
            .key("txPower")
            .number(NumberOf(r, k::TxPower))
            .key("powerSaveMode")
            .boolean(NumberOf(r, k::PowerSaveMode) != 0)
            .key("rtsThreshold")
            .string(TextOf(r, k::RtsThreshold))
            .key("fragmentationThreshold")
            .string(TextOf(r, k::FragmentationThreshold));
    }
    json.endObject();
}

}  // namespace

int RunProfilesList(CliContext& context, const Invocation&) {
    const ProfileList records = profilestore::LoadProfileList();
    // The active name comes from a different store than the list, so the two are matched by name.
    // An active profile that is no longer in the list marks no row.
    const std::string active = activeProfileName();
    if (context.json) {
        JsonWriter json;
        json.beginObject().key("profiles").beginArray();
        for (const ProfileRecord& r : records) {
            // Without the empty test, a record with an empty name would be marked active whenever
            // no profile is.
            writeProfile(json, r, !active.empty() && TextOf(r, k::ProfileName) == active, false);
        }
        json.endArray().endObject();
        context.io.out << json.text();
        return kExitDone;
    }
    TextTable table({"Name", "SSID", "Network Type", "Authentication", "Encryption", "Active"});
    for (const ProfileRecord& r : records) {
        const int auth = NumberOf(r, k::AuthenticationType);
        const bool isActive = !active.empty() && TextOf(r, k::ProfileName) == active;
        table.addRow({TextOf(r, k::ProfileName), ssidText(r), networkTypeWord(r), std::string(AuthenticationWord(auth)),
                      std::string(EncryptionWord(auth, NumberOf(r, k::EncryptionType))), isActive ? "yes" : ""});
    }
    context.io.out << table.text(StylingWanted(context.io.outIsTerminal));
    return kExitDone;
}

// Looks the name up in the profile list, not in the active file, and needs at least one operand.
int RunProfilesShow(CliContext& context, const Invocation& invocation) {
    const std::string& name = invocation.operands.front();
    const ProfileList records = profilestore::LoadProfileList();
    const auto index = indexOfName(records, name);
    if (!index) {
        return context.fail(notFound(name));
    }
    const ProfileRecord& r = records[*index];
    const bool active = activeProfileName() == name;
    if (context.json) {
        JsonWriter json;
        writeProfile(json, r, active, true);
        context.io.out << json.text();
        return kExitDone;
    }
    const int auth = NumberOf(r, k::AuthenticationType);
    std::string wepKeys;
    // Collects the numbers of the filled slots, counted from 1: keys in the first and third slots
    // give "1, 3". The string stays empty when there are none, and "none" is printed for it.
    for (std::size_t i = 0; i < k::WepKey.size(); ++i) {
        if (!TextOf(r, k::WepKey[i]).empty()) {
            wepKeys += (wepKeys.empty() ? "" : ", ") + std::to_string(i + 1);
        }
    }
    context.io.out << LabelledLines({
        {"Profile Name", TextOf(r, k::ProfileName)},
        {"SSID", ssidText(r)},
        {"BSSID", TextOf(r, k::Bssid)},
        {"Network Type", networkTypeWord(r)},
        {"Channel", TextOf(r, k::Channel)},
        {"Authentication", std::string(AuthenticationWord(auth))},
        {"Encryption", std::string(EncryptionWord(auth, NumberOf(r, k::EncryptionType)))},
        {"WEP keys set", wepKeys.empty() ? "none" : wepKeys},
        {"Transmit key", std::to_string(NumberOf(r, k::WepKeyUse) + 1)},
        {"Pre-shared key", TextOf(r, k::WpaPsk).empty() ? "not set" : "set"},
        {"Active", active ? "yes" : "no"},
    });
    return kExitDone;
}

// Loads the whole list, drops one record and saves the whole list again; the order of the
// remaining records doesn't change.
int RunProfilesDelete(CliContext& context, const Invocation& invocation) {
    const std::string& name = invocation.operands.front();
    ProfileList records = profilestore::LoadProfileList();
    const auto index = indexOfName(records, name);
    if (!index) {
        return context.fail(notFound(name));
    }
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(*index));
    const int code = saveFaults(profilestore::SaveProfileList(records));
    // Success is announced only after a save without faults; otherwise the report from saveFaults
    // stands alone.
    if (code == kExitDone) {
        context.io.out << "Deleted profile " << name << '\n';
    }
    return code;
}

int RunProfilesActivate(CliContext& context, const Invocation& invocation) {
    const std::string& name = invocation.operands.front();
    const ProfileList records = profilestore::LoadProfileList();
    const auto index = indexOfName(records, name);
    // An unknown name is answered before the card is reached, so that mistake is reported even
    // without a card.
    if (!index) {
        return context.fail(notFound(name));
    }
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    const ProfileRecord profile = records[*index];
    // As the page: a profile that cannot be applied sends and records nothing;
    // one that can is applied, recorded as the active one, and its join is
    // waited for last.
    auto built = BuildProfileRequestOrFault(profile);
    if (const auto* fault = std::get_if<ProfileFault>(&built)) {
        return context.fail(NotAppliedText(profile, *fault));
    }
    // The security must be read before the next line, which moves the request data out of `built`.
    // The variant holds PROFILE_DATA here because the fault case has returned.
    const JoinSecurity security = JoinSecurityOf(std::get<PROFILE_DATA>(built));
    SendJoin(context, std::move(std::get<PROFILE_DATA>(built)));
    // The active list is loaded again and passed on with the new record. This happens after the
    // join is sent, so a failed write can't hold the join back.
    ProfileList active = profilestore::LoadActiveProfileList();
    const bool recorded = profilestore::WriteActiveProfileList(active, MakeActiveRecord(profile));
    if (!recorded) {
        const profilestore::Store fault[] = {profilestore::Store::ActiveProfileFile};
        profilestore::ReportSaveFaults(fault);
    }
    // A failed write has been reported by now, but the join is under way, so its outcome is still
    // awaited and told to the user.
    const int joined = SayJoinOutcome(context, ssidText(profile), security);
    // A profile that joined but could not be recorded as active still ends with kExitFailed;
    // otherwise the outcome of the join decides.
    return recorded ? joined : kExitFailed;
}

int RunProfilesAdd(CliContext& context, const Invocation& invocation) {
    // The option is required and is checked first, so leaving it out gives the usage message
    // without reaching the card.
    const auto network = invocation.value("from-scan");
    if (!network) {
        return context.usage("profiles add", "profiles are added from the scan: give --from-scan NETWORK");
    }
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    // The last argument is false, so a network that hides its name can be found only by its BSSID.
    // The entry is copied out, and later steps don't depend on the shared list staying as it is.
    const auto held = FindNetwork(G_pBssidList.bytes(), *network, false);
    if (!held) {
        return context.fail(*network + " is not in the last scan; run '" + std::string(kCliName) +
                            " scan --rescan' and try again");
    }
    const SurveyedNetwork n = SurveyedNetworkOf(held->entry());
    // The editor's presets for a network taken from the survey.
    SecurityChoice preset;
    // Starts from authIndex 0 unless a test below matches. The three WPA modes share index 2, so
    // the preset doesn't tell a passphrase network from the others.
    if (n.authenticationMode == Ndis802_11AuthModeShared) {
        preset.authIndex = 1;
    } else if (n.authenticationMode == Ndis802_11AuthModeWPA || n.authenticationMode == Ndis802_11AuthModeWPAPSK ||
               n.authenticationMode == Ndis802_11AuthModeWPANone) {
        preset.authIndex = 2;
    }
    // The index is read according to authIndex. A WPA-PSK network with
    // Ndis802_11Encryption3Enabled gets authIndex 2 and encryptionIndex 1; one in neither shared
    // nor WPA mode with Ndis802_11WEPEnabled gets 0 and 1.
    preset.encryptionIndex = preset.authIndex == 2 ? (n.encryptionStatus == Ndis802_11Encryption3Enabled ? 1 : 0)
                                                   : (n.encryptionStatus == Ndis802_11WEPEnabled ? 1 : 0);
    // Options on the command line are weighed against the preset. The result is either the choice
    // or a sentence saying why the options don't fit, which is shown as a usage error.
    auto chosen = ChooseSecurity(invocation, preset);
    if (const auto* reason = std::get_if<std::string>(&chosen)) {
        return context.usage("profiles add", *reason);
    }
    // Loaded before the name is settled, as the default name is worked out from the existing
    // records and the duplicate test needs them too.
    ProfileList records = profilestore::LoadProfileList();
    ProfileDraft draft;
    draft.name = invocation.value("name").value_or(GetNextProfileName(records));
    // value_or fills in only for an absent option: an explicit --name "" stays empty and is
    // refused here.
    if (draft.name.empty()) {
        return context.usage("profiles add", "--name needs a name that is not empty");
    }
    // Profiles are named on this command line, so two of one name would be one too many.
    if (indexOfName(records, draft.name)) {
        return context.fail("a profile named '" + draft.name + "' exists already; choose another with --name");
    }
    draft.ssidBytes = n.ssid;
    // As the editor: only an ad hoc cell is stored as ad hoc; a network of any
    // other mode is joined as infrastructure.
    draft.networkType = n.networkType == Ndis802_11IBSS ? 0 : 1;
    draft.channel = n.channel;
    draft.bssidText = BssidText(n.bssid);
    draft.security = std::get<SecurityChoice>(chosen);
    std::string refusal;
    // The key is asked for last, once the network, options and name have been accepted, so nobody
    // types a secret for a request that would be refused anyway. When no key comes back, `refusal`
    // holds the reason.
    const auto key = ReadChosenKey(context.io, invocation, draft.security, SsidDisplayText(n.ssid), refusal);
    if (!key) {
        return context.fail(refusal);
    }
    // The new record goes to the end, leaving the others in place. Adding only stores the profile:
    // no join is sent from here.
    records.push_back(MakeProfileRecord(draft, key->view()));
    const int code = saveFaults(profilestore::SaveProfileList(records));
    if (code == kExitDone) {
        context.io.out << "Added profile " << draft.name << " for " << SsidDisplayText(n.ssid) << '\n';
    }
    return code;
}
