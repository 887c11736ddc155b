/*
 * Computes PBKDF2 blocks with HMAC-SHA1 from hash states that have already absorbed the padded
 * key. HmacKeyStates has to run first; its result is only read afterwards, so one pair of states
 * serves several blocks. The first round uses the streaming hash because the salt varies in
 * length, and the remaining rounds are handed to the active SHA-1 operations, which work on 32-bit
 * words. Intermediate values are wiped before each block function returns.
 */
#include "security/Pbkdf2Block.h"

#include <algorithm>
#include <cstddef>

#include "security/MathFunc.h"
#include "security/SecureWipe.h"

namespace qwsec {
namespace {

constexpr std::size_t kBlockBytes = 64;

// Each word takes four bytes, the first ending up highest: 01 02 03 04 becomes 0x01020304.
sha1::State wordsOf(std::span<const UCHAR, 20> digest) {
    sha1::State words{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        words[i / 4] = (words[i / 4] << 8) | digest[i];
    }
    return words;
}

void bytesOf(const sha1::State& words, std::span<UCHAR, 20> digest) {
    for (std::size_t i = 0; i < digest.size(); ++i) {
        digest[i] = static_cast<UCHAR>(words[i / 4] >> (24 - 8 * (i % 4)));
    }
}

// Expects at most 64 key bytes, since later ones would be ignored; HmacKeyStates shortens longer
// keys first.
sha1::State absorbPad(std::span<const UCHAR> key, UCHAR pad) {
    sha1::Schedule block{};
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const UCHAR byte = static_cast<UCHAR>((i < key.size() ? key[i] : 0) ^ pad);
        block[i / 4] = (block[i / 4] << 8) | byte;
    }
    sha1::State state = sha1::kInitialState;
    sha1::ActiveOps().compress(state, block);
    SecureWipe(block);
    return state;
}

// A streaming context that continues after the 64-byte key block of `state`.
A_SHA_CTX resumedAfterKeyBlock(const sha1::State& state) {
    A_SHA_CTX ctx;
    A_SHAInit(&ctx);
    ctx.H = state;
    // The key block counts towards the message length that SHA-1 appends at the end. Without these
    // 512 bits the digest would be wrong.
    ctx.sizeLo = kBlockBytes * 8;
    return ctx;
}

}  // namespace

sha1::HmacStates HmacKeyStates(std::span<const UCHAR> key) {
    std::array<UCHAR, A_SHA_DIGEST_LEN> hashedKey{};
    if (key.size() > kBlockBytes) {
        A_SHA_CTX ctx;
        A_SHAInit(&ctx);
        A_SHAUpdate(ctx, key);
        A_SHAFinal(ctx, hashedKey);
        key = hashedKey;
    }
    sha1::HmacStates states{absorbPad(key, 0x36), absorbPad(key, 0x5C)};
    SecureWipe(hashedKey);
    return states;
}

namespace {

// U1 = HMAC(key, salt || index), through the streaming hash from the absorbed key.
sha1::State firstPrf(const sha1::HmacStates& key, std::span<const UCHAR> salt, std::uint32_t index) {
    // PBKDF2 appends the block index high byte first, so index 1 is hashed as 00 00 00 01.
    const std::array<UCHAR, 4> indexBytes{static_cast<UCHAR>(index >> 24), static_cast<UCHAR>(index >> 16),
                                          static_cast<UCHAR>(index >> 8), static_cast<UCHAR>(index)};
    std::array<UCHAR, A_SHA_DIGEST_LEN> digest{};
    A_SHA_CTX ctx = resumedAfterKeyBlock(key.inner);
    A_SHAUpdate(ctx, salt);
    A_SHAUpdate(ctx, indexBytes);
    A_SHAFinal(ctx, digest);
    ctx = resumedAfterKeyBlock(key.outer);
    // The inner digest is absorbed before the outer one overwrites it, so one buffer is enough.
    A_SHAUpdate(ctx, digest);
    A_SHAFinal(ctx, digest);
    const sha1::State u = wordsOf(digest);
    SecureWipe(digest);
    return u;
}

}  // namespace

void Pbkdf2Sha1Block(const sha1::HmacStates& key, std::span<const UCHAR> salt, std::uint32_t iterations,
                     std::uint32_t index, std::span<UCHAR, 20> block) {
    sha1::State u = firstPrf(key, salt, index);
    sha1::State acc = u;
    // U1 is already in `acc`, so 4096 iterations leave 4095 to run.
    if (iterations > 1) {
        sha1::ActiveOps().iterate(key, u, acc, iterations - 1);
    }
    bytesOf(acc, block);
    SecureWipe(u);
    SecureWipe(acc);
}

void Pbkdf2Sha1BlockPair(const sha1::HmacStates& key, std::span<const UCHAR> salt, std::uint32_t iterations,
                         std::uint32_t firstIndex, std::span<UCHAR, 40> blocks) {
    // Both chains share the key and salt and differ only in the index, which lets them advance
    // together.
    std::array<sha1::State, 2> u{firstPrf(key, salt, firstIndex), firstPrf(key, salt, firstIndex + 1)};
    std::array<sha1::State, 2> acc = u;
    if (iterations > 1) {
        sha1::ActiveOps().iteratePair(key, u, acc, iterations - 1);
    }
    bytesOf(acc[0], blocks.first<20>());
    bytesOf(acc[1], blocks.last<20>());
    SecureWipe(u);
    SecureWipe(acc);
}

}  // namespace qwsec
