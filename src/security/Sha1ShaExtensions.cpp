// The compression on the x86-64 SHA extensions, chosen at run time. Only the
// functions marked with the target attribute use the extensions, so the rest of
// the program stays runnable on CPUs without them.
#include "security/Sha1Engine.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QW_SHA1_EXTENSIONS_BUILT 1
#include <cpuid.h>
#include <immintrin.h>

#include <cstddef>
#include <span>
#include <utility>

#include "security/SecureWipe.h"
#include "security/Sha1Padding.h"

#define QW_SHA_TARGET __attribute__((target("sha,sse4.1")))
#define QW_SHA_INLINE __attribute__((target("sha,sse4.1"), always_inline)) inline
#else
#define QW_SHA1_EXTENSIONS_BUILT 0
#endif

namespace sha1 {

#if QW_SHA1_EXTENSIONS_BUILT
namespace {

// The instructions keep the chaining value lane-reversed (A in the top lane) and
// E alone in the top lane of its own register; blocks are four words per lane
// group, first word on top.
struct Lanes {
    __m128i abcd;
    __m128i e;
};

QW_SHA_TARGET inline __m128i topFirst(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) {
    return _mm_set_epi32(static_cast<int>(w0), static_cast<int>(w1), static_cast<int>(w2), static_cast<int>(w3));
}

QW_SHA_TARGET inline Lanes toLanes(const State& s) {
    return {topFirst(s[0], s[1], s[2], s[3]), topFirst(s[4], 0, 0, 0)};
}

QW_SHA_TARGET inline State fromLanes(const Lanes& l) {
    return {static_cast<std::uint32_t>(_mm_extract_epi32(l.abcd, 3)),
            static_cast<std::uint32_t>(_mm_extract_epi32(l.abcd, 2)),
            static_cast<std::uint32_t>(_mm_extract_epi32(l.abcd, 1)),
            static_cast<std::uint32_t>(_mm_extract_epi32(l.abcd, 0)),
            static_cast<std::uint32_t>(_mm_extract_epi32(l.e, 3))};
}

// Four rounds on each of L independent blocks. From group 4 on, the message words
// are derived from the four previous groups in the ring `m`; `saved` is the
// chaining value before the previous four rounds, from which the instructions
// derive this group's E.
template <std::size_t L>
struct LaneRegisters {
    __m128i m[L][4];
    __m128i abcd[L];
    __m128i saved[L];
    __m128i e0[L];
};

template <std::size_t G, std::size_t L>
QW_SHA_INLINE void roundGroup(LaneRegisters<L>& r) {
#pragma GCC unroll 4
    for (std::size_t l = 0; l < L; ++l) {
        __m128i (&m)[4] = r.m[l];
        if constexpr (G >= 4) {
            m[G % 4] = _mm_sha1msg2_epu32(
                _mm_xor_si128(_mm_sha1msg1_epu32(m[G % 4], m[(G + 1) % 4]), m[(G + 2) % 4]), m[(G + 3) % 4]);
        }
        __m128i eIn;
        if constexpr (G == 0) {
            eIn = _mm_add_epi32(r.e0[l], m[0]);
        } else {
            eIn = _mm_sha1nexte_epu32(r.saved[l], m[G % 4]);
        }
        r.saved[l] = r.abcd[l];
        r.abcd[l] = _mm_sha1rnds4_epu32(r.abcd[l], eIn, static_cast<int>(G / 5));
    }
}

template <std::size_t L, std::size_t... G>
QW_SHA_INLINE void allRounds(std::index_sequence<G...>, LaneRegisters<L>& r) {
    (roundGroup<G>(r), ...);
}

// `blocks[l]` is lane l's block, four words per register, first word on top.
template <std::size_t L>
QW_SHA_INLINE void compressLanes(Lanes (&s)[L], const __m128i (&blocks)[L][4]) {
    LaneRegisters<L> r;
#pragma GCC unroll 4
    for (std::size_t l = 0; l < L; ++l) {
        for (std::size_t i = 0; i < 4; ++i) {
            r.m[l][i] = blocks[l][i];
        }
        r.abcd[l] = s[l].abcd;
        r.saved[l] = s[l].abcd;
        r.e0[l] = s[l].e;
    }
    allRounds<L>(std::make_index_sequence<20>{}, r);
#pragma GCC unroll 4
    for (std::size_t l = 0; l < L; ++l) {
        s[l].e = _mm_sha1nexte_epu32(r.saved[l], s[l].e);
        s[l].abcd = _mm_add_epi32(r.abcd[l], s[l].abcd);
    }
}

QW_SHA_TARGET void compress(State& state, Schedule& block) {
    __m128i blocks[1][4] = {{topFirst(block[0], block[1], block[2], block[3]),
                             topFirst(block[4], block[5], block[6], block[7]),
                             topFirst(block[8], block[9], block[10], block[11]),
                             topFirst(block[12], block[13], block[14], block[15])}};
    Lanes s[1] = {toLanes(state)};
    compressLanes(s, blocks);
    state = fromLanes(s[0]);
    // The block may be a key XOR-ed with a pad: it must not outlive the call.
    qwsec::SecureWipe(std::span(blocks[0]));
    qwsec::SecureWipe(std::span(s));
}

// The whole PRF loop stays in registers: a digest in lanes is already the first
// four block words of the next message, and E sits where word 4 belongs.
template <std::size_t L>
QW_SHA_INLINE void iterateLanes(const HmacStates& key, std::span<State, L> u,
                                                            std::span<State, L> acc, std::uint32_t rounds) {
    const Lanes inner = toLanes(key.inner);
    const Lanes outer = toLanes(key.outer);
    const __m128i marker = topFirst(0, 0x80000000u, 0, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bitLength = topFirst(0, 0, 0, kDigestAfterKeyBlockBits);
    Lanes uLanes[L];
    Lanes accLanes[L];
    for (std::size_t l = 0; l < L; ++l) {
        uLanes[l] = toLanes(u[l]);
        accLanes[l] = toLanes(acc[l]);
    }
    for (std::uint32_t round = 0; round < rounds; ++round) {
        Lanes h[L];
        __m128i blocks[L][4];
#pragma GCC unroll 4
        for (std::size_t l = 0; l < L; ++l) {
            h[l] = inner;
            blocks[l][0] = uLanes[l].abcd;
            blocks[l][1] = _mm_or_si128(uLanes[l].e, marker);
            blocks[l][2] = zero;
            blocks[l][3] = bitLength;
        }
        compressLanes(h, blocks);
#pragma GCC unroll 4
        for (std::size_t l = 0; l < L; ++l) {
            uLanes[l] = outer;
            blocks[l][0] = h[l].abcd;
            blocks[l][1] = _mm_or_si128(h[l].e, marker);
        }
        compressLanes(uLanes, blocks);
#pragma GCC unroll 4
        for (std::size_t l = 0; l < L; ++l) {
            accLanes[l].abcd = _mm_xor_si128(accLanes[l].abcd, uLanes[l].abcd);
            accLanes[l].e = _mm_xor_si128(accLanes[l].e, uLanes[l].e);
        }
    }
    for (std::size_t l = 0; l < L; ++l) {
        u[l] = fromLanes(uLanes[l]);
        acc[l] = fromLanes(accLanes[l]);
    }
    // accLanes holds blocks of the derived key; the caller wipes its own copy only.
    qwsec::SecureWipe(std::span(uLanes));
    qwsec::SecureWipe(std::span(accLanes));
}

QW_SHA_TARGET void iterate(const HmacStates& key, State& u, State& acc, std::uint32_t rounds) {
    iterateLanes<1>(key, std::span<State, 1>(&u, 1), std::span<State, 1>(&acc, 1), rounds);
}

QW_SHA_TARGET void iteratePair(const HmacStates& key, std::array<State, 2>& u, std::array<State, 2>& acc,
                               std::uint32_t rounds) {
    iterateLanes<2>(key, std::span<State, 2>(u), std::span<State, 2>(acc), rounds);
}

bool cpuHasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool vectorBasics = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
    if (!vectorBasics || __get_cpuid_max(0, nullptr) < 7) {
        return false;
    }
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_SHA) != 0;
}

constexpr EngineOps kShaExtensions{&compress, &iterate, &iteratePair};

}  // namespace

const EngineOps* ShaExtensionOps() {
    static const bool available = cpuHasShaExtensions();
    return available ? &kShaExtensions : nullptr;
}

#else

const EngineOps* ShaExtensionOps() { return nullptr; }

#endif

}  // namespace sha1
