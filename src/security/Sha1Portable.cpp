// The FIPS 180-1 compression in portable C++. The schedule runs in a 16-word
// ring, so in the PRF loop, where most block words are fixed padding, the
// compiler can fold those words away once the rounds are unrolled.
#include <bit>
#include <cstddef>

#include "security/Sha1Engine.h"
#include "security/Sha1Padding.h"

namespace sha1 {
namespace {

using Block = std::array<std::uint32_t, 16>;

[[gnu::always_inline]] inline void compressRing(State& h, Block w) {
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
#pragma GCC unroll 80
    for (std::size_t t = 0; t < 80; ++t) {
        std::uint32_t wt = 0;
        if (t < 16) {
            wt = w[t];
        } else {
            wt = std::rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
            w[t & 15] = wt;
        }
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (t < 20) {
            f = d ^ (b & (c ^ d));
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (d & (b | c));
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = std::rotl(a, 5) + f + e + k + wt;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

void compress(State& state, Schedule& block) {
    Block w{};
    for (std::size_t i = 0; i < w.size(); ++i) {
        w[i] = block[i];
    }
    compressRing(state, w);
}

// One PRF call on a 20-byte message: the message and its padding make exactly
// one block after the precomputed ipad/opad block.
[[gnu::always_inline]] inline void prf(const HmacStates& key, State& u) {
    State inner = key.inner;
    compressRing(inner, DigestMessageBlock(u));
    u = key.outer;
    compressRing(u, DigestMessageBlock(inner));
}

void iterate(const HmacStates& key, State& u, State& acc, std::uint32_t rounds) {
    for (std::uint32_t r = 0; r < rounds; ++r) {
        prf(key, u);
        for (std::size_t i = 0; i < acc.size(); ++i) {
            acc[i] ^= u[i];
        }
    }
}

constexpr EngineOps kPortable{&compress, &iterate};

}  // namespace

const EngineOps& PortableOps() { return kPortable; }

}  // namespace sha1
