#pragma once
// What the link status page shows after one refresh, worked out from the driver,
// the latest scan list and the channel table. The page only puts the texts in
// place, so every decision here is testable without a window.
#include "records/DriverRecords.h"

#include <span>
#include <string>
#include <string_view>

class QW7100Access;

struct LinkStatusColumn {
    enum class Kind { NoAnswer, NotConnected, Connected };
    Kind kind = Kind::NoAnswer;
    std::string AttachedState;
    std::string NetworkName; // UTF-8, shown as plain text
    std::string NetworkType;
    std::string Channel;
    std::string LinkState;
    std::string BSSID;
    double SignalStrength = 0.0;
};

// The column shown when the driver does not answer, or no card is known.
LinkStatusColumn NoAnswerColumn();

// One refresh. A connected frequency missing from the channel table (5 GHz
// channel 165, say) is reported as an internal-consistency failure, and the
// refresh goes on with the frequency alone as the channel text: stopping there
// would leave the previous network on the page for as long as the link lasts.
LinkStatusColumn RefreshLinkStatus(QW7100Access& adapter);

// The kind of the first scan-list entry named `nameBytes`: "Access Point",
// "Peer-to-Peer", or empty when there is none or its mode is neither.
std::string NetworkKindText(std::string_view nameBytes, std::span<const std::byte> list);

// "6 (2.437 GHz)" for channel 6 at 2437000 kHz.
std::string ChannelText(LONG channel, ULONG frequencyKHz);
// "5.825 GHz" for a frequency without a channel; empty for none (a failed query).
std::string FrequencyText(ULONG frequencyKHz);
