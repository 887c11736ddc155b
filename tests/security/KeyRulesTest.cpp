/*
 * Checks two text rules of the keyrules namespace: which pre-shared key texts are refused and with
 * which alert, and how a WEP key text is turned into key bytes. Each rule has a table of cases and
 * one parameterized test that runs once per row, with the row's name as the test name. New cases
 * therefore need only a new row.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "TestBytes.h"
#include "security/KeyRules.h"

namespace {

using testbytes::toHex;

// The span points into the string, so the string must outlive it; here it is the test parameter's
// own text.
std::span<const char> view(const std::string& text) { return {text.data(), text.size()}; }

struct PskCase {
    const char* name;
    std::string text;
    const char* alert;  // nullptr when the text may be used
    friend void PrintTo(const PskCase& c, std::ostream* os) { *os << c.name; }
};

class PreSharedKeyEntry : public ::testing::TestWithParam<PskCase> {};

TEST_P(PreSharedKeyEntry, IsRefusedWithTheRightAlert) {
    const auto& c = GetParam();
    const auto fault = keyrules::PreSharedKeyFault(view(c.text));
    if (c.alert == nullptr) {
        // The message is streamed only when the expectation fails, so the optional is dereferenced
        // only when it holds a value.
        EXPECT_FALSE(fault.has_value()) << *fault;
    } else {
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, c.alert);
    }
}

constexpr const char* kShort = "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters.";
constexpr const char* kNotHex = "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 64 hexadecimal digital.";
constexpr const char* kTooLong =
    "A passphrase has 8 to 63 characters; 64 characters must all be hexadecimal digits";
constexpr const char* kNotPrintable =
    "Invalid WPA Pre-Shared key. WPA-PSK passphrase should use printable ASCII characters.";

// The rows sit on both sides of the limits at 8, 63 and 64 characters. Space and tilde are the
// ends of the printable range. The three rows with unprintable bytes have an acceptable length, 9
// or 13 bytes, so only the character rule can refuse them.
INSTANTIATE_TEST_SUITE_P(
    Texts, PreSharedKeyEntry,
    ::testing::Values(PskCase{"Seven", "1234567", kShort}, PskCase{"Empty", "", kShort},
                      PskCase{"Eight", "12345678", nullptr}, PskCase{"SpaceAndTilde", " ~ ~ ~ ~", nullptr},
                      PskCase{"SixtyThree", std::string(63, 'x'), nullptr},
                      PskCase{"SixtyFourHexLower", std::string(60, 'a') + "09fF", nullptr},
                      PskCase{"SixtyFourOneNotHex", std::string(63, 'A') + "g", kNotHex},
                      PskCase{"SixtyFive", std::string(65, 'a'), kTooLong},
                      PskCase{"SixtyFiveHex", std::string(65, 'F'), kTooLong},
                      PskCase{"ControlCharacter", "pass\x01word", kNotPrintable},
                      PskCase{"Delete", "password\x7f", kNotPrintable},
                      PskCase{"Utf8Letter", "caf\xc3\xa9 au lait", kNotPrintable}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ConversionCase {
    const char* name;
    std::string text;
    // 0 reads the text as hexadecimal, 1 as ASCII, and -1 stands for no choice.
    int type;
    int length;
    const char* keyBytes;  // hex of the `length` key bytes
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class WepKeyConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(WepKeyConversion, WritesTheKeyAndTerminatorAndNothingPastTheMaterial) {
    const auto& c = GetParam();
    // The material is the first 14 bytes; the rest must survive any text.
    std::array<UCHAR, 32> area;
    // The filler 0xEE occurs in none of the expected keys, so a byte that was written can be told
    // from one left alone.
    area.fill(0xEE);
    const auto material = std::span(area).first<keyrules::kKeyMaterialSize>();
    const UCHAR length = keyrules::ConvertWepKeyText(view(c.text), c.type, material);
    ASSERT_EQ(length, c.length);
    EXPECT_EQ(toHex(material.first(length)), c.keyBytes);
    // An empty result clears all 14 bytes, which print as 28 zeros; a key of one byte or more gets
    // just a terminator.
    if (length == 0) {
        EXPECT_EQ(toHex(material), std::string(28, '0'));
    } else {
        EXPECT_EQ(material[length], 0);
        // For a 13-byte key the terminator is the last byte of the material, and this loop has
        // nothing to check.
        for (std::size_t i = length + 1u; i < material.size(); ++i) {
            EXPECT_EQ(material[i], 0xEE) << "byte " << i << " after the terminator keeps its content";
        }
    }
    for (std::size_t i = keyrules::kKeyMaterialSize; i < area.size(); ++i) {
        ASSERT_EQ(area[i], 0xEE) << "written past the material at " << i;
    }
}

// Forty hexadecimal digits would make 20 bytes and are cut to 13. With type -1 the text is taken
// as characters: 'B' gives 0x42, not half of a hexadecimal 0xBB.
INSTANTIATE_TEST_SUITE_P(
    Texts, WepKeyConversion,
    ::testing::Values(
        ConversionCase{"Hex26", "0123456789abcdefABCDEF0123", 0, 13, "0123456789abcdefabcdef0123"},
        ConversionCase{"Hex10", "A1b2C3d4E5", 0, 5, "a1b2c3d4e5"},
        ConversionCase{"HexOddLengthDropsTheLastDigit", "123", 0, 1, "12"},
        ConversionCase{"Ascii5", "Hello", 1, 5, "48656c6c6f"},
        ConversionCase{"Empty", "", 0, 0, ""},
        ConversionCase{"HexTooLong", std::string(40, 'f'), 0, 13, "ffffffffffffffffffffffffff"},
        ConversionCase{"AsciiTooLong", std::string(40, 'A'), 1, 13, "41414141414141414141414141"},
        ConversionCase{"NoTypeSelected", std::string(40, 'B'), -1, 13, "42424242424242424242424242"},
        // The length is kept in one byte, so 256 bytes count as none.
        ConversionCase{"TwoHundredFiftySix", std::string(256, 'A'), 1, 0, ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
