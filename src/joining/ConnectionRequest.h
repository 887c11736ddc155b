#pragma once
// The connection request: everything one connection change sends to the driver.
// Held by value; each key block is an owned buffer of exactly its record's
// `Length` bytes, so a block and its length can never disagree and a request
// frees its keys when it goes.
#include <cstddef>
#include <vector>

#include "records/DriverRecords.h"
#include "security/WipingAllocator.h"

// An NDIS_802_11_KEY as sent: its own bytes, empty when there is no key. Its
// memory is cleared when freed, so no key outlives the request that sent it.
using KeyBlock = std::vector<std::byte, qwsec::WipingAllocator<std::byte>>;

struct PROFILE_DATA {
    BOOL bBssid = NO;  // YES: join BSSID; NO: join SSID
    NDIS_802_11_SSID SSID{};
    UCHAR BSSID[6]{};
    UCHAR Reserved[2]{};
    NDIS_802_11_NETWORK_INFRASTRUCTURE enumNetworkType = Ndis802_11IBSS;
    QW_802_11_PREAMBLE enumPreamType = Qw802_11PreambleLong;
    ULONG lRtsThre = 0;
    ULONG lFragThre = 0;
    NDIS_802_11_AUTHENTICATION_MODE enumAuthenMode = Ndis802_11AuthModeOpen;
    NDIS_802_11_ENCRYPTION_STATUS enumEncryStatus = Ndis802_11WEPEnabled;
    ULONG lTxPower = 0;  // step 0 to 4
    KeyBlock pWPAKey;
    KeyBlock pWEPKey1;
    KeyBlock pWEPKey2;
    KeyBlock pWEPKey3;
    KeyBlock pWEPKey4;
    NDIS_802_11_POWER_MODE enumPSMode = Ndis802_11PowerModeCAM;
    BOOL bACCam = NO;  // carried for the profile, never sent
    ULONG lFreq = 0;   // kHz, ad hoc only
    BOOL bSetAdvance = NO;
    NDIS_802_11_RATES aryRates{};
    QW_802_11_STA_CONFIG configSta{};
    BOOL bDisassociate = NO;

    // The record's length fields: each is its block's Length, 0 without a block.
    ULONG lWPAKeyLen() const { return static_cast<ULONG>(pWPAKey.size()); }
    ULONG lWEPKeyLen(int keyNumber) const;  // keyNumber 1 to 4

    // WEP key block 1 to 4; anything else is a programming slip and yields key 4.
    KeyBlock& WEPKey(int keyNumber);
    const KeyBlock& WEPKey(int keyNumber) const;
};
