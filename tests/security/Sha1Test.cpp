/*
 * Checks the A_SHA_* functions against fixed SHA-1 digests and against OpenSSL's SHA1, comparing
 * lower-case hex strings. A context goes through A_SHAInit, then updates, then A_SHAFinal;
 * hashWhole does the last two steps and leaves the first to its caller. The TEST_P cases take
 * their parameter through EachEngine and depend on the instantiation at the end, while the
 * bit-count test stands outside it.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <array>
#include <string>
#include <vector>

#include "EngineParam.h"
#include "TestBytes.h"
#include "security/MathFunc.h"

namespace {

using testbytes::asBytes;
using testbytes::toHex;
using Digest = std::array<UCHAR, A_SHA_DIGEST_LEN>;

struct Fips180Vector {
    std::string message;
    const char* digest;
};

const std::vector<Fips180Vector>& fips180Vectors() {
    static const std::vector<Fips180Vector> vectors{
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    return vectors;
}

// Expects a context that is already initialised or has just been finalised. It doesn't reset one,
// so bytes left from an earlier update would become part of this digest.
std::string hashWhole(A_SHA_CTX& ctx, const std::string& message) {
    Digest out{};
    A_SHAUpdate(ctx, asBytes(message));
    A_SHAFinal(ctx, out);
    return toHex(out);
}

class Sha1 : public EachEngine {};

TEST_P(Sha1, Fips180VectorsWholeAndInOddPieces) {
    for (const auto& v : fips180Vectors()) {
        A_SHA_CTX ctx;
        A_SHAInit(&ctx);
        EXPECT_EQ(hashWhole(ctx, v.message), v.digest) << "whole, length " << v.message.size();

        // Piece sizes that cross the 64-byte block at every offset.
        A_SHAInit(&ctx);
        // The sizes are used in rotation and the last piece is cut to what remains: the 56-byte
        // message goes in as 1, 3, 7, 13 and 32. The empty message gets no update at all.
        const std::array<std::size_t, 6> pieces{1, 3, 7, 13, 61, 64 + 65};
        std::size_t at = 0;
        for (std::size_t i = 0; at < v.message.size(); ++i) {
            const std::size_t n = std::min(pieces[i % pieces.size()], v.message.size() - at);
            A_SHAUpdate(&ctx, reinterpret_cast<const UCHAR*>(v.message.data() + at), static_cast<int>(n));
            at += n;
        }
        Digest out{};
        A_SHAFinal(&ctx, out.data());
        EXPECT_EQ(toHex(out), v.digest) << "in pieces, length " << v.message.size();
    }
}

TEST_P(Sha1, FinalLeavesTheContextReadyForTheNextMessage) {
    A_SHA_CTX ctx;
    A_SHAInit(&ctx);
    // These 70 bytes fill one block and leave 6 over, so a final that kept buffered bytes or the
    // old count would spoil the next digest.
    hashWhole(ctx, "something else entirely, longer than one block of sixty-four bytes....");
    EXPECT_EQ(hashWhole(ctx, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(ctx.lenW, 0);
    EXPECT_EQ(ctx.sizeLo, 0u);
}

TEST_P(Sha1, UpdateWithNoLengthOrANegativeOneAddsNothing) {
    A_SHA_CTX ctx;
    A_SHAInit(&ctx);
    const UCHAR junk[4] = {1, 2, 3, 4};
    A_SHAUpdate(&ctx, junk, 0);
    A_SHAUpdate(&ctx, junk, -4);
    // A null pointer with a positive length must be ignored too. All three calls share the context
    // hashed below, so a single byte taken in would change the result.
    A_SHAUpdate(&ctx, nullptr, 4);
    EXPECT_EQ(hashWhole(ctx, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_P(Sha1, AgreesWithAnIndependentImplementationAcrossThePaddingBoundaries) {
    std::string message;
    // Padding needs a further block once a message leaves fewer than 9 bytes in its last one, so
    // the digest path changes between 55 and 56, 119 and 120, and 183 and 184.
    for (std::size_t length = 0; length <= 200; ++length) {
        Digest reference{};
        SHA1(reinterpret_cast<const unsigned char*>(message.data()), message.size(), reference.data());
        A_SHA_CTX ctx;
        A_SHAInit(&ctx);
        ASSERT_EQ(hashWhole(ctx, message), toHex(reference)) << "length " << length;
        message += static_cast<char>('!' + length % 90);
    }
}

TEST(Sha1Length, TheBitCountCarriesIntoItsHighWord) {
    // Past 2^32 bits (512 MiB) the low word wraps; the high word must take the carry.
    A_SHA_CTX ctx;
    A_SHAInit(&ctx);
    // Eight short of 2^32: the first byte adds 8 bits and wraps the low word to 0 with a carry of
    // 1, the second makes it 8 without another carry.
    ctx.sizeLo = 0xFFFFFFF8u;
    const UCHAR bytes[2] = {'a', 'b'};
    A_SHAUpdate(&ctx, bytes, 1);
    EXPECT_EQ(ctx.sizeHi, 1u);
    EXPECT_EQ(ctx.sizeLo, 0u);
    A_SHAUpdate(&ctx, bytes + 1, 1);
    EXPECT_EQ(ctx.sizeHi, 1u);
    EXPECT_EQ(ctx.sizeLo, 8u);
}

QW_INSTANTIATE_FOR_EACH_ENGINE(Sha1);

}  // namespace
