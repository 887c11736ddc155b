/*
 * Turns command-line options into a security choice, then checks, converts and reads the key that
 * goes with it. ChooseSecurity lays the options over a preset, and ReadChosenKey asks for a key
 * only if the choice needs one and holds it to KeyFault. KeyFault and ConvertKeys both spread the
 * single key over four WEP slots through entriesOf, so the entries that are checked and the ones
 * that are converted are built alike.
 */
#include "cli/SecurityChoice.h"

#include <charconv>

#include "security/SecureWipe.h"

namespace {

// Maps the user's 1 to 4 onto slots 0 to 3, so "3" gives 2. from_chars skips no blanks and the end
// test refuses leftovers, so " 3", "3x", an empty text and a number too large for int all give
// none.
std::optional<int> keyNumber(const std::string& text) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 1 || number > 4) {
        return std::nullopt;
    }
    return number - 1;
}

}  // namespace

bool SecurityChoice::needsKey() const { return usesPreSharedKey() || keyrules::WepInUse(authIndex, encryptionIndex); }

// `choice` is a copy, so a refusal halfway leaves the caller's preset as it was. The order
// matters: the encryption words are judged by the authentication just chosen, and --transmit-key
// has to come after --key-number to override it.
std::variant<SecurityChoice, std::string> ChooseSecurity(const Invocation& invocation, SecurityChoice choice) {
    if (const auto auth = invocation.value("auth")) {
        const int before = choice.authIndex;
        if (*auth == "open") {
            choice.authIndex = 0;
        } else if (*auth == "shared") {
            choice.authIndex = 1;
        } else if (*auth == "wpa-psk") {
            choice.authIndex = 2;
        } else {
            return "--auth is open, shared or wpa-psk, not '" + *auth + "'";
        }
        // Another family offers other encryption entries; the dialog then shows its first.
        if (keyrules::FamilyOf(before) != keyrules::FamilyOf(choice.authIndex)) {
            // The old index cannot be carried over, since 1 means WEP in one list and AES in the
            // other. A change of family that ends at WPA-PSK lands on TKIP (0), one that ends at
            // open or shared on WEP (1).
            choice.encryptionIndex = choice.authIndex > 1 ? 0 : 1;
        }
    }
    if (const auto encryption = invocation.value("encryption")) {
        const bool wpa = choice.authIndex > 1;
        if (!wpa && (*encryption == "none" || *encryption == "wep")) {
            choice.encryptionIndex = *encryption == "wep" ? 1 : 0;
        } else if (wpa && (*encryption == "tkip" || *encryption == "aes")) {
            choice.encryptionIndex = *encryption == "aes" ? 1 : 0;
        } else {
            return wpa ? "with WPA-PSK --encryption is tkip or aes, not '" + *encryption + "'"
                       : "with open or shared authentication --encryption is none or wep, not '" + *encryption + "'";
        }
    }
    if (const auto number = invocation.value("key-number")) {
        const auto slot = keyNumber(*number);
        if (!slot) {
            return "--key-number is 1, 2, 3 or 4, not '" + *number + "'";
        }
        choice.keySlot = *slot;
        // The transmit key follows the slot: --key-number 3 alone gives keySlot 2 and transmitKey
        // 2.
        choice.transmitKey = *slot;
    }
    if (const auto transmit = invocation.value("transmit-key")) {
        const auto slot = keyNumber(*transmit);
        if (!slot) {
            return "--transmit-key is 1, 2, 3 or 4, not '" + *transmit + "'";
        }
        choice.transmitKey = *slot;
    }
    if (const auto type = invocation.value("key-type")) {
        if (*type == "hex") {
            choice.keyType = keyrules::kHexKeyType;
        } else if (*type == "ascii") {
            choice.keyType = keyrules::kAsciiKeyType;
        } else {
            return "--key-type is hex or ascii, not '" + *type + "'";
        }
    }
    return choice;
}

namespace {

// The entries are given spans over `key`, so its storage must stay alive for as long as they are
// used.
keyrules::KeyEntries entriesOf(const SecurityChoice& choice, std::string_view key) {
    keyrules::KeyEntries entries;
    entries.authIndex = choice.authIndex;
    entries.encryptionIndex = choice.encryptionIndex;
    if (choice.usesPreSharedKey()) {
        entries.preSharedKey = std::span<const char>(key.data(), key.size());
    }
    for (std::size_t i = 0; i < entries.wepKeys.size(); ++i) {
        // With WEP and keySlot 2 only the third entry gets the text; with a pre-shared key all
        // four stay empty.
        const bool given = static_cast<int>(i) == choice.keySlot && !choice.usesPreSharedKey();
        entries.wepKeys[i].text = given ? std::span<const char>(key.data(), key.size()) : std::span<const char>();
        // The dialog's other key types stay at their first entry.
        entries.wepKeys[i].type = given ? choice.keyType : keyrules::kHexKeyType;
        entries.wepKeys[i].transmit = static_cast<int>(i) == choice.transmitKey;
    }
    return entries;
}

}  // namespace

std::optional<std::string> KeyFault(const SecurityChoice& choice, std::string_view key) {
    if (auto fault = keyrules::FirstKeyFault(entriesOf(choice, key))) {
        return std::move(fault->message);
    }
    return std::nullopt;
}

// The header deletes copying, so this object holds the one set of converted bytes there is to
// wipe.
ConvertedKeys::~ConvertedKeys() { qwsec::SecureWipe(material); }

// Without WEP `keys` is left as it came, so a fresh object keeps its zero lengths. KeyFault's
// check is not repeated here.
void ConvertKeys(const SecurityChoice& choice, std::string_view key, ConvertedKeys& keys) {
    if (!keyrules::WepInUse(choice.authIndex, choice.encryptionIndex)) {
        return;
    }
    const keyrules::KeyEntries entries = entriesOf(choice, key);
    for (std::size_t i = 0; i < entries.wepKeys.size(); ++i) {
        keys.length[i] = keyrules::ConvertWepKeyText(entries.wepKeys[i].text, entries.wepKeys[i].type, keys.material[i]);
    }
}

std::string_view AuthenticationWord(int authIndex) {
    switch (authIndex) {
    case 1:
        return "Shared Key";
    case 2:
        return "WPA-PSK";
    default:
        return "Open System";
    }
}

// The same encryptionIndex reads differently by authentication: 1 is AES for WPA-PSK and WEP
// otherwise.
std::string_view EncryptionWord(int authIndex, int encryptionIndex) {
    if (authIndex > 1) {
        return encryptionIndex == 1 ? "AES" : "TKIP";
    }
    return encryptionIndex == 1 ? "WEP" : "NONE";
}

// `refusal` is written only on the two failing paths. An empty SecretLine means that no key is
// needed, which callers must tell apart from none.
std::optional<SecretLine> ReadChosenKey(CliIo& io, const Invocation& invocation, const SecurityChoice& choice,
                                        const std::string& shownName, std::string& refusal) {
    if (!choice.needsKey()) {
        return SecretLine();
    }
    KeyReading reading = ReadKey(io, invocation.value("key-file"),
                                 (choice.usesPreSharedKey() ? "Passphrase for " : "WEP key for ") + shownName + ": ");
    if (!reading.key) {
        refusal = reading.refusal;
        return std::nullopt;
    }
    if (auto fault = KeyFault(choice, reading.key->view())) {
        refusal = *fault;
        return std::nullopt;
    }
    return std::move(reading.key);
}
