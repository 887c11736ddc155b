// The compression on the x86-64 SHA extensions, chosen at run time. Only the
// functions marked with the target attribute use the extensions, so the rest of
// the program stays runnable on CPUs without them.
#include "security/Sha1Engine.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QW_SHA1_EXTENSIONS_BUILT 1
#include <cpuid.h>
#include <immintrin.h>

#include <cstddef>
#include <utility>

#define QW_SHA_TARGET __attribute__((target("sha,sse4.1")))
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

// Four rounds. From group 4 on, the message words are derived from the four
// previous groups in the ring `m`; `saved` is the chaining value before the
// previous four rounds, from which the instructions derive this group's E.
template <std::size_t G>
QW_SHA_TARGET [[gnu::always_inline]] inline void roundGroup(__m128i (&m)[4], __m128i& abcd, __m128i& saved,
                                                          __m128i e0) {
    if constexpr (G >= 4) {
        m[G % 4] = _mm_sha1msg2_epu32(
            _mm_xor_si128(_mm_sha1msg1_epu32(m[G % 4], m[(G + 1) % 4]), m[(G + 2) % 4]), m[(G + 3) % 4]);
    }
    __m128i eIn;
    if constexpr (G == 0) {
        eIn = _mm_add_epi32(e0, m[0]);
    } else {
        eIn = _mm_sha1nexte_epu32(saved, m[G % 4]);
    }
    saved = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, eIn, static_cast<int>(G / 5));
}

template <std::size_t... G>
QW_SHA_TARGET [[gnu::always_inline]] inline void allRounds(std::index_sequence<G...>, __m128i (&m)[4], __m128i& abcd,
                                                         __m128i& saved, __m128i e0) {
    (roundGroup<G>(m, abcd, saved, e0), ...);
}

QW_SHA_TARGET [[gnu::always_inline]] inline void compressLanes(Lanes& s, __m128i (&m)[4]) {
    const Lanes start = s;
    __m128i saved = s.abcd;
    allRounds(std::make_index_sequence<20>{}, m, s.abcd, saved, s.e);
    s.e = _mm_sha1nexte_epu32(saved, start.e);
    s.abcd = _mm_add_epi32(s.abcd, start.abcd);
}

QW_SHA_TARGET void compress(State& state, Schedule& block) {
    __m128i m[4] = {topFirst(block[0], block[1], block[2], block[3]),
                    topFirst(block[4], block[5], block[6], block[7]),
                    topFirst(block[8], block[9], block[10], block[11]),
                    topFirst(block[12], block[13], block[14], block[15])};
    Lanes s = toLanes(state);
    compressLanes(s, m);
    state = fromLanes(s);
}

// The whole PRF loop stays in registers: a digest in lanes is already the first
// four block words of the next message, and E sits where word 4 belongs.
QW_SHA_TARGET void iterate(const HmacStates& key, State& u, State& acc, std::uint32_t rounds) {
    const Lanes inner = toLanes(key.inner);
    const Lanes outer = toLanes(key.outer);
    const __m128i marker = topFirst(0, 0x80000000u, 0, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bitLength = topFirst(0, 0, 0, (64 + 20) * 8);
    Lanes uLanes = toLanes(u);
    Lanes accLanes = toLanes(acc);
    for (std::uint32_t r = 0; r < rounds; ++r) {
        Lanes h = inner;
        __m128i innerBlock[4] = {uLanes.abcd, _mm_or_si128(uLanes.e, marker), zero, bitLength};
        compressLanes(h, innerBlock);
        uLanes = outer;
        __m128i outerBlock[4] = {h.abcd, _mm_or_si128(h.e, marker), zero, bitLength};
        compressLanes(uLanes, outerBlock);
        accLanes.abcd = _mm_xor_si128(accLanes.abcd, uLanes.abcd);
        accLanes.e = _mm_xor_si128(accLanes.e, uLanes.e);
    }
    u = fromLanes(uLanes);
    acc = fromLanes(accLanes);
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

constexpr EngineOps kShaExtensions{&compress, &iterate};

}  // namespace

const EngineOps* ShaExtensionOps() {
    static const bool available = cpuHasShaExtensions();
    return available ? &kShaExtensions : nullptr;
}

#else

const EngineOps* ShaExtensionOps() { return nullptr; }

#endif

}  // namespace sha1
