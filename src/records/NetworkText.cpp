/*
 * Turns the raw name and address bytes of a driver record into text that can be shown. A name is
 * first cut out of its fixed field as bytes; the display step then runs the strict UTF-8 check
 * over them and either passes them through or widens every byte to a character of its own. The
 * functions share no state.
 */
#include "records/NetworkText.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Length of the valid UTF-8 sequence starting at `text[i]`, 0 when invalid.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned minimum = 0;
    unsigned value = 0;
    if (lead < 0x80) {
        return 1;
    }
    // C0 and C1 could only start overlong forms and F5 upward would pass U+10FFFF, so none of them
    // counts as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, value = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, value = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, value = lead & 0x07U;
    } else {
        return 0;
    }
    if (text.size() - i < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        value = (value << 6U) | (next & 0x3FU);
    }
    // Catches what the lead byte lets through: E0 80 80 decodes to 0, below the three-byte minimum
    // of 0x800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string SsidBytes(const NDIS_802_11_SSID& ssid) {
    const auto* end = std::find(std::begin(ssid.Ssid), std::end(ssid.Ssid), UCHAR{0});
    return std::string(std::begin(ssid.Ssid), end);
}

std::string SsidDisplayText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // The code point equals the byte value, so 0xE9 becomes C3 A9.
            text += static_cast<char>(0xC0U | (byte >> 6U));
            text += static_cast<char>(0x80U | (byte & 0x3FU));
        }
    }
    return text;
}

std::string MacText(const UCHAR (&mac)[6]) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}
