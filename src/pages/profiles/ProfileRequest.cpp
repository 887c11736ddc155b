/*
 * Turns a stored profile into the request that joins its network, or into the reason it cannot be
 * applied. BuildProfileRequestOrFault checks the network name, copies the radio settings, then
 * picks one of three security branches from the stored authentication and encryption numbers.
 * Either fault returns before a request is handed out, so callers never see a half-filled one.
 * BuildProfileRequest is the same path with the reason dropped.
 */
#include "pages/profiles/ProfileRequest.h"

#include <algorithm>
#include <array>
#include <span>

#include "joining/KeyBlocks.h"
#include "platform/log/Log.h"
#include "security/MathFunc.h"
#include "security/SecureWipe.h"
#include "state/SharedState.h"

namespace {

std::span<const UCHAR> bytesOf(const std::string& text) {
    return {reinterpret_cast<const UCHAR*>(text.data()), text.size()};
}

// Takes the string by reference so that the caller's own buffer is overwritten, not a copy.
void wipe(std::string& secret) { qwsec::SecureWipe(std::span<char>(secret.data(), secret.size())); }

void failure(std::string_view detail) {
    qwlog::debug(qwlog::Kind::Failure, {"ProfilePageController", "BuildProfileRequest", detail});
}

}  // namespace

std::string ProfileFaultText(ProfileFault fault) {
    switch (fault) {
    case ProfileFault::SsidTooLong:
        return "its network name is longer than 32 bytes";
    case ProfileFault::PreSharedKeyNotValid:
        return "its pre-shared key is not valid";
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new fault lacks its text.
    return "it cannot be applied";
}

std::string NotAppliedText(const ProfileRecord& profile, ProfileFault fault) {
    return "Profile \"" + TextOf(profile, profilekeys::ProfileName) + "\" was not applied: " + ProfileFaultText(fault);
}

std::optional<PROFILE_DATA> BuildProfileRequest(const ProfileRecord& profile) {
    auto built = BuildProfileRequestOrFault(profile);
    if (auto* request = std::get_if<PROFILE_DATA>(&built)) {
        return std::move(*request);
    }
    return std::nullopt;
}

std::variant<PROFILE_DATA, ProfileFault> BuildProfileRequestOrFault(const ProfileRecord& p) {
    namespace k = profilekeys;
    const std::string ssid = BytesOf(p, k::Ssid);
    // Must come before the copy into the fixed array below, which a longer name would overrun. A
    // name of exactly 32 bytes passes.
    if (ssid.size() > sizeof(NDIS_802_11_SSID::Ssid)) {
        failure("The profile's SSID is longer than 32 bytes; nothing applied.");
        return ProfileFault::SsidTooLong;
    }
    const int networkType = NumberOf(p, k::NetworkType);
    PROFILE_DATA r;
    r.SSID.SsidLength = static_cast<ULONG>(ssid.size());
    std::copy(ssid.begin(), ssid.end(), std::begin(r.SSID.Ssid));
    // Network type 0 is ad hoc: it takes a channel further down and its stored BSSID is ignored.
    // Other types may name an access point and send no channel.
    if (networkType != 0) {
        // A BSSID that is not whole would join some other access point, or none.
        if (const auto bssid = ParseBssidText(BytesOf(p, k::Bssid))) {
            r.bBssid = YES;
            std::copy(bssid->begin(), bssid->end(), std::begin(r.BSSID));
        }
    }
    r.enumNetworkType = static_cast<NDIS_802_11_NETWORK_INFRASTRUCTURE>(networkType);
    r.enumPreamType = static_cast<QW_802_11_PREAMBLE>(NumberOf(p, k::PreambleType));
    r.lRtsThre = static_cast<ULONG>(NumberOf(p, k::RtsThreshold));
    r.lFragThre = static_cast<ULONG>(NumberOf(p, k::FragmentationThreshold));
    r.lTxPower = static_cast<ULONG>(NumberOf(p, k::TxPower));
    r.enumPSMode = static_cast<NDIS_802_11_POWER_MODE>(NumberOf(p, k::PowerSaveMode));
    r.bACCam = static_cast<BOOL>(NumberOf(p, k::AcPowerCam) != 0 ? YES : NO);
    if (networkType == 0) {
        r.lFreq = static_cast<ULONG>(FrequencyByChannel(NumberOf(p, k::Channel)).value_or(0));
    }

    const int a = NumberOf(p, k::AuthenticationType);
    const int e = NumberOf(p, k::EncryptionType);
    // In this branch an encryption number of 0 does not mean none: it selects Encryption2,
    // anything else Encryption3. Authentication 2, network type 1 and encryption 1 give WPAPSK
    // with Encryption3.
    if (a > 1) {
        r.enumAuthenMode = networkType == 1 ? Ndis802_11AuthModeWPAPSK : Ndis802_11AuthModeWPANone;
        r.enumEncryStatus = e == 0 ? Ndis802_11Encryption2Enabled : Ndis802_11Encryption3Enabled;
        std::string text = BytesOf(p, k::WpaPsk);
        std::array<UCHAR, WPA_KEY_MATERIAL_BYTES> key{};
        // The network name takes part in the derivation, so it has to be the same bytes as those
        // put in the request.
        const bool derived = DerivePreSharedKey(bytesOf(text), bytesOf(ssid), key);
        // Wiped before the result is looked at, so the refusal path leaves no passphrase in this
        // string either.
        wipe(text);
        if (!derived) {
            failure("The profile's pre-shared key cannot be used; nothing applied.");
            return ProfileFault::PreSharedKeyNotValid;
        }
        r.pWPAKey = MakeWpaKeyBlock(key);
        qwsec::SecureWipe(key);
    } else if (a == 1 || e == 1) {
        // Either number being 1 leads here. Authentication 1 with encryption 0 therefore reports
        // WEP disabled, yet the stored keys are still loaded.
        r.enumAuthenMode = static_cast<NDIS_802_11_AUTHENTICATION_MODE>(a);
        r.enumEncryStatus = e == 0 ? Ndis802_11WEPDisabled : Ndis802_11WEPEnabled;
        const int transmit = NumberOf(p, k::WepKeyUse);
        for (int n = 1; n <= 4; ++n) {
            // Slots count from 1 but the stored transmit choice counts from 0: a "WEPKeyUse" of 2
            // marks slot 3, read from "WEPKey3". An empty slot leaves its block in the request
            // untouched.
            std::string material = BytesOf(p, k::WepKey[static_cast<std::size_t>(n - 1)]);
            if (!material.empty()) {
                // A key longer than a WEP key (a file not written here) is not sent.
                if (auto block = MakeWepKeyBlock(n, transmit == n - 1, bytesOf(material))) {
                    r.WEPKey(n) = std::move(*block);
                }
            }
            wipe(material);
        }
    } else {
        // Also catches combinations the branches above do not take, such as authentication 0 with
        // encryption 2: they join as an open network without encryption.
        r.enumAuthenMode = Ndis802_11AuthModeOpen;
        r.enumEncryStatus = Ndis802_11WEPDisabled;
    }
    r.bDisassociate = YES;
    return std::variant<PROFILE_DATA, ProfileFault>(std::move(r));
}
