#pragma once
// Strict UTF-8 reading and writing for the property-list code.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace prefs::utf8 {

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes taken from the text
};

// The character starting at `at`, or none when the bytes there are not strict
// UTF-8 (overlong forms, surrogates, above U+10FFFF, cut short).
std::optional<CodePoint> DecodeAt(std::string_view text, std::size_t at);

bool IsValid(std::string_view text);

void Append(std::string& out, char32_t c);

}  // namespace prefs::utf8
