#pragma once
// The process-wide flags, the shared scan list and the lookup tables that the
// pages share. Touched only from the user-interface thread.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "records/DriverRecords.h"
#include "records/Oids.h"

extern BOOL G_bDeviceExist;
extern BOOL G_bDialogRunning;
extern BOOL G_bRescan;
extern BOOL G_bBssidListScan;
extern BOOL G_bSupportAMode;
extern BOOL G_bRadio;
extern QW_802_11_PHY_MODE G_enumWirelessMode;
extern NDIS_802_11_WEP_STATUS G_encryCapa;

// The latest scan list: an owned buffer of BSSID_LIST_BYTES holding one
// NDIS_802_11_BSSID_LIST_EX, or none before the first retrieval.
class BssidListBuffer final {
public:
    using Bytes = std::array<std::byte, BSSID_LIST_BYTES>;

    bool exists() const { return bytes_ != nullptr; }
    // The list bytes; empty before the first retrieval, which reads as 0 entries.
    std::span<const std::byte> bytes() const;
    // Gives back the previous buffer and makes a new one, cleared to zero.
    std::span<std::byte, BSSID_LIST_BYTES> renew();
    ULONG numberOfItems() const;
    // How many networks the driver listed that did not fit in the bytes, so the
    // pages can say the list is not the whole picture. 0 after renew().
    ULONG leftOut() const { return leftOut_; }
    void setLeftOut(ULONG count) { leftOut_ = count; }
    void reset() {
        bytes_.reset();
        leftOut_ = 0;
    }

private:
    std::unique_ptr<Bytes> bytes_;
    ULONG leftOut_ = 0;
};

extern BssidListBuffer G_pBssidList;

struct PAIR_CHANNEL_FREQ_ENTRY {
    LONG lChannel;
    LONG lFreq;  // kHz
};

inline constexpr int G_nChanFreqCount = 41;
extern const std::array<PAIR_CHANNEL_FREQ_ENTRY, G_nChanFreqCount> ChannelFreqTable;

extern const std::array<std::string_view, 3> strAryNetworkType;
extern const std::array<std::string_view, 8> strAryEncryption;

// The channel whose frequency (kHz) equals `frequency`; none when no row has it.
std::optional<LONG> ChannelByFrequency(ULONG frequency);
// The frequency (kHz) of a 2.4 GHz channel 1 to 14; none outside that range.
std::optional<LONG> FrequencyByChannel(LONG channel);

// Puts every flag, value and the scan list back to how the process starts.
void ResetSharedStateForTests();
