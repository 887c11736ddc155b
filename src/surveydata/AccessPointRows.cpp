/*
 * Turns the raw scan list into the texts of the survey rows. A cursor steps through the entries,
 * and BuildAccessPoint formats the name, address, signal, channel and network type of one before
 * its security texts. Those come from the RSN element when the network offers WPA2 only, otherwise
 * from the WPA element and the privacy bit. BssidEntryAt walks the list with the same kind of
 * cursor, so a row number leads back to its entry as long as rows stay in list order.
 */
#include "surveydata/AccessPointRows.h"

#include <algorithm>

#include "adapter/QW7100Access.h"
#include "surveydata/RsnElement.h"
#include "surveydata/SurveyLog.h"
#include "surveydata/WpaElement.h"
#include "platform/log/Log.h"
#include "state/SharedState.h"

// The row lines carry their texts; a normal build builds none of them.
#define ROW_LINE(...) QW_DEBUG_LINE(qwlog::Kind::Info, kSurveyLogName, __VA_ARGS__)

namespace {

// 5 GHz channels the channel table does not hold, with their frequencies (kHz).
struct ExtraChannel {
    ULONG channel;
    ULONG frequencyKHz;
};
constexpr ExtraChannel kChannelsBeyondTable[] = {{165, 5825000}};

// Takes a finished reading because BuildAccessPoint also needs its authentication text; the WPA
// element is then parsed once per row.
std::string encryptionText(const BssidEntry& entry, const WpaReading& wpa) {
    if (wpa.encryption) {
        ROW_LINE(" RefreshAPList --> strEncryption = " + std::string(*wpa.encryption));
        return std::string(*wpa.encryption);
    }
    // A set privacy bit picks index 0 and a clear one index 1, the reverse of the flag's own
    // value.
    return std::string(strAryEncryption[entry.fixed.Privacy != 0 ? 0 : 1]);
}

}  // namespace

std::string EncryptionText(const BssidEntry& entry) { return encryptionText(entry, ReadWpaElement(entry)); }

std::string ChannelText(ULONG frequencyKHz) {
    if (const auto channel = ChannelByFrequency(frequencyKHz)) {
        return qwlog::format("%u", static_cast<unsigned>(*channel));
    }
    for (const ExtraChannel& extra : kChannelsBeyondTable) {
        if (extra.frequencyKHz == frequencyKHz) {
            return qwlog::format("%u", static_cast<unsigned>(extra.channel));
        }
    }
    // Tested before the fallback below, which would otherwise show "0.000 GHz" for an entry
    // without a frequency.
    if (frequencyKHz == 0) {
        return {};
    }
    // A million kHz make one GHz, so three decimals keep whole megahertz.
    return qwlog::format("%.3f GHz", static_cast<double>(frequencyKHz) / 1e6);
}

AccessPoint BuildAccessPoint(const BssidEntry& entry) {
    const NDIS_WLAN_BSSID_EX& e = entry.fixed;
    AccessPoint row;
    row.SSID = SsidDisplayText(SsidBytes(e.Ssid));
    ROW_LINE("RefreshAPList --> strSSID = " + row.SSID);
    row.BSSID = MacText(e.MacAddress);
    ROW_LINE("RefreshAPList --> strBSSID = " + row.BSSID);
    row.Signal = qwlog::format("%u", QW7100Access::ConvertRssiToSignalQuality(e.Rssi));
    ROW_LINE(" RefreshAPList --> strSignal = " + row.Signal);
    const auto channel = ChannelByFrequency(e.Configuration.DSConfig);
    ROW_LINE(qwlog::format("RefreshAPList --> Freq = %d, nChannel = %d, SSID = %s",
                           static_cast<int>(e.Configuration.DSConfig), static_cast<int>(channel.value_or(0)),
                           row.SSID.c_str()));
    row.Channel = ChannelText(e.Configuration.DSConfig);
    ROW_LINE(" RefreshAPList --> strChannel = " + row.Channel);
    // The mode comes from the scan record, so it is checked against the table's size before it
    // serves as an index.
    row.NetworkType = e.InfrastructureMode < strAryNetworkType.size()
                          ? std::string(strAryNetworkType[e.InfrastructureMode])
                          : std::string();
    ROW_LINE(" RefreshAPList --> strNetworkType = " + row.NetworkType);
    // Stays in the row when the entry is not WPA2 only and its WPA reading has no authentication
    // text.
    row.Authentication = "Unknow";

    // Tried first: a result means there is no WPA element to read, so the row is finished here.
    if (const auto wpa2 = ReadWpa2Only(entry)) {
        row.Authentication = std::string(wpa2->authentication);
        row.Encryption = wpa2->encryption ? std::string(*wpa2->encryption)
                                          : std::string(strAryEncryption[e.Privacy != 0 ? 0 : 1]);
        return row;
    }
    const WpaReading wpa = ReadWpaElement(entry);
    row.Encryption = encryptionText(entry, wpa);
    if (wpa.authentication) {
        row.Authentication = std::string(*wpa.authentication);
        ROW_LINE(" RefreshAPList --> strAuthentication = " + row.Authentication);
    }
    return row;
}

std::vector<AccessPoint> BuildAccessPointRows(std::span<const std::byte> list) {
    std::vector<AccessPoint> rows;
    BssidListCursor cursor(list);
    // No more entries than whole fixed parts fit in the list, whatever
    // NumberOfItems claims: room for them all at once, not a copy per doubling.
    rows.reserve(std::min<std::size_t>(cursor.numberOfItems(), list.size() / NDIS_WLAN_BSSID_EX_FIXED_BYTES));
    while (auto entry = cursor.next()) {
        rows.push_back(BuildAccessPoint(*entry));
    }
    return rows;
}

std::optional<BssidEntry> BssidEntryAt(std::span<const std::byte> list, std::size_t row) {
    BssidListCursor cursor(list);
    // The loop has no bound of its own. The cursor running out ends it and its empty result is the
    // answer: row 5 of a three-entry list gives none.
    for (std::size_t i = 0;; ++i) {
        auto entry = cursor.next();
        if (!entry || i == row) {
            return entry;
        }
    }
}
