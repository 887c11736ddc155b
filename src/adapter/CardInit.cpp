// Bringing the card up when the pane finds it: refuse a card with a bad EEPROM,
// learn the 5 GHz capability and the radio state, and fetch a fresh scan list.
#include "records/Oids.h"
#include "adapter/AccessLogName.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"
#include "platform/log/Log.h"
#include "platform/seams/Alert.h"
#include "state/SharedState.h"

#include <array>

namespace {
constexpr ULONG kEepromErrorBit = 0x00000001;
constexpr std::size_t kMaxListedTypes = (NETWORK_TYPE_LIST_QUERY_BYTES - 4) / 4;
} // namespace

BOOL QW7100Access::InitCard() {
    qwlog::entry(kAccessLogName, "InitCard");

    QW_802_11_STA_CONFIG config{};
    ULONG count = 0;
    if (QueryRecord(OID_PRIV_STA_CONFIG, config, &count) == NO) {
        config = {}; // an unanswered query reads as a card free of errors
    }
    if ((config.SystemErrorBitmap & kEepromErrorBit) != 0) {
        seams::runModalAlert({"EEPRON error!!", "EEPROM Version error. Please update EEPROM contents."});
        return NO;
    }

    // The device watch must not act while the card is being asked for its types.
    G_bDialogRunning = YES;
    CheckPhyMode();
    G_bDialogRunning = NO;

    BOOL radio = G_bRadio;
    count = 0;
    if (QueryRecord(OID_PRIV_RADIO, radio, &count) == YES && count != 0) {
        G_bRadio = radio;
    }

    RescanBssidList();
    QueryBssidList();
    return YES;
}

void QW7100Access::CheckPhyMode() {
    qwlog::entry(kAccessLogName, "CheckPhyMode");
    std::array<std::byte, NETWORK_TYPE_LIST_QUERY_BYTES> buffer{};
    ULONG count = 0;
    if (OidQueryInformation(OID_802_11_NETWORK_TYPES_SUPPORTED, buffer, &count) == NO) {
        return; // no types listed: the 5 GHz flag stays as it was
    }
    const ULONG listed = readRecord<ULONG>(buffer).value_or(0);
    for (std::size_t i = 0; i < listed && i < kMaxListedTypes; ++i) {
        const auto type = readRecord<ULONG>(buffer, 4 + 4 * i);
        if (type && *type == Ndis802_11OFDM5) {
            G_bSupportAMode = YES;
            return;
        }
    }
}
