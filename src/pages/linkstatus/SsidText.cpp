/*
 * Copies the name bytes of a driver record into a string, up to the first zero byte, and turns
 * such a string into text that can be shown. The text step checks the bytes with a small UTF-8
 * decoder and returns them unchanged when they pass; otherwise it encodes each byte as a character
 * of its own. Nothing here keeps state.
 */
#include "pages/linkstatus/SsidText.h"

#include <cstdint>

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t min = 0;
        std::uint32_t code = 0;
        if (lead < 0x80U) {
            ++i;
            continue;
        } else if ((lead & 0xE0U) == 0xC0U) {
            extra = 1;
            min = 0x80;
            code = lead & 0x1FU;
        } else if ((lead & 0xF0U) == 0xE0U) {
            extra = 2;
            min = 0x800;
            code = lead & 0x0FU;
        } else if ((lead & 0xF8U) == 0xF0U) {
            extra = 3;
            min = 0x10000;
            code = lead & 0x07U;
        } else {
            return false;
        }
        // Cannot wrap, since i is below the size here; a sequence cut off by the end of the text
        // is refused before its bytes are read.
        if (text.size() - i - 1 < extra) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(next)) {
                return false;
            }
            code = (code << 6U) | (next & 0x3FU);
        }
        // min catches overlong forms: C0 80 decodes to 0, below 0x80.
        if (code < min || code > 0x10FFFFU || (code >= 0xD800U && code <= 0xDFFFU)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace

namespace linkstatus {

std::string SsidBytes(const NDIS_802_11_SSID& ssid) {
    std::string bytes;
    for (UCHAR byte : ssid.Ssid) {
        if (byte == 0) {
            break;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

std::string DisplayableSsid(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80U) {
            text.push_back(c);
        } else {
            // Two-byte UTF-8 for U+0080 to U+00FF: 0xE9 becomes C3 A9.
            text.push_back(static_cast<char>(0xC0U | (byte >> 6U)));
            text.push_back(static_cast<char>(0x80U | (byte & 0x3FU)));
        }
    }
    return text;
}

} // namespace linkstatus
