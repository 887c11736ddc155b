#pragma once
// What the survey page has received from its two dialogs: the network name of
// the connection being built, the security choice and the keys. The values
// stay from one connection attempt to the next, as the page keeps them.
#include <array>
#include <span>

#include "records/DriverRecords.h"

inline constexpr std::size_t kWepMaterialBytes = 14;
inline constexpr std::size_t kPskTextBytes = 64;
inline constexpr std::size_t kSsidBytes = 32;

struct ConnectSettings {
    NDIS_802_11_SSID SsidSet{};
    int AuthenType = 0;  // 0 open system, 1 shared key, 2 WPA-PSK
    int EncryType = 0;   // 0 NONE / TKIP, 1 WEP / AES
    int SelKeyIndex = 0;
    std::array<UCHAR, 4> KeyLen{};  // Key1Len ... Key4Len
    std::array<std::array<UCHAR, kWepMaterialBytes>, 4> KeyMaterial{};
    int WPAPSKlen = 0;
    std::array<UCHAR, kPskTextBytes> WPAPSK{};
    int HiddenSSIDlen = 0;
    std::array<UCHAR, kSsidBytes> HiddenSSIDtext{};

    ConnectSettings() = default;
    ConnectSettings(const ConnectSettings&) = default;
    ConnectSettings& operator=(const ConnectSettings&) = default;
    ~ConnectSettings();  // the keys do not outlive the page

    // The security dialog's hand-over. A length beyond its field is cut to the
    // field (the dialog never sends one); a key length beyond 13 counts as 0.
    void ReceiveWEPsetting(int authenType, int encryType, int selKeyIndex,
                           const std::array<std::span<const UCHAR>, 4>& keys, std::span<const UCHAR> wpaPsk);
    // The hidden SSID dialog's hand-over; false (nothing stored) for a name over
    // 32 bytes, which the dialog refuses before it gets here.
    bool ReceiveHiddenSSID(std::span<const UCHAR> hiddenSsidText);
    // SsidSet = the typed hidden name.
    void UseHiddenSsid();
};
