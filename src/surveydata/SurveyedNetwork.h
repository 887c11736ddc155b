#pragma once
// What the survey page hands to the profile editor when a listed network is
// added to the profiles.
#include <array>
#include <string>

#include "records/ByteCursor.h"

struct SurveyedNetwork {
    std::string ssid;  // the name's bytes, at most 32
    std::array<UCHAR, 6> bssid{};
    int encryptionStatus = 0;    // NDIS_802_11_ENCRYPTION_STATUS
    int authenticationMode = 0;  // NDIS_802_11_AUTHENTICATION_MODE
    int networkType = 0;         // NDIS_802_11_NETWORK_INFRASTRUCTURE
    int channel = 1;             // channel 1 when the frequency is not in the table
    int entry = -1;              // its position in the scan list; -1 when not known
};

// `wpaKind` is what IsItemWPA says of the entry (0 to 3).
SurveyedNetwork SurveyedNetworkOf(const BssidEntry& entry, unsigned wpaKind);
// The same, reading the entry's WPA element here.
SurveyedNetwork SurveyedNetworkOf(const BssidEntry& entry);
