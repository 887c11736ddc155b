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
};

SurveyedNetwork SurveyedNetworkOf(const BssidEntry& entry);
