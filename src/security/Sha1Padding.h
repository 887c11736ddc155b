#pragma once
// The one block that follows the 64-byte HMAC key block when the message is a
// 20-byte digest: the digest, the 0x80 marker, zeros and the bit length 84 * 8.
#include <array>
#include <cstdint>

#include "security/Sha1Engine.h"

namespace sha1 {

inline constexpr std::uint32_t kDigestAfterKeyBlockBits = (64 + 20) * 8;

inline std::array<std::uint32_t, 16> DigestMessageBlock(const State& digest) {
    return {digest[0], digest[1], digest[2], digest[3], digest[4], 0x80000000u, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            kDigestAfterKeyBlockBits};
}

}  // namespace sha1
