// The FIPS 180-1 compression in portable C++. The schedule runs in a 16-word
// ring, so in the PRF loop, where most block words are fixed padding, the
// compiler can fold those words away once the rounds are unrolled. The rounds
// are written for several independent blocks side by side, but only one lane
// is used: see iteratePair.
#include <bit>
#include <cstddef>

#include "security/SecureWipe.h"
#include "security/Sha1Engine.h"
#include "security/Sha1Padding.h"

namespace sha1 {
namespace {

using Block = std::array<std::uint32_t, 16>;

template <std::size_t L>
[[gnu::always_inline]] inline void compressLanes(std::array<State, L>& h, std::array<Block, L>& w) {
    std::array<std::uint32_t, L> a, b, c, d, e;
    for (std::size_t l = 0; l < L; ++l) {
        a[l] = h[l][0];
        b[l] = h[l][1];
        c[l] = h[l][2];
        d[l] = h[l][3];
        e[l] = h[l][4];
    }
#pragma GCC unroll 80
    for (std::size_t t = 0; t < 80; ++t) {
#pragma GCC unroll 4
        for (std::size_t l = 0; l < L; ++l) {
            std::uint32_t wt = 0;
            if (t < 16) {
                wt = w[l][t];
            } else {
                wt = std::rotl(w[l][(t - 3) & 15] ^ w[l][(t - 8) & 15] ^ w[l][(t - 14) & 15] ^ w[l][t & 15], 1);
                w[l][t & 15] = wt;
            }
            std::uint32_t f = 0;
            std::uint32_t k = 0;
            if (t < 20) {
                f = d[l] ^ (b[l] & (c[l] ^ d[l]));
                k = 0x5A827999u;
            } else if (t < 40) {
                f = b[l] ^ c[l] ^ d[l];
                k = 0x6ED9EBA1u;
            } else if (t < 60) {
                f = (b[l] & c[l]) | (d[l] & (b[l] | c[l]));
                k = 0x8F1BBCDCu;
            } else {
                f = b[l] ^ c[l] ^ d[l];
                k = 0xCA62C1D6u;
            }
            const std::uint32_t temp = std::rotl(a[l], 5) + f + e[l] + k + wt;
            e[l] = d[l];
            d[l] = c[l];
            c[l] = std::rotl(b[l], 30);
            b[l] = a[l];
            a[l] = temp;
        }
    }
    for (std::size_t l = 0; l < L; ++l) {
        h[l][0] += a[l];
        h[l][1] += b[l];
        h[l][2] += c[l];
        h[l][3] += d[l];
        h[l][4] += e[l];
    }
}

void compress(State& state, Schedule& block) {
    std::array<Block, 1> w{};
    for (std::size_t i = 0; i < w[0].size(); ++i) {
        w[0][i] = block[i];
    }
    std::array<State, 1> h{state};
    compressLanes(h, w);
    state = h[0];
    // The block may be a key XOR-ed with a pad, and the schedule left in the ring
    // gives the block back: neither may outlive the call.
    qwsec::SecureWipe(w);
    qwsec::SecureWipe(h);
}

// One PRF call per lane on a 20-byte message: the message and its padding make
// exactly one block after the precomputed ipad/opad block.
template <std::size_t L>
[[gnu::always_inline]] inline void prfLanes(const HmacStates& key, std::array<State, L>& u) {
    std::array<State, L> inner;
    std::array<Block, L> innerBlocks;
    for (std::size_t l = 0; l < L; ++l) {
        inner[l] = key.inner;
        innerBlocks[l] = DigestMessageBlock(u[l]);
    }
    compressLanes(inner, innerBlocks);
    std::array<Block, L> outerBlocks;
    for (std::size_t l = 0; l < L; ++l) {
        u[l] = key.outer;
        outerBlocks[l] = DigestMessageBlock(inner[l]);
    }
    compressLanes(u, outerBlocks);
}

template <std::size_t L>
void iterateLanes(const HmacStates& key, std::array<State, L>& u, std::array<State, L>& acc, std::uint32_t rounds) {
    for (std::uint32_t r = 0; r < rounds; ++r) {
        prfLanes(key, u);
        for (std::size_t l = 0; l < L; ++l) {
            for (std::size_t i = 0; i < acc[l].size(); ++i) {
                acc[l][i] ^= u[l][i];
            }
        }
    }
}

void iterate(const HmacStates& key, State& u, State& acc, std::uint32_t rounds) {
    std::array<State, 1> uLanes{u};
    std::array<State, 1> accLanes{acc};
    iterateLanes(key, uLanes, accLanes, rounds);
    u = uLanes[0];
    acc = accLanes[0];
    // acc is a block of the derived key; the caller wipes its own copy only.
    qwsec::SecureWipe(uLanes);
    qwsec::SecureWipe(accLanes);
}

// One chain after the other: two interleaved scalar chains spill registers and
// were measured slower than this.
void iteratePair(const HmacStates& key, std::array<State, 2>& u, std::array<State, 2>& acc, std::uint32_t rounds) {
    iterate(key, u[0], acc[0], rounds);
    iterate(key, u[1], acc[1], rounds);
}

constexpr EngineOps kPortable{&compress, &iterate, &iteratePair};

}  // namespace

const EngineOps& PortableOps() { return kPortable; }

}  // namespace sha1
