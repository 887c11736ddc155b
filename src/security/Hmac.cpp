// HMAC-SHA1 (block size 64) on the streaming SHA-1.
#include <algorithm>
#include <cstddef>

#include "security/MathFunc.h"
#include "security/SecureWipe.h"

// Hashes the inner pad and the text, then the outer pad and that first digest. `digest` is written
// only in the last step, after text and key have been consumed, so it may overlap either of them.
void hmac_sha1(std::span<const UCHAR> text, std::span<const UCHAR> key, std::span<UCHAR, A_SHA_DIGEST_LEN> digest) {
    constexpr std::size_t kBlock = 64;
    A_SHA_CTX ctx;
    std::array<UCHAR, A_SHA_DIGEST_LEN> hashedKey{};
    // A key of exactly 64 bytes is used as it is. A longer one must shrink to its 20-byte digest
    // here, or the copies below would run past the pads.
    if (key.size() > kBlock) {
        A_SHAInit(&ctx);
        A_SHAUpdate(ctx, key);
        A_SHAFinal(ctx, hashedKey);
        key = hashedKey;
    }
    // One byte longer than the block, as the pads have always been; only the
    // first 64 bytes enter the hash.
    std::array<UCHAR, kBlock + 1> k_ipad{};
    std::array<UCHAR, kBlock + 1> k_opad{};
    std::ranges::copy(key, k_ipad.begin());
    std::ranges::copy(key, k_opad.begin());
    // Positions beyond a short key hold zero and so become the bare pad byte.
    for (std::size_t i = 0; i < kBlock; ++i) {
        k_ipad[i] ^= 0x36;
        k_opad[i] ^= 0x5C;
    }
    std::array<UCHAR, A_SHA_DIGEST_LEN> inner{};
    A_SHAInit(&ctx);
    A_SHAUpdate(ctx, std::span(k_ipad).first<kBlock>());
    A_SHAUpdate(ctx, text);
    A_SHAFinal(ctx, inner);

    A_SHAInit(&ctx);
    A_SHAUpdate(ctx, std::span(k_opad).first<kBlock>());
    A_SHAUpdate(ctx, inner);
    A_SHAFinal(ctx, digest);

    // The pads give back the key when XORed with their constants, so they are wiped like the key
    // itself.
    qwsec::SecureWipe(k_ipad);
    qwsec::SecureWipe(k_opad);
    qwsec::SecureWipe(inner);
    qwsec::SecureWipe(hashedKey);
}

void hmac_sha1(const UCHAR* text, int text_len, const UCHAR* key, int key_len, UCHAR* digest) {
    if (digest == nullptr) {
        return;
    }
    const auto length = [](const UCHAR* data, int len) {
        return data == nullptr || len <= 0 ? std::size_t{0} : static_cast<std::size_t>(len);
    };
    hmac_sha1(std::span<const UCHAR>(text, length(text, text_len)), std::span<const UCHAR>(key, length(key, key_len)),
              std::span<UCHAR, A_SHA_DIGEST_LEN>(digest, A_SHA_DIGEST_LEN));
}
