#pragma once
// A stored profile: a dictionary of strings under the 23 keys below, and the
// rules by which its values are read back.
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/NdisTypes.h"
#include "platform/prefs/PropertyList.h"
#include "platform/prefs/StoredNumber.h"

using ProfileRecord = prefs::Dict;
using ProfileList = std::vector<ProfileRecord>;

namespace profilekeys {
inline constexpr std::string_view ProfileName = "Profile Name";
inline constexpr std::string_view AcPowerCam = "AC Power CAM";
inline constexpr std::string_view AuthenticationType = "Authentication Type";
inline constexpr std::string_view Channel = "Channel";
inline constexpr std::string_view EncryptionType = "Encryption Type";
inline constexpr std::string_view FragmentationThreshold = "Fragmentation Threshold";
inline constexpr std::string_view NetworkType = "Network Type";
inline constexpr std::string_view PreambleType = "Preamble Type";
inline constexpr std::string_view PowerSaveMode = "Power Save Mode";
inline constexpr std::string_view RtsThreshold = "RTS Threshold";
inline constexpr std::string_view Ssid = "SSID";
inline constexpr std::string_view TxPower = "Tx Power";
inline constexpr std::string_view Bssid = "BSSID";
inline constexpr std::array<std::string_view, 4> WepKey = {"WEPKey1", "WEPKey2", "WEPKey3", "WEPKey4"};
inline constexpr std::array<std::string_view, 4> WepKeyType = {"WEPKey1 Type", "WEPKey2 Type", "WEPKey3 Type",
                                                               "WEPKey4 Type"};
inline constexpr std::string_view WepKeyUse = "WEPKeyUse";
inline constexpr std::string_view WpaPsk = "WPAPSK";
inline constexpr std::string_view ActiveProfileFlag = "Active Profile Flag";
}  // namespace profilekeys

// The value under `key`; empty when it is missing.
std::string TextOf(const ProfileRecord& record, std::string_view key);
// The value under `key` by the leading-integer rule.
int NumberOf(const ProfileRecord& record, std::string_view key);
// The bytes a byte-valued key ("SSID", "BSSID", the keys) holds.
std::string BytesOf(const ProfileRecord& record, std::string_view key);

// "%02X%02X%02X%02X%02X%02X".
std::string BssidText(const std::array<UCHAR, 6>& bssid);
// Exactly twelve hexadecimal digits, either case; none for anything else.
std::optional<std::array<UCHAR, 6>> ParseBssidText(std::string_view text);

// "PROF" and one more than the highest number of a name beginning with "PROF"
// (in any case); never beyond INT_MAX.
std::string GetNextProfileName(const ProfileList& records);

// "Active Profile Flag" = "YES" and the profile's own entries, unchanged.
ProfileRecord MakeActiveRecord(const ProfileRecord& profile);

// Whether `profile` is the one the active-profile list records: the same
// "Profile Name" for the same network name, with "Active Profile Flag" "YES".
// A deleted profile's record marks nothing, nor does one whose name came back
// for another network.
bool IsActiveProfile(const ProfileRecord& profile, const ProfileList& active);
