#pragma once
// Clears key material in a way the optimiser may not drop as a dead store: the
// buffers wiped here are about to go out of scope, which is exactly when a plain
// memset would be removed.
#include <array>
#include <span>
#include <string.h>  // explicit_bzero
#include <type_traits>

namespace qwsec {

template <class T, std::size_t N>
    requires std::is_trivially_copyable_v<T>
void SecureWipe(std::span<T, N> area) {
    if (!area.empty()) {
        explicit_bzero(area.data(), area.size_bytes());
    }
}

template <class T, std::size_t N>
void SecureWipe(std::array<T, N>& area) {
    SecureWipe(std::span<T, N>(area));
}

}  // namespace qwsec
