// status, scan and radio: what the link page shows, the survey's rows and the
// advanced page's radio switch.
#include <ostream>

#include "adapter/QW7100Access.h"
#include "cli/CardSession.h"
#include "cli/CliCommands.h"
#include "cli/JsonWriter.h"
#include "cli/NetworkLookup.h"
#include "cli/TextTable.h"
#include "pages/advanced/AdvancedApply.h"
#include "pages/linkstatus/LinkStatusColumn.h"
#include "state/SharedState.h"

namespace {

// Empty unless connected, so the text output shows a blank value where a percentage would mean
// nothing. The JSON output doesn't use this and writes the number in every state.
std::string signalText(const LinkStatusColumn& column) {
    return column.kind == LinkStatusColumn::Kind::Connected
               ? std::to_string(static_cast<int>(column.SignalStrength)) + "%"
               : std::string();
}

// These words are the "state" values in the JSON output, so scripts depend on their spelling. The
// switch has no default, which lets a compiler warn when a new Kind is not handled.
std::string_view kindName(LinkStatusColumn::Kind kind) {
    switch (kind) {
    case LinkStatusColumn::Kind::NoAnswer:
        return "noDriver";
    case LinkStatusColumn::Kind::NotConnected:
        return "notConnected";
    case LinkStatusColumn::Kind::Connected:
        break;
    }
    return "connected";
}

}  // namespace

int RunStatus(CliContext& context, const Invocation&) {
    // Without a card the link page still shows its column; so does this.
    const bool reached = !ReachCard(context.adapter).has_value();
    // ReachCard returns a reason only when it fails, so an empty optional means the card answered.
    // RefreshLinkStatus is called only then; otherwise the fixed no-answer column is shown, and
    // the command still ends with kExitDone.
    const LinkStatusColumn column = reached ? RefreshLinkStatus(context.adapter) : NoAnswerColumn();
    if (context.json) {
        JsonWriter json;
        json.beginObject()
            .key("state")
            .string(kindName(column.kind))
            .key("driver")
            .string(column.AttachedState)
            .key("networkName")
            .string(column.NetworkName)
            .key("networkType")
            .string(column.NetworkType)
            .key("bssid")
            .string(column.BSSID)
            .key("channel")
            .string(column.Channel)
            .key("linkState")
            .string(column.LinkState)
            .key("signal")
            .number(static_cast<int>(column.SignalStrength))
            .key("radio")
            .boolean(G_bRadio != NO)
            .endObject();
        context.io.out << json.text();
        return kExitDone;
    }
    std::vector<std::pair<std::string, std::string>> lines;
    // The text output leaves this line out when there is nothing to say, whereas the JSON output
    // keeps its "driver" member, possibly empty, so that its set of members stays the same.
    if (!column.AttachedState.empty()) {
        lines.emplace_back("Driver", column.AttachedState);
    }
    lines.emplace_back("Network Name", column.NetworkName);
    lines.emplace_back("Network Type", column.NetworkType);
    lines.emplace_back("BSSID", column.BSSID);
    lines.emplace_back("Channel", column.Channel);
    lines.emplace_back("Link State", column.LinkState);
    lines.emplace_back("Signal Strength", signalText(column));
    context.io.out << LabelledLines(lines);
    return kExitDone;
}

int RunScan(CliContext& context, const Invocation& invocation) {
    // The card is reached before the rescan and before the shared list is read. On failure nothing
    // is printed as a result, not even an empty list.
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    // The rescan has to come before the rows are built, since they are taken from G_pBssidList as
    // it stands at that moment. Without the option the list is used as already held.
    if (invocation.has("rescan")) {
        RescanCard(context.adapter);
    }
    const auto rows = RowsStrongestFirst(G_pBssidList.bytes());
    if (context.json) {
        JsonWriter json;
        json.beginObject().key("networks").beginArray();
        // The signal goes out as the number the rows were sorted by; the table below prints the
        // row's own signal text instead. With no rows the array is simply empty.
        for (const ListedNetwork& listed : rows) {
            const AccessPoint& row = listed.row;
            json.beginObject()
                .key("ssid")
                .string(row.SSID)
                .key("bssid")
                .string(row.BSSID)
                .key("signal")
                .number(listed.quality)
                .key("channel")
                .string(row.Channel)
                .key("authentication")
                .string(row.Authentication)
                .key("encryption")
                .string(row.Encryption)
                .key("networkType")
                .string(row.NetworkType)
                .endObject();
        }
        json.endArray().endObject();
        context.io.out << json.text();
        return kExitDone;
    }
    // The survey's own column titles and texts.
    TextTable table({"SSID", "BSSID", "Signal", "Channel", "Authentication", "Encryption", "Network Type"});
    for (const ListedNetwork& listed : rows) {
        const AccessPoint& row = listed.row;
        table.addRow({row.SSID, row.BSSID, row.Signal, row.Channel, row.Authentication, row.Encryption,
                      row.NetworkType});
    }
    context.io.out << table.text(StylingWanted(context.io.outIsTerminal));
    return kExitDone;
}

int RunRadio(CliContext& context, const Invocation& invocation) {
    // The operand list must hold at least one entry, because front() on an empty vector is
    // undefined.
    const std::string& state = invocation.operands.front();
    // The word is checked before the card is reached, so a typing mistake gets the usage message
    // even when there is no card. The match is exact: "On" is refused.
    if (state != "on" && state != "off") {
        return context.usage("radio", "say 'on' or 'off', not '" + state + "'");
    }
    if (const auto reason = ReachCard(context.adapter)) {
        return context.fail(*reason);
    }
    // The wanted state is passed through this global, as SendRadioState is given only the adapter;
    // it must therefore be set first.
    G_bRadio = state == "on" ? YES : NO;
    SendRadioState(context.adapter);
    G_bRescan = YES;
    context.io.out << (G_bRadio != NO ? "Radio on\n" : "Radio off\n");
    return kExitDone;
}
