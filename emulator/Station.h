#pragma once
// What the utility has told the card so far: the settings a join is judged by,
// and the card's other settable values.
#include <array>
#include <optional>
#include <vector>

#include "records/DriverRecords.h"
#include "emulator/PskKey.h"

namespace emu {

struct StationSettings {
    NDIS_802_11_NETWORK_INFRASTRUCTURE infrastructure = Ndis802_11Infrastructure;
    NDIS_802_11_AUTHENTICATION_MODE authentication = Ndis802_11AuthModeOpen;
    NDIS_802_11_WEP_STATUS encryption = Ndis802_11WEPDisabled;
    std::array<std::optional<std::vector<UCHAR>>, 4> wepKeys;
    std::optional<ULONG> transmitKeyIndex;
    std::optional<PskKey> wpaKey;

    NDIS_802_11_POWER_MODE powerMode = Ndis802_11PowerModeCAM;
    ULONG txPowerPercent = 100;
    ULONG rtsThreshold = 2347;
    ULONG fragmentationThreshold = 2346;
    std::array<UCHAR, 8> desiredRates{108, 96, 72, 48, 22, 11, 4, 2};
    NDIS_802_11_CONFIGURATION configuration{sizeof(NDIS_802_11_CONFIGURATION), 100, 0, 2437000, {}};
    QW_802_11_PREAMBLE preamble = Qw802_11PreambleAuto;
    QW_802_11_PHY_MODE phyMode = PHY_11BG_MIXED;
    QW_802_11_STA_CONFIG staConfig{};  // HwRadioStatus and SystemErrorBitmap come from the hardware
    bool radioOn = true;
};

}  // namespace emu
