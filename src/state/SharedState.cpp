/*
 * Holds the state the pages share: plain flags, the buffer with the latest scan list, and the
 * tables that turn channels into frequencies and back. Readers of the buffer get a view of its
 * bytes and not a copy, so a view lasts only until the next renew() or reset().
 */
#include "state/SharedState.h"

#include "records/RecordIo.h"

BOOL G_bDeviceExist = NO;
BOOL G_bDialogRunning = NO;
BOOL G_bRescan = NO;
BOOL G_bBssidListScan = NO;
BOOL G_bSupportAMode = NO;
BOOL G_bRadio = YES;
QW_802_11_PHY_MODE G_enumWirelessMode = PHY_11BG_MIXED;
NDIS_802_11_WEP_STATUS G_encryCapa = Ndis802_11Encryption3Enabled;

BssidListBuffer G_pBssidList;

std::span<const std::byte> BssidListBuffer::bytes() const {
    if (!bytes_) {
        return {};
    }
    return *bytes_;
}

std::span<std::byte, BSSID_LIST_BYTES> BssidListBuffer::renew() {
    // The old buffer is freed before the new one is made, so the two are not held together.
    bytes_.reset();
    leftOut_ = 0;
    bytes_ = std::make_unique<Bytes>();  // value-initialised: all zero
    return *bytes_;
}

ULONG BssidListBuffer::numberOfItems() const { return readRecord<ULONG>(bytes()).value_or(0); }

namespace {

// Gives the frequency in kHz. Channel 14 lies off the 5 MHz steps of channels 1 to 13, so it has
// its own case. Channel 6 gives (2407 + 30) * 1000 = 2437000 and channel 36 gives (5000 + 180) *
// 1000 = 5180000.
constexpr PAIR_CHANNEL_FREQ_ENTRY row(LONG channel) {
    if (channel == 14) {
        return {14, 2484000};
    }
    if (channel < 14) {
        return {channel, (2407 + 5 * channel) * 1000};
    }
    return {channel, (5000 + 5 * channel) * 1000};
}

}  // namespace

// Channels 1 to 14 must stay first and in order, because FrequencyByChannel uses the channel as an
// index. Removing a row without lowering G_nChanFreqCount leaves a zero row at the end, which
// would match frequency 0.
const std::array<PAIR_CHANNEL_FREQ_ENTRY, G_nChanFreqCount> ChannelFreqTable = {
    row(1),   row(2),   row(3),   row(4),   row(5),   row(6),   row(7),   row(8),   row(9),   row(10),  row(11),
    row(12),  row(13),  row(14),  row(34),  row(36),  row(38),  row(40),  row(42),  row(44),  row(46),  row(48),
    row(52),  row(56),  row(60),  row(64),  row(100), row(104), row(108), row(112), row(116), row(120), row(124),
    row(128), row(132), row(136), row(140), row(149), row(153), row(157), row(161),
};

const std::array<std::string_view, 3> strAryNetworkType = {"Ad Hoc", "Infrastructure", "Automatic"};
const std::array<std::string_view, 8> strAryEncryption = {"WEP", "Not Use", "", "", "TKIP", "", "AES", ""};

std::optional<LONG> ChannelByFrequency(ULONG frequency) {
    for (const auto& entry : ChannelFreqTable) {
        if (static_cast<ULONG>(entry.lFreq) == frequency) {
            return entry.lChannel;
        }
    }
    return std::nullopt;
}

std::optional<LONG> FrequencyByChannel(LONG channel) {
    if (channel < 1 || channel > 14) {
        return std::nullopt;
    }
    // Channel 1 sits at index 0, so channel 6 reads index 5.
    return ChannelFreqTable[static_cast<std::size_t>(channel - 1)].lFreq;
}

// Repeats the initial values by hand; a changed or added global needs the same change here.
void ResetSharedStateForTests() {
    G_bDeviceExist = NO;
    G_bDialogRunning = NO;
    G_bRescan = NO;
    G_bBssidListScan = NO;
    G_bSupportAMode = NO;
    G_bRadio = YES;
    G_enumWirelessMode = PHY_11BG_MIXED;
    G_encryCapa = Ndis802_11Encryption3Enabled;
    G_pBssidList.reset();
}
