/*
 * Replaces references in raw character data in one pass from left to right. Unescaped copies the
 * text between ampersands, hands numeric references to CharacterReference and compares the others
 * with the predefined names. Replaced text is not scanned again, so "&amp;lt;" gives "&lt;".
 */
#include "platform/prefs/XmlText.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/prefs/Utf8.h"

namespace prefs::xmltext {

namespace {

// Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// `text` starts just after "&#". The code point and the length up to and
// including ';', or none for anything that is not a reference to an XML character.
std::optional<std::pair<char32_t, std::size_t>> CharacterReference(std::string_view text) {
    // Only a lower-case x means hexadecimal; "&#X41;" has no decimal digit at its start and is
    // refused.
    const bool hex = !text.empty() && text.front() == 'x';
    std::size_t at = hex ? 1 : 0;
    const std::size_t firstDigit = at;
    std::uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at], hex);
        if (digit < 0) {
            break;
        }
        value = value * (hex ? 16U : 10U) + static_cast<std::uint32_t>(digit);
        if (value > 0x10FFFF) {
            return std::nullopt;  // also keeps the sum from overflowing
        }
    }
    if (at == firstDigit || at == text.size() || text[at] != ';' || !IsXmlChar(value)) {
        return std::nullopt;
    }
    return std::pair{static_cast<char32_t>(value), at + 1};
}

// Each name includes its semicolon, so "&amp" without one does not match and stays as written.
constexpr std::array<std::pair<std::string_view, char>, 5> kPredefined{{
    {"amp;", '&'},
    {"lt;", '<'},
    {"gt;", '>'},
    {"quot;", '"'},
    {"apos;", '\''},
}};

}  // namespace

std::optional<std::string> Unescaped(std::string_view raw) {
    std::string text;
    // A replacement is never longer than its reference, so this one reservation holds the whole
    // result.
    text.reserve(raw.size());
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t amp = raw.find('&', at);
        if (amp == std::string_view::npos) {
            text.append(raw.substr(at));
            break;
        }
        text.append(raw.substr(at, amp - at));
        const std::string_view rest = raw.substr(amp + 1);
        if (rest.starts_with('#')) {
            const auto reference = CharacterReference(rest.substr(1));
            if (!reference) {
                return std::nullopt;
            }
            utf8::Append(text, reference->first);
            // The 2 covers "&#". In "a&#x41;b" the ampersand is at 1 and the reference takes 4
            // more, so reading goes on at 7, the "b".
            at = amp + 2 + reference->second;
            continue;
        }
        at = amp + 1;
        // The ampersand is put in first and overwritten when a name matches. For "&foo;" it stays,
        // and the next round copies "foo;" as plain text.
        text.push_back('&');
        for (const auto& [name, character] : kPredefined) {
            if (rest.starts_with(name)) {
                text.back() = character;
                at += name.size();
                break;
            }
        }
    }
    return text;
}

}  // namespace prefs::xmltext
