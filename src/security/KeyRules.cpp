/*
 * Decides what the security windows may offer and accept, and turns WEP key text into key bytes.
 * The authentication index steers the judging: the WPA side tests the pre-shared key, the WEP side
 * tests the transmit key and then all four keys, and the first fault found ends the search.
 * Nothing is stored between calls, so an answer depends on the arguments alone. The conversion
 * does not judge its text; entries have to pass the fault check beforehand if bad digits are to
 * stay out of the key.
 */
#include "security/KeyRules.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "security/MathFunc.h"

namespace keyrules {
namespace {

// EncryptionEntries hands out views of these arrays, so they must outlive every call. Their order
// is the meaning of the encryption index: index 1 here is what WepInUse takes for WEP.
constexpr std::array<std::string_view, 2> kWepEntries{"NONE", "WEP"};
constexpr std::array<std::string_view, 2> kWpaEntriesWithAes{"TKIP", "AES"};
constexpr std::array<std::string_view, 1> kWpaEntriesTkipOnly{"TKIP"};

constexpr std::string_view kPskTooShort =
    "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters.";
constexpr std::string_view kPskNotHex =
    "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 64 hexadecimal digital.";
// Past 64 bytes the text is neither a passphrase nor a hexadecimal key.
constexpr std::string_view kPskTooLong =
    "A passphrase has 8 to 63 characters; 64 characters must all be hexadecimal digits";
constexpr std::string_view kPskNotPrintable =
    "Invalid WPA Pre-Shared key. WPA-PSK passphrase should use printable ASCII characters.";

constexpr std::size_t kMinPassphrase = 8;
constexpr std::size_t kHexPreSharedKey = 64;

bool isHexDigit(char ch) { return BtoH(ch) != 255; }

bool isPrintableAscii(char ch) {
    const auto code = static_cast<unsigned char>(ch);
    return code >= 32 && code <= 126;
}

// Two hexadecimal digits make one byte, so 10 or 26 digits give the same 5 or 13 key bytes as the
// ASCII lengths.
bool wepLengthFits(int type, std::size_t n) {
    return type == kHexKeyType ? (n == 10 || n == 26) : (n == 5 || n == 13);
}

std::string wepLengthAlert(int keyNumber, int type) {
    char text[96];
    std::snprintf(text, sizeof text,
                  type == kHexKeyType ? "Invalid WEP key %d length. WEP should be 10 or 26 hexadecimal digits."
                                      : "Invalid WEP key %d length. WEP should be 5 or 13 ASCII characters.",
                  keyNumber);
    return text;
}

// A key with no type selected is not judged: nothing says what it should be.
std::optional<KeyFault> wepKeyFault(const WepKeyEntry& key, int keyNumber, bool emptyPasses) {
    if (key.type != kHexKeyType && key.type != kAsciiKeyType) {
        return std::nullopt;
    }
    // The sweep over all keys lets unused ones stay empty. The transmit key is judged with
    // `emptyPasses` off, so an empty text falls through to the length test and fails there.
    if (key.text.empty() && emptyPasses) {
        return std::nullopt;
    }
    if (!wepLengthFits(key.type, key.text.size())) {
        // The message counts keys from 1, while the field index in the fault counts from 0.
        return KeyFault{wepLengthAlert(keyNumber, key.type), keyNumber - 1};
    }
    // A hexadecimal key with another character would convert into bytes the user
    // never typed.
    if (key.type == kHexKeyType && !std::ranges::all_of(key.text, isHexDigit)) {
        return KeyFault{"WEP key " + std::to_string(keyNumber) + " is not hexadecimal", keyNumber - 1};
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> FamilyOf(int authIndex) {
    switch (authIndex) {
    case 0:
    case 1:
        return kWepFamily;
    case 2:
        return kWpaFamily;
    default:
        return std::nullopt;
    }
}

// Only the WPA family looks at the capability. A capability other than the two tested, or an
// unknown family, gives an empty list.
std::span<const std::string_view> EncryptionEntries(int family, NDIS_802_11_WEP_STATUS capability) {
    if (family == kWepFamily) {
        return kWepEntries;
    }
    if (family == kWpaFamily) {
        if (capability == Ndis802_11Encryption3Enabled) {
            return kWpaEntriesWithAes;
        }
        if (capability == Ndis802_11Encryption2Enabled) {
            return kWpaEntriesTkipOnly;
        }
    }
    return {};
}

// The first test must stay ahead of the second, whose ranges also cover the pair 0, 0. Shared key
// with "NONE" (1, 0) still enables the WEP keys, and WPA-PSK ignores the encryption index. A
// missing encryption selection such as (0, -1) gives none.
std::optional<ControlEnabling> EnablingFor(int authIndex, int encryptionIndex) {
    if (authIndex == 0 && encryptionIndex == 0) {
        return ControlEnabling{false, false};
    }
    if ((authIndex == 0 || authIndex == 1) && (encryptionIndex == 0 || encryptionIndex == 1)) {
        return ControlEnabling{false, true};
    }
    if (authIndex == 2) {
        return ControlEnabling{true, false};
    }
    return std::nullopt;
}

// Encryption index 1 means WEP only in the WEP family's list; in the WPA list it is AES.
// FirstKeyFault therefore finishes the WPA case before it asks here.
bool WepInUse(int authIndex, int encryptionIndex) { return authIndex == 1 || encryptionIndex == 1; }

int TransmitKeyIndex(const KeyEntries& entries) {
    const auto on = std::ranges::find_if(entries.wepKeys, &WepKeyEntry::transmit);
    return on == entries.wepKeys.end() ? 0 : static_cast<int>(on - entries.wepKeys.begin());
}

std::optional<std::string_view> PreSharedKeyFault(std::span<const char> text) {
    const std::size_t n = text.size();
    if (n < kMinPassphrase) {
        return kPskTooShort;
    }
    // Past 64 bytes the derivation refuses the text, so it is refused here, where
    // the user can still correct it.
    if (n > kHexPreSharedKey) {
        return kPskTooLong;
    }
    // Length alone decides how the text is read: 64 bytes are a hexadecimal key, 8 to 63 a
    // passphrase. DerivePreSharedKey converts 64 bytes without checking digits, so they have to be
    // checked here.
    if (n == kHexPreSharedKey) {
        return std::ranges::all_of(text, isHexDigit) ? std::nullopt : std::optional(kPskNotHex);
    }
    if (!std::ranges::all_of(text, isPrintableAscii)) {
        return kPskNotPrintable;
    }
    return std::nullopt;
}

std::optional<KeyFault> FirstKeyFault(const KeyEntries& entries) {
    if (entries.authIndex > 1) {
        if (auto fault = PreSharedKeyFault(entries.preSharedKey)) {
            return KeyFault{std::string(*fault), -1};
        }
        return std::nullopt;
    }
    if (!WepInUse(entries.authIndex, entries.encryptionIndex)) {
        return std::nullopt;
    }
    const int selected = TransmitKeyIndex(entries);
    if (auto fault = wepKeyFault(entries.wepKeys[static_cast<std::size_t>(selected)], selected + 1, false)) {
        return fault;
    }
    // Judges the transmit key a second time, which changes nothing because it has just passed.
    // Among the other keys the lowest-numbered fault is reported.
    for (std::size_t i = 0; i < entries.wepKeys.size(); ++i) {
        if (auto fault = wepKeyFault(entries.wepKeys[i], static_cast<int>(i) + 1, true)) {
            return fault;
        }
    }
    return std::nullopt;
}

UCHAR ConvertWepKeyText(std::span<const char> text, int type, std::span<UCHAR, kKeyMaterialSize> material) {
    // The length has always been kept in one byte, so it counts modulo 256.
    const std::size_t n = text.size() % 256;
    // Clears all 14 bytes, whereas the path below writes just the key bytes and a terminator and
    // leaves the rest of `material` as it was.
    if (n == 0) {
        std::ranges::fill(material, UCHAR{0});
        return 0;
    }
    std::size_t length = 0;
    if (type == kHexKeyType) {
        // An odd last digit is dropped: 11 digits give 5 bytes. Thirty digits would give 15 and
        // are cut to 13.
        length = std::min(n / 2, kMaxWepKeyBytes);
        AtoH(text.first(2 * length), material.first(length));
    } else {
        // ASCII, and also no type selected: whatever was typed, only as much as
        // the material holds.
        length = std::min(n, kMaxWepKeyBytes);
        std::ranges::copy(text.first(length), material.begin());
    }
    // `length` is at most 13, so the terminator still lands inside the 14 bytes.
    material[length] = 0;
    return static_cast<UCHAR>(length);
}

}  // namespace keyrules
