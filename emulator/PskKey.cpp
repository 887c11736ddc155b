/*
 * Derives the key in one OpenSSL call and throws when that call reports failure, so the
 * zero-filled array is not returned as if it were a key.
 */
#include "emulator/PskKey.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace emu {

PskKey derivePskKey(std::string_view passphrase, std::span<const UCHAR> ssid) {
    PskKey key{};
    const int ok = PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()), ssid.data(),
                                          static_cast<int>(ssid.size()), 4096, static_cast<int>(key.size()),
                                          key.data());
    if (ok != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return key;
}

}  // namespace emu
