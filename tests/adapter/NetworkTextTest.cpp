/*
 * Checks how raw name and address bytes become text: where a name ends, how an address is written,
 * and what is shown for bytes that are not valid UTF-8.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "records/NetworkText.h"

namespace {

// SsidLength stays 0 throughout, so the test also shows that the length field does not limit the
// name.
TEST(NetworkText, BytesStopAtTheFirstZeroAndNeverPastThirtyTwo) {
    NDIS_802_11_SSID ssid{};
    std::memset(ssid.Ssid, 'x', sizeof ssid.Ssid); // no terminator at all
    EXPECT_EQ(SsidBytes(ssid), std::string(32, 'x'));
    ssid.Ssid[4] = 0;
    EXPECT_EQ(SsidBytes(ssid), "xxxx");
}

TEST(NetworkText, MacTextIsUpperCaseHexFirstByteFirst) {
    const UCHAR mac[6] = {0x00, 0x0C, 0x41, 0x12, 0xAB, 0xCD};
    EXPECT_EQ(MacText(mac), "00-0C-41-12-AB-CD");
}

// A byte from 0x80 up shown as one character takes two bytes in UTF-8: E9 becomes C3 A9, and the
// three surrogate bytes become six.
TEST(NetworkText, ValidUtf8IsKeptAndAnythingElseIsOneCharacterPerByte) {
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"home", "home"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},               // UTF-8 é stays é
        {"Caf\xE9", "Caf\xC3\xA9"},                   // a lone Latin-1 é byte becomes é
        {"\xC3", "\xC3\x83"},                         // truncated sequence
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},             // overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"}, // surrogate
        {"\xF0\x9F\x93\xB6", "\xF0\x9F\x93\xB6"},     // four-byte character
        {"<b>x</b>", "<b>x</b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SsidDisplayText(c.bytes), c.shown) << c.bytes;
    }
}

} // namespace
