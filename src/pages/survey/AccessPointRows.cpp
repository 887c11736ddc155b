/*
 * Turns the adapter's raw scan list into the text rows of the survey table, and finds the entry
 * behind a row again. Both BuildAccessPointRows and BssidEntryAt step through the list with a
 * BssidListCursor from its start, and this shared walk is what keeps row numbers and entries in
 * step. Each entry becomes display strings, with the WPA element's reading taking precedence over
 * the plain privacy flag. EncryptionText repeats that choice for a single entry, so a change to
 * the rule belongs in both places.
 */
#include "pages/survey/AccessPointRows.h"

#include <algorithm>

#include "adapter/QW7100Access.h"
#include "pages/survey/SurveyLog.h"
#include "pages/survey/WpaElement.h"
#include "platform/log/Log.h"
#include "shell/state/SharedState.h"

namespace {

void info(const std::string& detail) {
    // The switch removes the write at compile time, but callers still build the string they pass
    // in.
    if constexpr (qwlog::kDebugSwitch) {
        qwlog::writeLine("**** " + std::string(kSurveyLogName) + detail + " ****\n");
    }
}

}  // namespace


std::string EncryptionText(const BssidEntry& entry) {
    const WpaReading wpa = ReadWpaElement(entry);
    if (wpa.encryption) {
        info(" -  RefreshAPList --> strEncryption = " + std::string(*wpa.encryption));
        return std::string(*wpa.encryption);
    }
    return std::string(strAryEncryption[entry.fixed.Privacy != 0 ? 0 : 1]);
}

AccessPoint BuildAccessPoint(const BssidEntry& entry) {
    const NDIS_WLAN_BSSID_EX& e = entry.fixed;
    AccessPoint row;
    row.SSID = SsidDisplayText(SsidBytes(e.Ssid));
    info(" - RefreshAPList --> strSSID = " + row.SSID);
    row.BSSID = MacText(e.MacAddress);
    info(" - RefreshAPList --> strBSSID = " + row.BSSID);
    row.Signal = qwlog::format("%u", QW7100Access::ConvertRssiToSignalQuality(e.Rssi));
    info(" -  RefreshAPList --> strSignal = " + row.Signal);
    // A frequency without a channel gives an empty text in the row, while the log line shows it as
    // 0.
    const auto channel = ChannelByFrequency(e.Configuration.DSConfig);
    info(qwlog::format(" - RefreshAPList --> Freq = %d, nChannel = %d, SSID = %s",
                       static_cast<int>(e.Configuration.DSConfig), static_cast<int>(channel.value_or(0)),
                       row.SSID.c_str()));
    row.Channel = channel ? qwlog::format("%u", static_cast<unsigned>(*channel)) : std::string();
    info(" -  RefreshAPList --> strChannel = " + row.Channel);
    // Provisional value from the privacy flag: index 0 when it is set, 1 when it is clear. The WPA
    // reading below replaces it if it names a cipher.
    row.Encryption = std::string(strAryEncryption[e.Privacy != 0 ? 0 : 1]);
    // The mode comes from the entry itself, so it is checked against the table's size before it is
    // used as an index.
    row.NetworkType = e.InfrastructureMode < strAryNetworkType.size()
                          ? std::string(strAryNetworkType[e.InfrastructureMode])
                          : std::string();
    info(" -  RefreshAPList --> strNetworkType = " + row.NetworkType);
    row.Authentication = "Unknow";

    const WpaReading wpa = ReadWpaElement(entry);
    if (wpa.encryption) {
        row.Encryption = std::string(*wpa.encryption);
        info(" -  RefreshAPList --> strEncryption = " + row.Encryption);
    }
    if (wpa.authentication) {
        row.Authentication = std::string(*wpa.authentication);
        info(" -  RefreshAPList --> strAuthentication = " + row.Authentication);
    }
    return row;
}

std::vector<AccessPoint> BuildAccessPointRows(std::span<const std::byte> list) {
    std::vector<AccessPoint> rows;
    BssidListCursor cursor(list);
    while (auto entry = cursor.next()) {
        rows.push_back(BuildAccessPoint(*entry));
    }
    return rows;
}

std::optional<BssidEntry> BssidEntryAt(std::span<const std::byte> list, std::size_t row) {
    BssidListCursor cursor(list);
    // The loop needs no bound of its own, because the cursor running out ends it. With two entries
    // and row 2, the third next() is empty and that empty result is returned.
    for (std::size_t i = 0;; ++i) {
        auto entry = cursor.next();
        if (!entry || i == row) {
            return entry;
        }
    }
}
