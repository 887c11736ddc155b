/*
 * Converts between hex text and bytes, and views text as bytes, so that tests can compare binary
 * results as readable strings.
 */
#pragma once
// Byte helpers for the vectors below, independent of the code under test.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testbytes {

inline std::vector<std::uint8_t> fromHex(std::string_view hex) {
    auto nibble = [](char c) -> std::uint8_t {
        const std::string digits = "0123456789abcdef";
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61) and leaves '0' to '9' unchanged, so
        // both cases are accepted.
        const auto at = digits.find(static_cast<char>(c | 0x20));
        if (at == std::string::npos) {
            throw std::invalid_argument("not a hex digit");
        }
        return static_cast<std::uint8_t>(at);
    };
    std::vector<std::uint8_t> bytes;
    // Stops before an unpaired last digit: "abc" gives the single byte 0xab.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return bytes;
}

inline std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (auto b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// The span borrows the text's storage, so the text must outlive it.
inline std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace testbytes
