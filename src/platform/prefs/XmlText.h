#pragma once
// Character data as the XML parser hands it over before references are
// replaced. The parser's own replacement writes a reference to U+0000 as a
// zero byte that ends the string, and takes references to characters XML has
// no place for; here such a reference makes the text unreadable instead.
#include <optional>
#include <string>
#include <string_view>

namespace prefs::xmltext {

// `raw` with the five predefined entities and every character reference
// replaced. Other entity references stay as they are written (they are never
// expanded). None when a character reference is cut short, malformed, or names
// a code point that is not an XML character.
std::optional<std::string> Unescaped(std::string_view raw);

}  // namespace prefs::xmltext
