#pragma once
// Whether a join succeeds: the network must be on a band the PHY mode and the
// card allow, the authentication mode and encryption status must fit what the
// network asks, and the key must be the network's.
#include <functional>

#include "emulator/Environment.h"
#include "emulator/Station.h"

namespace emu {

enum class JoinOutcome {
    Joined,
    Refused,    // authentication or association fails
    NoTraffic,  // associated, but no frame can be decoded: counts as not connected
};

bool bandAllowed(const Network& network, QW_802_11_PHY_MODE phyMode, bool supports5GHz);
bool bandAllowed(ULONG frequencyKHz, QW_802_11_PHY_MODE phyMode, bool supports5GHz);
bool modeFits(const Network& network, NDIS_802_11_NETWORK_INFRASTRUCTURE infrastructure);

// Gives a cell the station starts itself the security its settings ask for;
// false when they cannot start one (a WPA mode other than WPA-None, shared key
// without WEP, or no key to encrypt with).
bool secureOwnCell(const StationSettings& station, Network& cell);

// `expectedKey` gives the network's pre-shared key; it is asked only when needed.
JoinOutcome judgeJoin(const Network& network, const StationSettings& station,
                      const std::function<PskKey()>& expectedKey);

}  // namespace emu
