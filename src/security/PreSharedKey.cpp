// The pre-shared key rule of the connection code.
#include <algorithm>

#include "security/MathFunc.h"
#include "security/SecureWipe.h"

bool DerivePreSharedKey(std::span<const UCHAR> text, std::span<const UCHAR> ssid, std::span<UCHAR, 32> key) {
    constexpr std::size_t kHexDigits = 2 * kPreSharedKeyLength;
    std::array<UCHAR, kPasswordHashOutputLength> buffer{};
    bool derived = true;
    if (text.size() == kHexDigits) {
        AtoH(std::span<const char>(reinterpret_cast<const char*>(text.data()), text.size()),
             std::span(buffer).first<kPreSharedKeyLength>());
    } else {
        derived = PasswordHash(std::span<const char>(reinterpret_cast<const char*>(text.data()), text.size()), ssid,
                               buffer) == 1;
    }
    // A refused derivation must not leave anything usable as a key: the caller
    // then builds no request at all.
    if (derived) {
        std::ranges::copy(std::span(buffer).first<kPreSharedKeyLength>(), key.begin());
    } else {
        std::ranges::fill(key, UCHAR{0});
    }
    qwsec::SecureWipe(buffer);
    return derived;
}
