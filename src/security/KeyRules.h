#pragma once
// The security option rules of the two security windows, without the widgets:
// which encryption entries an authentication choice offers, which key controls
// are enabled, which key entries may be used and how WEP key text becomes key
// bytes. The windows read their controls, ask here and act on the answer.
//
// Key text arrives as the bytes of its 8-bit form; lengths are byte counts.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/DriverRecords.h"
#include "records/NdisTypes.h"

namespace keyrules {

inline constexpr int kWepFamily = 0;
inline constexpr int kWpaFamily = 1;
inline constexpr int kHexKeyType = 0;
inline constexpr int kAsciiKeyType = 1;
inline constexpr std::size_t kWepKeyCount = 4;
inline constexpr std::size_t kKeyMaterialSize = 14;  // at most 13 key bytes and a terminator
inline constexpr std::size_t kMaxWepKeyBytes = kKeyMaterialSize - 1;

// 0 (open system) and 1 (shared key) are the WEP family, 2 (WPA-PSK) the WPA
// family; any other index, such as no selection, has none.
std::optional<int> FamilyOf(int authIndex);

// The encryption entries of a family, in list order, for the card's capability.
std::span<const std::string_view> EncryptionEntries(int family, NDIS_802_11_WEP_STATUS capability);

struct ControlEnabling {
    bool preSharedKey;
    bool wepKeys;
};
// None for a combination the rules leave as it is.
std::optional<ControlEnabling> EnablingFor(int authIndex, int encryptionIndex);

// Shared key, or "WEP" chosen in the WEP family's list.
bool WepInUse(int authIndex, int encryptionIndex);

struct WepKeyEntry {
    std::span<const char> text;
    int type = -1;  // combo index; -1 for no selection
    bool transmit = false;
};

struct KeyEntries {
    int authIndex = -1;
    int encryptionIndex = -1;
    std::span<const char> preSharedKey;
    std::array<WepKeyEntry, kWepKeyCount> wepKeys;
};

// 0 to 3: the first key marked for transmitting; key 1 when none is.
int TransmitKeyIndex(const KeyEntries& entries);

// An entry that may not be used: the alert text and the field to correct.
struct KeyFault {
    std::string message;
    int wepKey = -1;  // 0 to 3 for a WEP key; -1 for the pre-shared key
    bool operator==(const KeyFault&) const = default;
};

// The first entry that may not be used, or none when the entries may be used.
// The transmit key is judged first and must not be empty.
std::optional<KeyFault> FirstKeyFault(const KeyEntries& entries);

// What each key field accepts, shown with it before anything is refused.
inline constexpr std::string_view kWepKeyAccepts = "5 or 13 characters, or 10 or 26 hexadecimal digits";
inline constexpr std::string_view kPreSharedKeyAccepts = "8 to 63 characters, or 64 hexadecimal digits";

// The alert text for a pre-shared key text that may not be used, or none.
std::optional<std::string_view> PreSharedKeyFault(std::span<const char> text);

// Converts one WEP key into `material` and returns its length in key bytes. Never
// writes more than 13 key bytes and the terminator, whatever the text or type.
UCHAR ConvertWepKeyText(std::span<const char> text, int type, std::span<UCHAR, kKeyMaterialSize> material);

}  // namespace keyrules
