#pragma once
// The SHA-1 compression behind every hash here, in two forms: portable C++, and
// the x86-64 SHA extensions where the CPU has them. The choice is made once, at
// the first hash, from what the CPU reports; tests and benchmarks may pin the
// portable form to compare both on the same input.
#include <array>
#include <cstdint>

namespace sha1 {

enum class Engine { Portable, ShaExtensions };

using State = std::array<std::uint32_t, 5>;
// Words 0..15 hold the block (as numbers, already big-endian decoded); the
// portable compression expands the schedule into the rest in place.
using Schedule = std::array<std::uint32_t, 80>;

inline constexpr State kInitialState{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// The HMAC key already absorbed: the chaining values after the ipad and the opad
// block. Each PRF call then costs two compressions.
struct HmacStates {
    State inner;
    State outer;
};

struct EngineOps {
    void (*compress)(State& state, Schedule& block);
    // Runs `rounds` more PRF calls: u = HMAC(key, u) each time, XOR-ed into acc.
    void (*iterate)(const HmacStates& key, State& u, State& acc, std::uint32_t rounds);
    // The same for two independent chains under one key, with their rounds
    // interleaved: one chain alone leaves most of the CPU waiting on latency.
    void (*iteratePair)(const HmacStates& key, std::array<State, 2>& u, std::array<State, 2>& acc,
                        std::uint32_t rounds);
};

bool ShaExtensionsSupported();
Engine ActiveEngine();
// Selects the engine for all later hashing and returns the one now in use: asking
// for the extensions where the CPU lacks them keeps the portable engine.
Engine UseEngine(Engine wanted);

const EngineOps& ActiveOps();

// The engines themselves, for the dispatcher.
const EngineOps& PortableOps();
const EngineOps* ShaExtensionOps();  // nullptr where they cannot be built or run

}  // namespace sha1
