/*
 * Maps each byte to one character of UTF-8 text and turns such text back into bytes. Both
 * directions ask OutsideXml which bytes are moved into the private-use range, so they stay exact
 * inverses only while they share that test.
 */
#include "platform/prefs/ByteText.h"

#include "platform/prefs/Utf8.h"

namespace prefs {

namespace {

constexpr char32_t kPrivateUseBase = 0xE000;

// The bytes XML 1.0 has no character for (and DEL, kept out of the files too).
bool OutsideXml(std::uint8_t b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F; }

}  // namespace

std::string TextFromBytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    // An estimate: characters take one or two bytes, but a private-use one takes three.
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        utf8::Append(text, OutsideXml(b) ? kPrivateUseBase + b : char32_t{b});
    }
    return text;
}

std::string TextFromBytes(std::string_view bytes) {
    return TextFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> BytesFromText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // Enough for any input, since no character yields more bytes than its UTF-8 form has.
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = utf8::DecodeAt(text, at);
        // Stepping a single byte lets decoding pick up again at the next valid character.
        if (!c) {
            bytes.push_back(static_cast<std::uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (c->value <= 0xFF) {
            // U+E001 becomes 0x01, but U+E041 keeps its three UTF-8 bytes, because 0x41 is never
            // moved there.
            bytes.push_back(static_cast<std::uint8_t>(c->value));
        } else if (c->value >= kPrivateUseBase && c->value <= kPrivateUseBase + 0xFF &&
                   OutsideXml(static_cast<std::uint8_t>(c->value - kPrivateUseBase))) {
            bytes.push_back(static_cast<std::uint8_t>(c->value - kPrivateUseBase));
        } else {
            for (std::size_t i = 0; i < c->length; ++i) {
                bytes.push_back(static_cast<std::uint8_t>(text[at + i]));
            }
        }
        at += c->length;
    }
    return bytes;
}

std::string ByteStringFromText(std::string_view text) {
    const auto bytes = BytesFromText(text);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace prefs
