/*
 * Works out what a survey entry needs in order to be joined and builds the driver request for it.
 * PlanConnect reads the entry into a ConnectPlan, and BuildConnectRequest combines that plan with
 * the dialogs' settings and makes the key blocks. It does not test plan.joinable, so that has to
 * be settled beforehand, and for a hidden network settings.SsidSet must already hold the typed
 * name.
 */
#include "joining/ConnectRequest.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "surveydata/AccessPointRows.h"
#include "joining/KeyBlocks.h"
#include "surveydata/RsnElement.h"
#include "surveydata/SurveyLog.h"
#include "surveydata/WpaElement.h"
#include "platform/log/Log.h"
#include "security/MathFunc.h"
#include "security/SecureWipe.h"

namespace {

// The entry's name with a length the driver might overstate cut to 32 bytes.
NDIS_802_11_SSID entrySsid(const NDIS_WLAN_BSSID_EX& e) {
    NDIS_802_11_SSID ssid = e.Ssid;
    ssid.SsidLength = std::min<ULONG>(ssid.SsidLength, sizeof(ssid.Ssid));
    return ssid;
}

// The length is bounded here as well because a hidden network's name comes straight from the
// settings, without passing through entrySsid; first() with a count beyond the array is undefined.
std::span<const UCHAR> ssidBytes(const NDIS_802_11_SSID& ssid) {
    return std::span<const UCHAR>(ssid.Ssid).first(std::min<std::size_t>(ssid.SsidLength, sizeof(ssid.Ssid)));
}

std::optional<KeyBlock> wpaKeyBlock(const ConnectSettings& s, std::span<const UCHAR> ssid) {
    // A negative WPAPSKlen becomes 0 and one beyond the array is cut to its size, which keeps
    // first() in range.
    const auto textLength = static_cast<std::size_t>(std::clamp(s.WPAPSKlen, 0, static_cast<int>(s.WPAPSK.size())));
    std::array<UCHAR, WPA_KEY_MATERIAL_BYTES> key{};
    std::optional<KeyBlock> block;
    if (DerivePreSharedKey(std::span<const UCHAR>(s.WPAPSK).first(textLength), ssid, key)) {
        block = MakeWpaKeyBlock(key);
    }
    qwsec::SecureWipe(key);
    return block;
}

}  // namespace

ConnectPlan PlanConnect(const BssidEntry& entry) {
    const NDIS_WLAN_BSSID_EX& e = entry.fixed;
    ConnectPlan plan;
    plan.encryption = EncryptionText(entry);
    plan.wpaKind = WpaKind(ReadWpaElement(entry));
    // WPA2-only is tested first, so it is the reason given when an entry meets both conditions.
    if (ReadWpa2Only(entry)) {
        plan.refusal = JoinRefusal::Wpa2Only;
    } else if (plan.wpaKind == 1) {
        plan.refusal = JoinRefusal::Enterprise;
    }
    plan.joinable = plan.refusal == JoinRefusal::None;
    plan.hidden = e.InfrastructureMode == Ndis802_11Infrastructure && e.Ssid.SsidLength == 0;
    plan.asksSecurity = e.Privacy != 0 || plan.wpaKind == 2 || plan.wpaKind == 3;
    if (plan.wpaKind == 2 || plan.wpaKind == 3) {
        plan.presetAuthenType = 2;
        // Any encryption text other than exactly "TKIP" presets AES (1).
        plan.presetEncryType = plan.encryption == "TKIP" ? 0 : 1;
    } else {
        plan.presetAuthenType = 0;
        plan.presetEncryType = 1;
    }
    return plan;
}

JoinSecurity JoinSecurityOf(const ConnectPlan& plan, bool securityConfirmed, const ConnectSettings& s) {
    if (!plan.asksSecurity || !securityConfirmed) {
        return JoinSecurity::Open;
    }
    // This has to come before the EncryType test: with WPA-PSK an EncryType of 1 is AES, not WEP.
    // BuildConnectRequest tests in the same order.
    if (s.AuthenType > 1) {
        return JoinSecurity::Wpa;
    }
    return s.AuthenType == 1 || s.EncryType == 1 ? JoinSecurity::Wep : JoinSecurity::Open;
}

JoinSecurity JoinSecurityOf(const PROFILE_DATA& r) {
    if (r.enumAuthenMode == Ndis802_11AuthModeWPAPSK || r.enumAuthenMode == Ndis802_11AuthModeWPANone ||
        r.enumAuthenMode == Ndis802_11AuthModeWPA) {
        return JoinSecurity::Wpa;
    }
    if (r.enumAuthenMode == Ndis802_11AuthModeShared || r.enumEncryStatus == Ndis802_11WEPEnabled) {
        return JoinSecurity::Wep;
    }
    return JoinSecurity::Open;
}

std::optional<PROFILE_DATA> BuildConnectRequest(const BssidEntry& entry, const ConnectPlan& plan,
                                                bool securityConfirmed, ConnectSettings& s) {
    const NDIS_WLAN_BSSID_EX& e = entry.fixed;
    PROFILE_DATA r;
    r.lRtsThre = 2347;
    r.lFragThre = 0;
    r.enumPreamType = Qw802_11PreambleAuto;
    r.enumNetworkType = static_cast<NDIS_802_11_NETWORK_INFRASTRUCTURE>(e.InfrastructureMode);
    r.lTxPower = 0;
    r.enumPSMode = Ndis802_11PowerModeCAM;
    r.bACCam = NO;
    r.lFreq = 0;
    auto authen = Ndis802_11AuthModeOpen;
    auto encry = Ndis802_11WEPDisabled;

    if (securityConfirmed) {
        if (s.AuthenType > 1) {
            // The network name salts the pre-shared key, so a hidden entry, whose own name is
            // empty, must use the typed one or the key would not match the network's.
            const NDIS_802_11_SSID salt = plan.hidden ? s.SsidSet : entrySsid(e);
            auto block = wpaKeyBlock(s, ssidBytes(salt));
            if (!block) {
                qwlog::debug(qwlog::Kind::Failure,
                             {kSurveyLogName, "OnConnect", "The pre-shared key could not be made."});
                // SsidSet has not been written yet at this point, so a failure leaves the settings
                // unchanged.
                return std::nullopt;
            }
            r.pWPAKey = std::move(*block);
            authen = e.InfrastructureMode == Ndis802_11Infrastructure ? Ndis802_11AuthModeWPAPSK
                                                                       : Ndis802_11AuthModeWPANone;
            encry = s.EncryType == 0 ? Ndis802_11Encryption2Enabled : Ndis802_11Encryption3Enabled;
        } else if (s.AuthenType == 1 || s.EncryType == 1) {
            // The cast works because 0 and 1 are also the NDIS values for open and shared; higher
            // values took the branch above.
            authen = static_cast<NDIS_802_11_AUTHENTICATION_MODE>(s.AuthenType);
            encry = s.EncryType == 0 ? Ndis802_11WEPDisabled : Ndis802_11WEPEnabled;
            // Keys are numbered from 1 but the arrays and SelKeyIndex from 0, so SelKeyIndex 2
            // marks key 3 as the transmit key. A slot of length 0 gets no block.
            for (int n = 1; n <= 4; ++n) {
                const auto index = static_cast<std::size_t>(n - 1);
                const std::size_t length = std::min<std::size_t>(s.KeyLen[index], WEP_KEY_MATERIAL_MAX);
                if (length == 0) {
                    continue;
                }
                auto block = MakeWepKeyBlock(n, s.SelKeyIndex == n - 1,
                                             std::span<const UCHAR>(s.KeyMaterial[index]).first(length));
                if (block) {
                    r.WEPKey(n) = std::move(*block);
                }
            }
        }
    }
    r.enumAuthenMode = authen;
    r.enumEncryStatus = encry;
    r.bDisassociate = YES;

    if (!plan.hidden) {
        s.SsidSet = entrySsid(e);
    }
    // Ad hoc and hidden networks are joined by name, the rest by the BSSID of the listed access
    // point. bBssid tells ApplyConnection which of the two to send, and r.SSID is not filled in
    // for a BSSID join.
    if (e.InfrastructureMode == Ndis802_11IBSS || plan.hidden) {
        r.SSID = s.SsidSet;
        r.bBssid = NO;
    } else {
        std::memcpy(r.BSSID, e.MacAddress, sizeof(r.BSSID));
        r.bBssid = YES;
    }
    return r;
}
