/*
 * Turns one scan-list entry into the flat record for the profile editor. The short overload only
 * works out the WPA kind and passes it on; the long one copies name, address and mode, then takes
 * authentication and encryption from that kind or, for other kinds, from the Privacy flag.
 */
#include "surveydata/SurveyedNetwork.h"

#include <algorithm>

#include "records/NetworkText.h"
#include "surveydata/AccessPointRows.h"
#include "surveydata/WpaElement.h"
#include "state/SharedState.h"

SurveyedNetwork SurveyedNetworkOf(const BssidEntry& entry) {
    return SurveyedNetworkOf(entry, WpaKind(ReadWpaElement(entry)));
}

SurveyedNetwork SurveyedNetworkOf(const BssidEntry& entry, unsigned wpaKind) {
    const NDIS_WLAN_BSSID_EX& e = entry.fixed;
    SurveyedNetwork n;
    n.ssid = SsidBytes(e.Ssid);
    std::copy(std::begin(e.MacAddress), std::end(e.MacAddress), n.bssid.begin());
    n.networkType = static_cast<int>(e.InfrastructureMode);
    n.channel = static_cast<int>(ChannelByFrequency(e.Configuration.DSConfig).value_or(ChannelFreqTable[0].lChannel));
    const unsigned k = wpaKind;
    if (k == 2 || k == 3) {
        n.authenticationMode = k == 2 ? Ndis802_11AuthModeWPAPSK : Ndis802_11AuthModeWPANone;
        // Only the exact text "TKIP" gives Encryption2; any other answer ends as Encryption3.
        n.encryptionStatus = EncryptionText(entry) == "TKIP" ? Ndis802_11Encryption2Enabled
                                                              : Ndis802_11Encryption3Enabled;
    } else {
        n.authenticationMode = Ndis802_11AuthModeOpen;
        n.encryptionStatus = e.Privacy != 0 ? Ndis802_11WEPEnabled : Ndis802_11WEPDisabled;
    }
    return n;
}
