#pragma once
// The security dialog's choices as options: authentication, encryption, the
// WEP key's number, type and the transmit key. The key itself is checked and
// converted by the same rules as the dialog's.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cli/CliArguments.h"
#include "cli/KeySource.h"
#include "records/DriverRecords.h"
#include "security/KeyRules.h"

struct SecurityChoice {
    int authIndex = 0;        // 0 open system, 1 shared key, 2 WPA-PSK (the dialog's list)
    int encryptionIndex = 0;  // NONE / WEP, or TKIP / AES
    int keySlot = 0;          // 0 to 3: where the one key given goes
    int transmitKey = 0;      // 0 to 3
    int keyType = keyrules::kHexKeyType;

    // A pre-shared key or a WEP key is in use.
    bool needsKey() const;
    bool usesPreSharedKey() const { return authIndex > 1; }
};

// The options that choose security, for every command that has them.
inline constexpr std::array<CliOption, 6> kSecurityOptions = {{{"auth", true},
                                                               {"encryption", true},
                                                               {"key-number", true},
                                                               {"transmit-key", true},
                                                               {"key-type", true},
                                                               {"key-file", true}}};

// `preset` changed by the options given; the reason when one says nothing the
// dialog offers.
std::variant<SecurityChoice, std::string> ChooseSecurity(const Invocation& invocation, SecurityChoice preset);

// The dialog's refusal of `key` for `choice`; none when it may be used.
std::optional<std::string> KeyFault(const SecurityChoice& choice, std::string_view key);

// The four WEP keys as the dialog converts them; wiped when they go.
struct ConvertedKeys {
    std::array<std::array<UCHAR, keyrules::kKeyMaterialSize>, 4> material{};
    std::array<UCHAR, 4> length{};
    ConvertedKeys() = default;
    ConvertedKeys(const ConvertedKeys&) = delete;
    ConvertedKeys& operator=(const ConvertedKeys&) = delete;
    ~ConvertedKeys();
};
void ConvertKeys(const SecurityChoice& choice, std::string_view key, ConvertedKeys& keys);

// The words of the dialog's lists, as the commands print them.
std::string_view AuthenticationWord(int authIndex);
std::string_view EncryptionWord(int authIndex, int encryptionIndex);

// The key `choice` uses, read (from --key-file or standard input, asked for by
// `shownName`) and held to the dialog's rules; an empty key when the choice
// uses none. None, with `refusal` saying why, when there is no usable key.
std::optional<SecretLine> ReadChosenKey(CliIo& io, const Invocation& invocation, const SecurityChoice& choice,
                                        const std::string& shownName, std::string& refusal);
