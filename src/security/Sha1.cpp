// SHA-1 in its streaming form: bytes are shifted into the block words one at a
// time and the block is compressed after every 64th byte.
#include <cstddef>

#include "security/MathFunc.h"
#include "security/SecureWipe.h"
#include "security/Sha1Engine.h"

namespace {

void shaHashBlock(A_SHA_CTX& ctx) { sha1::ActiveOps().compress(ctx.H, ctx.W); }

void addByte(A_SHA_CTX& ctx, UCHAR byte) {
    auto& word = ctx.W[static_cast<std::size_t>(ctx.lenW / 4)];
    // Four shifts push out whatever the word held before, so W needs no clearing between blocks.
    // The bytes 61 62 63 80 (hex) become 0x61626380, first byte on top.
    word = (word << 8) | byte;
    if (++ctx.lenW == 64) {
        shaHashBlock(ctx);
        ctx.lenW = 0;
    }
}

void countBits(A_SHA_CTX& ctx) {
    ctx.sizeLo += 8;
    // A sum below 8 means the low half wrapped, so one is carried into the high half.
    if (ctx.sizeLo < 8) {
        ++ctx.sizeHi;
    }
}

}  // namespace

void A_SHAInit(A_SHA_CTX* ctx) {
    if (ctx == nullptr) {
        return;
    }
    ctx->H = sha1::kInitialState;
    ctx->W.fill(0);
    ctx->lenW = 0;
    ctx->sizeHi = 0;
    ctx->sizeLo = 0;
}

void A_SHAUpdate(A_SHA_CTX& ctx, std::span<const UCHAR> dataIn) {
    for (UCHAR byte : dataIn) {
        addByte(ctx, byte);
        countBits(ctx);
    }
}

void A_SHAUpdate(A_SHA_CTX* ctx, const UCHAR* dataIn, int len) {
    // A negative length must stop here, as the cast to size_t would turn it into a huge one.
    if (ctx == nullptr || dataIn == nullptr || len <= 0) {
        return;
    }
    A_SHAUpdate(*ctx, std::span<const UCHAR>(dataIn, static_cast<std::size_t>(len)));
}

void A_SHAFinal(A_SHA_CTX& ctx, std::span<UCHAR, A_SHA_DIGEST_LEN> hashout) {
    const std::uint32_t bitsHi = ctx.sizeHi;
    const std::uint32_t bitsLo = ctx.sizeLo;
    // Padding uses addByte without countBits, so it never enters the message length.
    addByte(ctx, 0x80);
    // After 55 message bytes the marker already reaches 56 and no zero is added; after 60, zeros
    // finish this block and run on to byte 56 of the next.
    while (ctx.lenW != 56) {
        addByte(ctx, 0x00);
    }
    // These eight bytes, high word first, fill the block to 64 and so trigger the last compression
    // before H is read.
    for (const std::uint32_t word : {bitsHi, bitsLo}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            addByte(ctx, static_cast<UCHAR>(word >> shift));
        }
    }
    for (std::size_t i = 0; i < A_SHA_DIGEST_LEN; ++i) {
        hashout[i] = static_cast<UCHAR>(ctx.H[i / 4] >> (24 - 8 * (i % 4)));
    }
    // The context may hold key-derived bytes (HMAC pads); clear it for good.
    qwsec::SecureWipe(std::span<A_SHA_CTX, 1>(&ctx, 1));
    // Wiping also cleared the starting state, so it is set again for the next message.
    A_SHAInit(&ctx);
}

void A_SHAFinal(A_SHA_CTX* ctx, UCHAR* hashout) {
    if (ctx == nullptr || hashout == nullptr) {
        return;
    }
    A_SHAFinal(*ctx, std::span<UCHAR, A_SHA_DIGEST_LEN>(hashout, A_SHA_DIGEST_LEN));
}
