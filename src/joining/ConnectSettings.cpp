/*
 * Copies the dialogs' input into fixed-size fields, bounding each length before the copy. A hidden
 * name takes two steps: ReceiveHiddenSSID stores the typed bytes, and UseHiddenSsid later makes
 * them the SsidSet that a request is built from.
 */
#include "joining/ConnectSettings.h"

#include <algorithm>

#include "security/SecureWipe.h"

ConnectSettings::~ConnectSettings() {
    qwsec::SecureWipe(KeyMaterial);
    qwsec::SecureWipe(WPAPSK);
}

void ConnectSettings::ReceiveWEPsetting(int authenType, int encryType, int selKeyIndex,
                                        const std::array<std::span<const UCHAR>, 4>& keys,
                                        std::span<const UCHAR> wpaPsk) {
    AuthenType = authenType;
    EncryType = encryType;
    SelKeyIndex = selKeyIndex;
    for (std::size_t n = 0; n < keys.size(); ++n) {
        // A key of 13 bytes is kept and one of 14 counts as 0. The slot is not cleared first, so
        // only its first KeyLen[n] bytes belong to the current key.
        const std::size_t length = keys[n].size() < kWepMaterialBytes ? keys[n].size() : 0;
        KeyLen[n] = static_cast<UCHAR>(length);
        std::copy_n(keys[n].begin(), length, KeyMaterial[n].begin());
    }
    // Clearing first keeps the tail of a longer earlier passphrase from staying behind a shorter
    // one.
    WPAPSK.fill(0);
    const std::size_t pskLength = std::min(wpaPsk.size(), WPAPSK.size());
    std::copy_n(wpaPsk.begin(), pskLength, WPAPSK.begin());
    WPAPSKlen = static_cast<int>(pskLength);
}

bool ConnectSettings::ReceiveHiddenSSID(std::span<const UCHAR> hiddenSsidText) {
    if (hiddenSsidText.size() > HiddenSSIDtext.size()) {
        return false;
    }
    HiddenSSIDlen = static_cast<int>(hiddenSsidText.size());
    std::copy(hiddenSsidText.begin(), hiddenSsidText.end(), HiddenSSIDtext.begin());
    return true;
}

void ConnectSettings::UseHiddenSsid() {
    SsidSet = NDIS_802_11_SSID{};
    const auto length = static_cast<std::size_t>(std::clamp(HiddenSSIDlen, 0, static_cast<int>(kSsidBytes)));
    SsidSet.SsidLength = static_cast<ULONG>(length);
    std::copy_n(HiddenSSIDtext.begin(), length, std::begin(SsidSet.Ssid));
}
