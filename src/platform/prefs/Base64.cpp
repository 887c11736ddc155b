/*
 * Converts bytes to base64 text and back, collecting up to 24 bits at a time in a 32-bit group.
 * Encode fills a group from three bytes and cuts it into four characters; Decode shifts characters
 * in until it has four, then takes three bytes out. Both treat a short last group separately, and
 * both rely on one alphabet string in which a character's position is its six-bit value.
 */
#include "platform/prefs/Base64.h"

#include <array>

namespace prefs::base64 {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' too, so Decode has to deal with padding before it calls this.
int SextetOf(char c) {
    const auto at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t left = bytes.size() - at;
        // Absent bytes count as zero bits: the single byte 0x4D gives the group 0x4D0000, sextets
        // 19 and 16, and so "TQ==".
        std::uint32_t group = std::uint32_t{bytes[at]} << 16;
        if (left > 1) {
            group |= std::uint32_t{bytes[at + 1]} << 8;
        }
        if (left > 2) {
            group |= bytes[at + 2];
        }
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back(left > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t group = 0;
    int sextets = 0;
    bool padded = false;
    for (const char c : text) {
        if (IsSpace(c)) {
            continue;
        }
        if (c == '=') {
            padded = true;
            continue;
        }
        const int sextet = SextetOf(c);
        if (sextet < 0 || padded) {
            return std::nullopt;
        }
        group = (group << 6) | static_cast<std::uint32_t>(sextet);
        if (++sextets == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            sextets = 0;
        }
    }
    // Two or three left-over sextets hold one or two more bytes; one holds none.
    if (sextets == 2) {
        // Twelve bits are held and the low four are filler: "TQ" gives 0x4D0, and the shift leaves
        // 0x4D.
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (sextets == 3) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    } else if (sextets == 1) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace prefs::base64
