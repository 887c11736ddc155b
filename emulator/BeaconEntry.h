#pragma once
// One scan-list entry as the card hands it out: the fixed part of
// NDIS_WLAN_BSSID_EX, then the fixed IEs and the information elements the
// network's beacons carry (SSID, rates, DS parameter set, IBSS parameter set,
// extended rates, the WPA vendor element or the RSN element).
#include <cstddef>
#include <vector>

#include "emulator/Environment.h"

namespace emu {

struct BeaconEntry {
    std::vector<std::byte> bytes;       // exactly Length bytes
    std::size_t lastElementOffset = 0;  // where the last information element starts
};

BeaconEntry buildBeaconEntry(const Network& network, LONG rssiDbm);

// The same entry as heard at another strength: only its Rssi changes, so a
// scan need not build the whole entry again.
void setBeaconRssi(BeaconEntry& entry, LONG rssiDbm);

NDIS_802_11_NETWORK_TYPE networkTypeOf(const Network& network);

}  // namespace emu
