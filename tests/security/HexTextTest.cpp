/*
 * Pins how hexadecimal text becomes bytes, including text that is not hexadecimal. AtoH makes each
 * byte from two BtoH values as high * 16 + low, cut to eight bits, so a bad digit does not stop
 * the conversion but wraps into the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "security/MathFunc.h"

namespace {

TEST(BtoH, DigitsOfEitherCaseAndEverythingElseIs255) {
    struct Case {
        char ch;
        int value;
    };
    // The characters just outside each digit range are here to catch a bound that is off by one;
    // '\xff' is negative where char is signed.
    for (auto c : {Case{'0', 0}, Case{'9', 9}, Case{'A', 10}, Case{'F', 15}, Case{'a', 10}, Case{'f', 15},
                   Case{'G', 255}, Case{'g', 255}, Case{'/', 255}, Case{':', 255}, Case{'@', 255}, Case{'`', 255},
                   Case{'\0', 255}, Case{'\xff', 255}}) {
        EXPECT_EQ(BtoH(c.ch), c.value) << "character code " << static_cast<int>(static_cast<unsigned char>(c.ch));
    }
}

struct PairCase {
    const char* text;
    std::vector<UCHAR> bytes;
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class AtoHPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(AtoHPairs, ConvertsEachPairAndWrapsBadDigits) {
    const auto& c = GetParam();
    std::vector<UCHAR> out(c.bytes.size(), 0x5A);
    AtoH(c.text, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(out, c.bytes);
}

// For "gg", 255 * 16 + 255 is 4335, or 0x10EF, which leaves 0xEF. Joining the halves with OR would
// give 0xFF instead, so the addition matters.
INSTANTIATE_TEST_SUITE_P(
    Vectors, AtoHPairs,
    ::testing::Values(PairCase{"0g", {0xFF}}, PairCase{"g0", {0xF0}}, PairCase{"gg", {0xEF}},
                      PairCase{"deadBEEF", {0xDE, 0xAD, 0xBE, 0xEF}}, PairCase{"DEADbeef", {0xDE, 0xAD, 0xBE, 0xEF}},
                      PairCase{"0123456789", {0x01, 0x23, 0x45, 0x67, 0x89}},
                      // A short text: the terminator and what follows count as bad digits.
                      PairCase{"A", {0x9F, 0xEF}}));

TEST(AtoH, WritesExactlyDestlenBytesAndNoTerminator) {
    std::array<UCHAR, 4> out{0x11, 0x22, 0x33, 0x44};
    AtoH("abcdef", out.data(), 0);
    EXPECT_EQ(out, (std::array<UCHAR, 4>{0x11, 0x22, 0x33, 0x44}));
    AtoH("abcdef", out.data(), -3);
    EXPECT_EQ(out, (std::array<UCHAR, 4>{0x11, 0x22, 0x33, 0x44}));
    // The count is in output bytes, not characters: 2 uses up "abcd" and leaves "ef" unread.
    AtoH("abcdef", out.data(), 2);
    EXPECT_EQ(out, (std::array<UCHAR, 4>{0xAB, 0xCD, 0x33, 0x44}));
}

TEST(AtoH, NeverReadsPastTheTextItWasGiven) {
    // Exactly-sized heap copies: the sanitizer catches any read past their end.
    const std::vector<char> cString{'A', 'b', '\0'};
    std::array<UCHAR, 6> out{};
    // Six bytes would take twelve characters, but the text ends after two, so the rest must come
    // from bad digits without reading on.
    AtoH(cString.data(), out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xEF);

    const std::vector<char> unterminated{'1', '2', '3'};
    AtoH(std::span<const char>(unterminated), std::span<UCHAR>(out));
    // The span's size marks the end here, as there is no terminator. The lone '3' pairs with a bad
    // digit: 3 * 16 + 255 is 0x12F, cut to 0x2F.
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x2F);
    EXPECT_EQ(out[2], 0xEF);
}

}  // namespace
