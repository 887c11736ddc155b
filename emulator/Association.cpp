/*
 * Decides whether a station with given settings may join a network, and what security a cell
 * started by the station itself gets. A caller first filters networks with modeFits and
 * bandAllowed, then passes one to judgeJoin, which picks the rules by the network's security and
 * looks at neither band nor mode. The functions keep no state: they read Network and
 * StationSettings, and secureOwnCell alone writes, into the cell it is given. Refused means there
 * is no association, while NoTraffic means the station got in but cannot exchange readable frames.
 */
#include "emulator/Association.h"

#include <algorithm>

namespace emu {
namespace {

// Index and material must both match. A station sending with key 1 fails against a network that
// holds the same material as key 0, and so does one with no transmit index or an empty slot at
// that index.
bool rightWepKey(const Network& network, const StationSettings& station) {
    if (!station.transmitKeyIndex) {
        return false;
    }
    const ULONG index = *station.transmitKeyIndex;
    const auto& own = station.wepKeys.at(index);
    if (!own) {
        return false;
    }
    return std::any_of(network.wepKeys.begin(), network.wepKeys.end(),
                       [&](const WepKey& key) { return key.index == index && key.material == *own; });
}

JoinOutcome judgeOpen(const StationSettings& station) {
    if (station.authentication != Ndis802_11AuthModeOpen && station.authentication != Ndis802_11AuthModeAutoSwitch) {
        return JoinOutcome::Refused;
    }
    // Encryption off joins, WEP on gives NoTraffic, and the TKIP or CCMP statuses are refused.
    if (station.encryption == Ndis802_11WEPDisabled) {
        return JoinOutcome::Joined;
    }
    // Open system lets a WEP station in, but the network cannot read its frames.
    return station.encryption == Ndis802_11WEPEnabled ? JoinOutcome::NoTraffic : JoinOutcome::Refused;
}

JoinOutcome judgeWep(const Network& network, const StationSettings& station) {
    const auto auth = station.authentication;
    const bool sharedNetwork = network.wepAuthentication == WepAuthentication::Shared;
    // Auto switch takes whichever method the network uses, so it can never mismatch here; a fixed
    // mode has to be the network's own.
    const bool triesShared = auth == Ndis802_11AuthModeShared || (auth == Ndis802_11AuthModeAutoSwitch && sharedNetwork);
    const bool triesOpen = auth == Ndis802_11AuthModeOpen || (auth == Ndis802_11AuthModeAutoSwitch && !sharedNetwork);
    // The second test catches the WPA modes on an open-system WEP network: both flags are false
    // there, so the first comparison alone would let them through.
    if (triesShared != sharedNetwork || (!triesShared && !triesOpen)) {
        return JoinOutcome::Refused;
    }
    const bool wepOn = station.encryption == Ndis802_11WEPEnabled;
    if (sharedNetwork) {
        // The challenge can only be answered with WEP on and the right key.
        return wepOn && rightWepKey(network, station) ? JoinOutcome::Joined : JoinOutcome::Refused;
    }
    if (!wepOn && station.encryption != Ndis802_11WEPDisabled) {
        return JoinOutcome::Refused;
    }
    // Open system checks no key when joining, so a missing or wrong key shows up as NoTraffic and
    // not as a refusal.
    return wepOn && rightWepKey(network, station) ? JoinOutcome::Joined : JoinOutcome::NoTraffic;
}

std::optional<Cipher> cipherOf(NDIS_802_11_WEP_STATUS encryption) {
    if (encryption == Ndis802_11Encryption2Enabled) {
        return Cipher::Tkip;
    }
    if (encryption == Ndis802_11Encryption3Enabled) {
        return Cipher::Ccmp;
    }
    return std::nullopt;
}

// Compares the station's cipher with the pairwise list alone; the group cipher plays no part. A
// status that maps to neither TKIP nor CCMP never fits.
bool cipherFits(const Network& network, const StationSettings& station) {
    const auto cipher = cipherOf(station.encryption);
    if (!cipher || !network.suites) {
        return false;
    }
    const auto& pairwise = network.suites->pairwise;
    return std::find(pairwise.begin(), pairwise.end(), *cipher) != pairwise.end();
}

}  // namespace

bool bandAllowed(ULONG frequencyKHz, QW_802_11_PHY_MODE phyMode, bool supports5GHz) {
    const bool fiveGHz = isFiveGHz(frequencyKHz);
    switch (phyMode) {
    case PHY_11BG_MIXED:
    case PHY_11B:
        return !fiveGHz;
    case PHY_11A:
        return fiveGHz && supports5GHz;
    case PHY_11ABG_MIXED:
        // A card without 5 GHz keeps the 2.4 GHz half of the mixed mode, whereas PHY_11A leaves it
        // no band at all.
        return !fiveGHz || supports5GHz;
    }
    return false;
}

bool bandAllowed(const Network& network, QW_802_11_PHY_MODE phyMode, bool supports5GHz) {
    if (!bandAllowed(network.frequencyKHz, phyMode, supports5GHz)) {
        return false;
    }
    // The frequency alone cannot settle this case: a 2.4 GHz network with nothing but OFDM rates
    // passes the band test and is still out of reach.
    if (phyMode == PHY_11B) {
        // An 802.11b station needs a network that still offers a CCK rate.
        return std::any_of(network.rates.begin(), network.rates.end(), isCckRate);
    }
    return true;
}

bool modeFits(const Network& network, NDIS_802_11_NETWORK_INFRASTRUCTURE infrastructure) {
    return infrastructure == Ndis802_11AutoUnknown || infrastructure == network.mode;
}

// Writes to the cell only once the settings have passed, so a false return leaves it as it was.
bool secureOwnCell(const StationSettings& station, Network& cell) {
    const auto auth = station.authentication;
    const auto encryption = station.encryption;
    if (auth == Ndis802_11AuthModeWPANone) {
        const auto cipher = cipherOf(encryption);
        if (!cipher || !station.wpaKey) {
            return false;
        }
        cell.security = Security::WpaNone;
        // The station's one cipher serves as both the group and the sole pairwise suite.
        cell.suites = CipherSuites{*cipher, {*cipher}, {KeyManagement::Psk}};
        return true;
    }
    if (auth != Ndis802_11AuthModeOpen && auth != Ndis802_11AuthModeShared && auth != Ndis802_11AuthModeAutoSwitch) {
        return false;  // WPA and WPA-PSK need an access point
    }
    if (encryption == Ndis802_11WEPDisabled) {
        if (auth == Ndis802_11AuthModeShared) {
            return false;
        }
        cell.security = Security::Open;
        return true;
    }
    if (encryption != Ndis802_11WEPEnabled || !station.transmitKeyIndex ||
        !station.wepKeys.at(*station.transmitKeyIndex)) {
        return false;
    }
    cell.security = Security::Wep;
    // Auto switch has no network to follow here, so it starts an open-system cell.
    cell.wepAuthentication = auth == Ndis802_11AuthModeShared ? WepAuthentication::Shared : WepAuthentication::Open;
    // Only the transmit key goes into the cell, under its own index, because rightWepKey compares
    // the index too.
    cell.wepKeys = {WepKey{*station.transmitKeyIndex, *station.wepKeys.at(*station.transmitKeyIndex)}};
    return true;
}

JoinOutcome judgeJoin(const Network& network, const StationSettings& station,
                      const std::function<PskKey()>& expectedKey) {
    switch (network.security) {
    case Security::Open:
        return judgeOpen(station);
    case Security::Wep:
        return judgeWep(network, station);
    case Security::WpaPsk:
        // The tests run from cheap to costly: expectedKey is called only when mode and cipher fit
        // and the station holds a key.
        if (station.authentication != Ndis802_11AuthModeWPAPSK || !cipherFits(network, station)) {
            return JoinOutcome::Refused;
        }
        // A wrong key fails the four-way handshake.
        return station.wpaKey && *station.wpaKey == expectedKey() ? JoinOutcome::Joined : JoinOutcome::Refused;
    case Security::WpaNone:
        if (station.authentication != Ndis802_11AuthModeWPANone || !cipherFits(network, station)) {
            return JoinOutcome::Refused;
        }
        // No handshake in an ad hoc cell: a wrong key joins but decodes nothing.
        return station.wpaKey && *station.wpaKey == expectedKey() ? JoinOutcome::Joined : JoinOutcome::NoTraffic;
    case Security::WpaEap:  // no 802.1X supplicant runs on this card
    case Security::RsnPsk:  // the card speaks WPA only, not RSN
    case Security::RsnEap:
        return JoinOutcome::Refused;
    }
    return JoinOutcome::Refused;
}

}  // namespace emu
