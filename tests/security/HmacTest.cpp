/*
 * Checks hmac_sha1 against published test vectors and at the key length where the algorithm
 * changes its treatment of the key. Both tests belong to one fixture derived from EachEngine, and
 * the macro at the end instantiates it, so the same expectations are repeated under each engine.
 * The vector test compares digests as hex text, while the boundary test compares raw digests with
 * one another and needs no published value.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "EngineParam.h"
#include "TestBytes.h"
#include "security/MathFunc.h"

namespace {

using testbytes::fromHex;
using testbytes::toHex;

struct Rfc2202Case {
    std::vector<UCHAR> key;
    std::vector<UCHAR> data;
    const char* digest;
};

std::vector<UCHAR> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The table is built on the first call and kept, so the reference stays valid across the repeated
// calls in the loop.
const std::vector<Rfc2202Case>& rfc2202() {
    static const std::vector<Rfc2202Case> cases{
        {std::vector<UCHAR>(20, 0x0b), bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {bytes("Jefe"), bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<UCHAR>(20, 0xaa), std::vector<UCHAR>(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<UCHAR>(50, 0xcd),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::vector<UCHAR>(20, 0x0c), bytes("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        // Keys longer than the 64-byte block are hashed first.
        {std::vector<UCHAR>(80, 0xaa), bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::vector<UCHAR>(80, 0xaa),
         bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    return cases;
}

class HmacSha1 : public EachEngine {};

TEST_P(HmacSha1, Rfc2202Vectors) {
    for (std::size_t i = 0; i < rfc2202().size(); ++i) {
        const auto& c = rfc2202()[i];
        std::array<UCHAR, A_SHA_DIGEST_LEN> digest{};
        // The message comes before the key, each with its own length; the 20-byte result goes to
        // the last argument.
        hmac_sha1(c.data.data(), static_cast<int>(c.data.size()), c.key.data(), static_cast<int>(c.key.size()),
                  digest.data());
        EXPECT_EQ(toHex(digest), c.digest) << "RFC 2202 case " << i + 1;
    }
}

TEST_P(HmacSha1, KeysAreHashedFirstOnlyPastOneBlock) {
    // The block size is the boundary: 64 key bytes are used as they are, 65 are
    // replaced by their digest.
    const std::vector<UCHAR> key(64, 0x42);
    std::array<UCHAR, A_SHA_DIGEST_LEN> asIs{};
    std::array<UCHAR, A_SHA_DIGEST_LEN> hashedKey{};
    A_SHA_CTX ctx;
    A_SHAInit(&ctx);
    A_SHAUpdate(ctx, key);
    A_SHAFinal(ctx, hashedKey);
    std::array<UCHAR, A_SHA_DIGEST_LEN> viaHashedKey{};
    const std::vector<UCHAR> text{'x'};
    hmac_sha1(text, key, asIs);
    hmac_sha1(text, hashedKey, viaHashedKey);
    // Had the 64-byte key been hashed first, both calls would have worked with the same 20 bytes
    // and the digests would be equal.
    EXPECT_NE(asIs, viaHashedKey);

    const std::vector<UCHAR> longKey(65, 0x42);
    std::array<UCHAR, A_SHA_DIGEST_LEN> longDigest{};
    std::array<UCHAR, A_SHA_DIGEST_LEN> longHashed{};
    // The context is started again so that the second digest does not build on what the first left
    // behind.
    A_SHAInit(&ctx);
    A_SHAUpdate(ctx, longKey);
    A_SHAFinal(ctx, hashedKey);
    hmac_sha1(text, longKey, longDigest);
    hmac_sha1(text, hashedKey, longHashed);
    // The 20-byte digest is shorter than a block and is used as it is, so it must give the same
    // result as the 65-byte key it came from.
    EXPECT_EQ(longDigest, longHashed);
}

QW_INSTANTIATE_FOR_EACH_ENGINE(HmacSha1);

}  // namespace
