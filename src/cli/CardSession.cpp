/*
 * Probes the card for a command, records in the shared flags whether it answered, and then asks it
 * for its radio state and scan list.
 */
#include "cli/CardSession.h"

#include "adapter/QW7100Access.h"
#include "records/Oids.h"
#include "state/SharedState.h"

std::optional<std::string> ReachCard(QW7100Access& adapter) {
    const bool found = adapter.SearchDevice() != NO && adapter.OpenConnectToDevice() != NO;
    adapter.CloseConnectToDevice();
    if (!found) {
        G_bDeviceExist = NO;
        return "No wireless card: the card's driver does not answer. Put the card in, or start the emulated "
               "adapter (qw7100-emulatord demo).";
    }
    G_bDeviceExist = YES;
    adapter.CheckPhyMode();
    BOOL radio = G_bRadio;
    ULONG count = 0;
    // G_bRadio keeps its old value unless the query succeeds and also returns some bytes; a
    // success with count 0 changes nothing.
    if (adapter.QueryRecord(OID_PRIV_RADIO, radio, &count) == YES && count != 0) {
        G_bRadio = radio;
    }
    adapter.QueryBssidList();
    return std::nullopt;
}

void RescanCard(QW7100Access& adapter) {
    adapter.RescanBssidList();
    adapter.QueryBssidList();
}
