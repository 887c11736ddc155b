#pragma once
// Joining a network of the survey list: what the entry asks of the user, and
// the full-connection request built from the entry and the received settings.
#include <optional>
#include <string>

#include "records/ByteCursor.h"
#include "joining/ConnectSettings.h"
#include "joining/ConnectionRequest.h"
#include "joining/JoinWords.h"

struct ConnectPlan {
    std::string encryption;  // the row's encryption text
    unsigned wpaKind = 0;    // IsItemWPA: 0 none, 1 WPA/802.1X, 2 WPA-PSK, 3 WPA-NONE
    bool joinable = true;    // WPA with 802.1X and WPA2-only networks are never joined
    JoinRefusal refusal = JoinRefusal::None;  // why not, when not
    bool hidden = false;     // infrastructure with an empty name: asked first
    bool asksSecurity = false;
    int presetAuthenType = 0;  // the security dialog's preset
    int presetEncryType = 1;
};

ConnectPlan PlanConnect(const BssidEntry& entry);

// What a join of `entry` with the settings the security dialog handed over
// asks of the network (`securityConfirmed` as for BuildConnectRequest).
JoinSecurity JoinSecurityOf(const ConnectPlan& plan, bool securityConfirmed, const ConnectSettings& settings);
// What a built request asks of the network (a profile's activation).
JoinSecurity JoinSecurityOf(const PROFILE_DATA& request);

// The request for `entry` with what the dialogs handed over (`securityConfirmed`
// says the security dialog ran and was confirmed). Also sets `settings.SsidSet`
// to the entry's name when the network is not hidden. None when the pre-shared
// key cannot be made; nothing must then be queued.
std::optional<PROFILE_DATA> BuildConnectRequest(const BssidEntry& entry, const ConnectPlan& plan,
                                                bool securityConfirmed, ConnectSettings& settings);
