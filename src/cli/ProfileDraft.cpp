/*
 * Builds a complete profile record from a draft and a key text. Each field is stored as text, with
 * fixed values for those the draft doesn't carry. Key slots that aren't used are still written, as
 * empty strings, so a record has the same fields whatever its security.
 */
#include "cli/ProfileDraft.h"

#include <algorithm>

#include "platform/prefs/ByteText.h"

namespace {

// The editor's threshold fields as it opens them.
constexpr const char* kRtsThreshold = "2347";
constexpr const char* kFragmentationThreshold = "2346";
constexpr int kChannels = 14;

}  // namespace

ProfileRecord MakeProfileRecord(const ProfileDraft& draft, std::string_view key) {
    namespace k = profilekeys;
    const SecurityChoice& s = draft.security;
    ProfileRecord r;
    const auto put = [&r](std::string_view name, std::string value) { r.set(name, prefs::Value(std::move(value))); };
    put(k::ProfileName, draft.name);
    put(k::AcPowerCam, "0");
    put(k::AuthenticationType, std::to_string(s.authIndex));
    // The range test comes before the conversion: 14 is kept, while 0 and 15 both become 1.
    put(k::Channel, std::to_string(draft.channel >= 1 && draft.channel <= kChannels ? draft.channel : 1));
    put(k::EncryptionType, std::to_string(s.encryptionIndex));
    put(k::FragmentationThreshold, kFragmentationThreshold);
    put(k::NetworkType, std::to_string(draft.networkType == 1 ? 1 : 0));
    put(k::PreambleType, "0");
    put(k::PowerSaveMode, "0");
    put(k::RtsThreshold, kRtsThreshold);
    put(k::Ssid, prefs::TextFromBytes(draft.ssidBytes));
    put(k::TxPower, "0");
    put(k::Bssid, draft.bssidText);

    ConvertedKeys keys;
    const bool wep = s.authIndex == 1 || s.encryptionIndex == 1;
    if (wep) {
        ConvertKeys(s, key, keys);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        std::string stored;
        if (wep) {
            // The limit keeps the span within the longest allowed key whatever length the
            // conversion reports.
            const auto length = std::min<std::size_t>(keys.length[i], keyrules::kMaxWepKeyBytes);
            stored = prefs::TextFromBytes(std::span<const std::uint8_t>(keys.material[i].data(), length));
        }
        put(k::WepKey[i], std::move(stored));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // Only the chosen slot takes the chosen key type; the other three are marked as
        // hexadecimal.
        put(k::WepKeyType[i], std::to_string(static_cast<int>(i) == s.keySlot ? s.keyType : keyrules::kHexKeyType));
    }
    put(k::WepKeyUse, std::to_string(s.transmitKey));
    // The key text is stored here only for a pre-shared key; otherwise the field is written empty.
    put(k::WpaPsk, s.usesPreSharedKey() ? prefs::TextFromBytes(key) : std::string());
    return r;
}
