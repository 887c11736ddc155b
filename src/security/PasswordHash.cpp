// The 802.11i passphrase-to-key mapping on top of the PBKDF2 block.
#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"
#include "security/MathFunc.h"
#include "security/Pbkdf2Block.h"
#include "security/SecureWipe.h"

namespace {

// The cast matters where char is signed: a byte such as 0xE9 must compare as 233 and fail. An
// empty text passes.
bool printableAscii(std::span<const char> password) {
    return std::ranges::all_of(password, [](char ch) {
        const auto code = static_cast<unsigned char>(ch);
        return code >= 32 && code <= 126;
    });
}

std::span<const UCHAR> bytesOf(std::span<const char> text) {
    return {reinterpret_cast<const UCHAR*>(text.data()), text.size()};
}

void reportPasswordError() { qwlog::always("Password error!!\n"); }

}  // namespace

// The characters are checked before the limits, so a bad character is logged even when the SSID
// length or the iteration count would be refused as well.
bool F(std::span<const char> password, std::span<const UCHAR> ssid, int iterations, std::uint32_t count,
       std::span<UCHAR, A_SHA_DIGEST_LEN> output) {
    if (!printableAscii(password)) {
        reportPasswordError();
        return false;
    }
    if (ssid.size() > kMaxSsidLength || iterations < 1) {
        return false;
    }
    // The states replace the passphrase in every HMAC of the block. Whoever holds them can compute
    // the same HMACs, so they are wiped after use.
    sha1::HmacStates key = qwsec::HmacKeyStates(bytesOf(password));
    qwsec::Pbkdf2Sha1Block(key, ssid, static_cast<std::uint32_t>(iterations), count, output);
    qwsec::SecureWipe(std::span<sha1::HmacStates, 1>(&key, 1));
    return true;
}

// A null `ssid` is accepted only with length 0. Negative lengths must be refused before the cast,
// which would turn -1 into a huge size.
bool F(const char* password, const UCHAR* ssid, int ssidlength, int iterations, int count, UCHAR* output) {
    if (password == nullptr || output == nullptr || ssidlength < 0 || (ssid == nullptr && ssidlength != 0)) {
        return false;
    }
    return F(std::span<const char>(password, std::strlen(password)),
             std::span<const UCHAR>(ssid, static_cast<std::size_t>(ssidlength)), iterations,
             static_cast<std::uint32_t>(count), std::span<UCHAR, A_SHA_DIGEST_LEN>(output, A_SHA_DIGEST_LEN));
}

// Unlike F, this tests the lengths first, so an overlong passphrase is refused without a log line.
// The passphrase is absorbed once and both blocks start from the same states: block 1 fills bytes
// 0 to 19 of `output`, block 2 bytes 20 to 39.
int PasswordHash(std::span<const char> password, std::span<const UCHAR> ssid,
                 std::span<UCHAR, kPasswordHashOutputLength> output) {
    if (password.size() > kMaxPassphraseLength || ssid.size() > kMaxSsidLength) {
        return 0;
    }
    // The blocks are computed without going through F, so its character check has to be repeated
    // here, before anything is written.
    if (!printableAscii(password)) {
        // Once per block, as the log has always shown it.
        reportPasswordError();
        reportPasswordError();
        return 0;
    }
    sha1::HmacStates key = qwsec::HmacKeyStates(bytesOf(password));
    qwsec::Pbkdf2Sha1BlockPair(key, ssid, kPskIterations, 1, output);
    qwsec::SecureWipe(std::span<sha1::HmacStates, 1>(&key, 1));
    return 1;
}

int PasswordHash(const char* password, const UCHAR* ssid, int ssidlength, UCHAR* output) {
    if (password == nullptr || output == nullptr || ssidlength < 0 || (ssid == nullptr && ssidlength != 0)) {
        return 0;
    }
    // Reading one byte past the longest passphrase is enough to refuse it.
    const std::size_t length = strnlen(password, kMaxPassphraseLength + 1);
    return PasswordHash(std::span<const char>(password, length),
                        std::span<const UCHAR>(ssid, static_cast<std::size_t>(ssidlength)),
                        std::span<UCHAR, kPasswordHashOutputLength>(output, kPasswordHashOutputLength));
}
