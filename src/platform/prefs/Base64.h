#pragma once
// The base64 of <data> elements.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prefs::base64 {

std::string Encode(std::span<const std::uint8_t> bytes);

// Whitespace anywhere is skipped; any other character outside the alphabet,
// or padding followed by more data, gives none.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace prefs::base64
