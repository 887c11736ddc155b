/*
 * Fits the advanced settings to the card and hands them to the driver as records.
 * ApplyAdvancedSettings corrects the settings first, then stores the mode in G_enumWirelessMode,
 * which sendPhyMode reads in place of a parameter, so the global has to be set before that call.
 * The PHY mode and the station configuration are queried before they are set, while the desired
 * rates and the radio record go out without a query.
 */
#include "pages/advanced/AdvancedApply.h"

#include <algorithm>
#include <array>

#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/log/Log.h"
#include "state/SharedState.h"

namespace {

void sendPhyMode(QW7100Access& adapter) {
    QW_802_11_PHY_MODE current = PHY_11BG_MIXED;
    ULONG count = 0;
    // An answer shorter than the enum counts as unknown too, so the initial PHY_11BG_MIXED is not
    // mistaken for the driver's mode.
    const bool known = adapter.QueryRecord(OID_PRIV_PHY_MODE, current, &count) == YES && count >= sizeof current;
    if (!known || current != G_enumWirelessMode) {
        QW_802_11_PHY_MODE mode = G_enumWirelessMode;
        count = 0;
        adapter.SetRecord(OID_PRIV_PHY_MODE, mode, &count);
    }
}

void sendStationConfiguration(QW7100Access& adapter, const AdvancedSettings& settings) {
    QW_802_11_STA_CONFIG config{};
    ULONG count = 0;
    if (adapter.QueryRecord(OID_PRIV_STA_CONFIG, config, &count) != YES || count < sizeof config) {
        qwlog::always("StaConfig ERROR\n");
        return;
    }
    // Fields not assigned below go back as the driver reported them, and the byte comparison sees
    // just what the assignments changed.
    const QW_802_11_STA_CONFIG driver = config;
    config.EnableTxBurst = settings.bTXBurst != NO ? 1 : 0;
    config.EnableTurboRate = 0;
    config.UseBGProtection = static_cast<ULONG>(settings.nBGProtection);
    config.UseShortSlotTime = 0;
    config.UseOfdmRatesIn11gAdhoc = settings.bAdhocOfdm != NO ? 1 : 0;
    if (!std::ranges::equal(recordBytes(config), recordBytes(driver))) {
        count = 0;
        adapter.SetRecord(OID_PRIV_STA_CONFIG, config, &count);
    }
}

}  // namespace

AdvancedSettings ApplyAdvancedSettings(QW7100Access& adapter, AdvancedSettings settings) {
    if (G_bSupportAMode == NO && settings.nWirelessMode > kModeB) {
        settings.nWirelessMode = kModeBGMixed;
    }
    G_enumWirelessMode = static_cast<QW_802_11_PHY_MODE>(settings.nWirelessMode);
    if (settings.nWirelessMode == kModeB || settings.nWirelessMode == kModeA) {
        settings.nBGProtection = 0;
        // Index 9 exists in the b/g list but lies past the b list's last index, 4, so it becomes
        // 0, "Auto".
        if (settings.nTxRate > LastTxRateIndex(settings.nWirelessMode)) {
            settings.nTxRate = 0;
        }
    }

    sendPhyMode(adapter);
    sendStationConfiguration(adapter, settings);

    DesiredRatesRecord rates = DesiredRates(settings.nWirelessMode, settings.nTxRate);
    ULONG count = 0;
    adapter.SetRecord(OID_802_11_DESIRED_RATES, rates, &count);
    return settings;
}

void SendRadioState(QW7100Access& adapter) {
    std::array<UCHAR, 4> record{static_cast<UCHAR>(G_bRadio != NO ? 1 : 0), 0, 0, 0};
    ULONG count = 0;
    adapter.SetRecord(OID_PRIV_RADIO, record, &count);
    adapter.RescanBssidList();
    adapter.QueryBssidList();
}
