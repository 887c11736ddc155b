#pragma once
// The advanced page's settings and what they become for the driver: the
// transmit rate list of each wireless mode and the desired-rates record.
#include <array>
#include <span>
#include <string_view>

#include "records/DriverRecords.h"

// The wireless mode list's indexes, which are the QW_802_11_PHY_MODE values.
inline constexpr int kModeBGMixed = PHY_11BG_MIXED;
inline constexpr int kModeB = PHY_11B;
inline constexpr int kModeA = PHY_11A;
inline constexpr int kModeABGMixed = PHY_11ABG_MIXED;

struct AdvancedSettings {
    int nTxRate = 0;        // index in the mode's rate list, 0 is "Auto"
    int nWirelessMode = 0;  // a QW_802_11_PHY_MODE value, by the page's list order
    int nBGProtection = 0;  // index in the protection list, sent as UseBGProtection
    BOOL bTXBurst = NO;
    BOOL bAdhocOfdm = NO;

    bool operator==(const AdvancedSettings&) const = default;
};

using DesiredRatesRecord = std::array<UCHAR, sizeof(NDIS_802_11_RATES)>;

// The rate titles the page lists for a wireless mode, in index order; a mode
// outside 0 to 3 lists those of the b/g mixed mode.
std::span<const std::string_view> TxRateTitles(int wirelessMode);

// The highest rate index of a mode's list: 12 for b/g (and a/b/g), 4 for b, 8 for a.
int LastTxRateIndex(int wirelessMode);

// The record sent with OID_802_11_DESIRED_RATES for a mode and rate index. A mode
// outside 0 to 3 writes "PhyMode ERROR" and counts as b/g mixed; an index outside
// the mode's list writes "Rates ERROR" and gives the mode's "Auto" record. Both
// lines are written whatever the debug switch says.
DesiredRatesRecord DesiredRates(int wirelessMode, int txRate);
