/*
 * Works out one refresh of the link status page as a set of finished texts. RefreshLinkStatus
 * checks the card flag, then the connect status, then either the reason for the missing link or
 * the details of the network, and returns at the first stage that settles the column. Its driver
 * reads go through query, which gives a zeroed record on failure, so a detail query that fails
 * does not stop a connected refresh. The scan list and the radio and device flags are shared state
 * that it reads and does not set.
 */
#include "pages/linkstatus/LinkStatusColumn.h"

#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "records/NetworkText.h"
#include "adapter/QW7100Access.h"
#include "platform/log/Log.h"
#include "platform/seams/Assertion.h"
#include "state/SharedState.h"

namespace {

constexpr const char* kNoDriver = "No Wireless Driver Attached";

// A query whose failure reads as the cleared record, whatever the driver left.
template <DriverRecord T> T query(QW7100Access& adapter, ULONG oid, ULONG& count, BOOL* accepted = nullptr) {
    T record{};
    const BOOL ok = adapter.QueryRecord(oid, record, &count);
    if (ok == NO) {
        record = T{};
    }
    // Zeros can also be a real answer, so a caller that must tell the two apart asks for the flag.
    if (accepted != nullptr) {
        *accepted = ok;
    }
    return record;
}

LinkStatusColumn NotConnectedColumn(std::string linkState) {
    LinkStatusColumn column;
    column.kind = LinkStatusColumn::Kind::NotConnected;
    column.NetworkName = "None";
    column.NetworkType = "None";
    column.AttachedState = ""; // the driver did answer
    column.Channel = "None";
    column.LinkState = std::move(linkState);
    column.BSSID = "None";
    column.SignalStrength = 0.0;
    return column;
}

} // namespace

LinkStatusColumn NoAnswerColumn() {
    LinkStatusColumn column;
    column.kind = LinkStatusColumn::Kind::NoAnswer;
    column.AttachedState = kNoDriver;
    column.NetworkName = "None";
    column.NetworkType = "None";
    column.Channel = "";
    column.LinkState = "Disconnected"; // no answer is no link, whatever was shown before
    column.BSSID = "";
    column.SignalStrength = 0.0;
    return column;
}

std::string NetworkKindText(std::string_view nameBytes, std::span<const std::byte> list) {
    BssidListCursor cursor(list);
    while (auto entry = cursor.next()) {
        // The names are compared as raw bytes and not as display text, so two names that look
        // alike on the page are not confused.
        if (SsidBytes(entry->fixed.Ssid) != nameBytes) {
            continue;
        }
        switch (entry->fixed.InfrastructureMode) {
        case Ndis802_11Infrastructure:
            return "Access Point";
        case Ndis802_11IBSS:
            return "Peer-to-Peer";
        default:
            return "";
        }
    }
    return "";
}

std::string ChannelText(LONG channel, ULONG frequencyKHz) {
    // The divisor is a double; whole-number division would turn 2437000 kHz into 2 and lose the
    // fraction.
    return qwlog::format("%u (%.3f GHz)", static_cast<unsigned>(channel), frequencyKHz / 1000000.0);
}

std::string FrequencyText(ULONG frequencyKHz) {
    return frequencyKHz == 0 ? std::string() : qwlog::format("%.3f GHz", frequencyKHz / 1000000.0);
}

LinkStatusColumn RefreshLinkStatus(QW7100Access& adapter) {
    if (G_bDeviceExist == NO) {
        return NoAnswerColumn(); // without a card nothing is known; nothing is asked
    }

    // Shared by the queries below, so its value has to be used before the next query; the signal
    // reading at the end does so.
    ULONG count = 0;
    BOOL answered = NO;
    const auto state = query<ULONG>(adapter, OID_GEN_MEDIA_CONNECT_STATUS, count, &answered);
    // NdisMediaStateConnected is 0, the same as a cleared record. Without this check a failed
    // query would read as a link.
    if (answered == NO) {
        return NoAnswerColumn();
    }

    if (state != NdisMediaStateConnected) {
        // With G_bRadio off the text is settled without a further query. Otherwise HwRadioStatus
        // decides, and a failed query reads as 0, which gives "Radio OFF" as well.
        if (G_bRadio == NO) {
            return NotConnectedColumn("Radio OFF");
        }
        const auto config = query<QW_802_11_STA_CONFIG>(adapter, OID_PRIV_STA_CONFIG, count);
        return NotConnectedColumn(config.HwRadioStatus == 0 ? "Radio OFF" : "Disconnected");
    }

    LinkStatusColumn column;
    column.kind = LinkStatusColumn::Kind::Connected;
    column.LinkState = "Connected";

    // The raw bytes are kept beside the display text because NetworkKindText matches on them.
    const std::string nameBytes = SsidBytes(query<NDIS_802_11_SSID>(adapter, OID_802_11_SSID, count));
    column.NetworkName = SsidDisplayText(nameBytes);

    // A function cannot return a bare array, so the six address bytes are wrapped in a struct for
    // query.
    struct Mac {
        UCHAR bytes[6];
    };
    column.BSSID = MacText(query<Mac>(adapter, OID_802_11_BSSID, count).bytes);

    // Taken from the scan list as it stands, so a network that is not in it shows an empty type.
    column.NetworkType = NetworkKindText(nameBytes, G_pBssidList.bytes());

    const auto configuration = query<NDIS_802_11_CONFIGURATION>(adapter, OID_802_11_CONFIGURATION, count);
    const auto channel = ChannelByFrequency(configuration.DSConfig);
    if (channel) {
        column.Channel = ChannelText(*channel, configuration.DSConfig);
    } else {
        seams::handleFailureInMethod({"OnTimer:", "CurrentWirelessNetworkController",
                                      "CurrentWirelessNetworkController", __LINE__,
                                      "Invalid parameter not satisfying: FALSE"});
        column.Channel = FrequencyText(configuration.DSConfig);
    }

    // A signal the driver did not wholly report is no signal, not a perfect one.
    BOOL rssiAnswered = NO;
    const auto rssi = query<LONG>(adapter, OID_802_11_RSSI, count, &rssiAnswered);
    // An accepted answer can still be short, and part of the value would then be the initial
    // zeros, so the byte count is checked as well.
    const bool rssiKnown = rssiAnswered == YES && count >= sizeof(LONG);
    column.SignalStrength =
        rssiKnown ? static_cast<double>(QW7100Access::ConvertRssiToSignalQuality(rssi)) : 0.0;

    column.AttachedState = "";
    return column;
}
