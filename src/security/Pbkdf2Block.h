#pragma once
// One PBKDF2-HMAC-SHA1 block for any password and salt, with the HMAC key
// absorbed once so that every further iteration costs two compressions. The
// passphrase rules (characters, lengths) belong to the callers.
#include <cstdint>
#include <span>

#include "records/NdisTypes.h"
#include "security/Sha1Engine.h"

namespace qwsec {

// The chaining values after the ipad and the opad block of `key`.
sha1::HmacStates HmacKeyStates(std::span<const UCHAR> key);

// U1 ^ ... ^ U`iterations` for block `index`; `iterations` of 0 counts as 1.
void Pbkdf2Sha1Block(const sha1::HmacStates& key, std::span<const UCHAR> salt, std::uint32_t iterations,
                     std::uint32_t index, std::span<UCHAR, 20> block);

// Blocks `firstIndex` and `firstIndex` + 1 one after the other, computed side by
// side at about the cost of one.
void Pbkdf2Sha1BlockPair(const sha1::HmacStates& key, std::span<const UCHAR> salt, std::uint32_t iterations,
                         std::uint32_t firstIndex, std::span<UCHAR, 40> blocks);

}  // namespace qwsec
