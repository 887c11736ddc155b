/*
 * Checks the key derivation from the PBKDF2 block up to the finished pre-shared key. The lowest
 * tests compare Pbkdf2Sha1Block and Pbkdf2Sha1BlockPair with published vectors and with OpenSSL;
 * the next ones check PasswordHash and F, which derive from a passphrase and an SSID; the last
 * ones check DerivePreSharedKey, which also takes 64 hexadecimal digits. Buffers are filled with a
 * pattern before calls that may fail, because the two upper layers treat the output differently on
 * refusal: PasswordHash leaves it alone, DerivePreSharedKey zeroes it.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "EngineParam.h"
#include "TestBytes.h"
#include "platform/log/Log.h"
#include "security/MathFunc.h"
#include "security/Pbkdf2Block.h"

namespace {

using testbytes::asBytes;
using testbytes::toHex;
using Output = std::array<UCHAR, kPasswordHashOutputLength>;

// Gives the independent reference result. PBKDF2 output is a row of 20-byte blocks, so a caller
// that wants block n asks for 20 * n bytes and reads the last 20.
std::vector<UCHAR> openSslPbkdf2(const std::string& password, std::span<const UCHAR> salt, int iterations,
                                 std::size_t length) {
    std::vector<UCHAR> out(length);
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), iterations, static_cast<int>(length), out.data());
    return out;
}

// Counts the lines written whatever the debug switch says.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps a pointer to this object, which is why copying is deleted and why the
        // destructor must replace the sink before the lines vector goes away.
        qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { qwlog::setSinkForTests({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;
};

// ---- the PBKDF2 block for any password and salt -------------------------------

struct Rfc6070Case {
    // Password and salt are std::string, not C strings, because one vector has a zero byte inside
    // both.
    std::string password;
    std::string salt;
    std::uint32_t iterations;
    const char* derived;
};

class Pbkdf2Block : public EachEngine {};

TEST_P(Pbkdf2Block, Rfc6070Vectors) {
    using namespace std::string_literals;
    // The 16777216-iteration vector is left out: it proves nothing the 4096 one
    // does not, at a thousand times the cost.
    const std::vector<Rfc6070Case> cases{
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        // The key states depend on the password alone, so one set serves both blocks.
        const auto key = qwsec::HmacKeyStates(asBytes(c.password));
        // Two blocks are needed because the longest vector has 25 bytes: 20 from block 1 and 5
        // from block 2. Block numbers start at 1.
        std::array<UCHAR, 40> blocks{};
        qwsec::Pbkdf2Sha1Block(key, asBytes(c.salt), c.iterations, 1, std::span(blocks).first<20>());
        qwsec::Pbkdf2Sha1Block(key, asBytes(c.salt), c.iterations, 2, std::span(blocks).last<20>());
        const std::string expected = c.derived;
        // Only as many digits as the vector has are compared; the 16-byte vector, for example,
        // covers the first 32 of the 80 digits.
        EXPECT_EQ(toHex(blocks).substr(0, expected.size()), expected) << c.password << " / " << c.iterations;
    }
}

TEST_P(Pbkdf2Block, AgreesWithOpenSslOnRandomKeysSaltsAndShortIterationCounts) {
    // A fixed seed draws the same cases on each run, so a failing round can be repeated.
    std::mt19937 random(7100);
    for (int round = 0; round < 40; ++round) {
        std::string password(random() % 100, '\0');  // past 64 bytes the key is hashed first
        for (auto& ch : password) {
            ch = static_cast<char>(random());
        }
        // Lengths from 0 to 79 include the empty salt and salts longer than one 64-byte hash
        // block.
        std::vector<UCHAR> salt(random() % 80);
        for (auto& b : salt) {
            b = static_cast<UCHAR>(random());
        }
        const auto iterations = static_cast<std::uint32_t>(1 + random() % 20);
        const auto index = static_cast<std::uint32_t>(1 + random() % 3);
        std::array<UCHAR, 20> block{};
        qwsec::Pbkdf2Sha1Block(qwsec::HmacKeyStates(asBytes(password)), salt, iterations, index, block);
        // For index 3 the reference has 60 bytes, and its last 20 are bytes 40 to 59, the third
        // block.
        const auto reference = openSslPbkdf2(password, salt, static_cast<int>(iterations), 20 * index);
        EXPECT_EQ(toHex(block), toHex(std::span(reference).last(20)))
            << "round " << round << ", iterations " << iterations << ", block " << index;

        std::array<UCHAR, 40> pair{};
        // The pair call starts at block 1 and must fill all 40 bytes exactly as two single blocks
        // in sequence would.
        qwsec::Pbkdf2Sha1BlockPair(qwsec::HmacKeyStates(asBytes(password)), salt, iterations, 1, pair);
        EXPECT_EQ(toHex(pair), toHex(openSslPbkdf2(password, salt, static_cast<int>(iterations), 40)))
            << "round " << round << ", blocks 1 and 2 side by side";
    }
}

QW_INSTANTIATE_FOR_EACH_ENGINE(Pbkdf2Block);

// ---- PasswordHash and F ----------------------------------------------------------

struct IeeeCase {
    std::string passphrase;
    std::string ssid;
    const char* psk;
};

class PasswordHashTest : public EachEngine {};

TEST_P(PasswordHashTest, Ieee80211iPassphraseVectors) {
    const std::vector<IeeeCase> cases{
        {"password", "IEEE", "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91"},
        {"ThisIsAPassword", "ThisIsASSID", "0dc6e368c20ad8b091d39484626366da2481302443ee8419b473201c1b64a0b6"},
        {std::string(32, 'a'), std::string(32, 'Z'),
         "becb93866bb8c3832cb777c2f559807c8c59afcb6eae734885001300a981cc62"},
    };
    for (const auto& c : cases) {
        Output out{};
        ASSERT_EQ(PasswordHash(c.passphrase.c_str(), asBytes(c.ssid).data(), static_cast<int>(c.ssid.size()),
                               out.data()),
                  1);
        // The output has 40 bytes, two whole blocks, but the pre-shared key is only the first 32
        // of them.
        EXPECT_EQ(toHex(std::span(out).first<32>()), c.psk) << c.passphrase;

        std::array<UCHAR, 20> second{};
        // F derives one block by its number, so block 2 alone must equal the second half of what
        // PasswordHash wrote.
        ASSERT_TRUE(F(c.passphrase.c_str(), asBytes(c.ssid).data(), static_cast<int>(c.ssid.size()), 4096, 2,
                      second.data()));
        EXPECT_EQ(toHex(second), toHex(std::span(out).last<20>())) << "F alone, block 2 of " << c.passphrase;
    }
}

QW_INSTANTIATE_FOR_EACH_ENGINE(PasswordHashTest);

struct LimitCase {
    const char* name;
    std::string passphrase;
    std::string ssid;
    bool derives;
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class PasswordHashLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PasswordHashLimits, DerivesTheStandardKeyOrRefusesWithoutTouchingTheOutput) {
    const auto& c = GetParam();
    LogCapture log;
    Output out;
    // The pattern shows whether a refused call wrote anything; a zeroed buffer would hide a call
    // that cleared it.
    out.fill(0xA5);
    const int result =
        PasswordHash(c.passphrase.c_str(), asBytes(c.ssid).data(), static_cast<int>(c.ssid.size()), out.data());
    if (c.derives) {
        EXPECT_EQ(result, 1);
        // All 40 bytes are compared, including the 8 that lie beyond the pre-shared key.
        EXPECT_EQ(toHex(out), toHex(openSslPbkdf2(c.passphrase, asBytes(c.ssid), 4096, 40)));
    } else {
        EXPECT_EQ(result, 0);
        Output untouched;
        untouched.fill(0xA5);
        EXPECT_EQ(out, untouched);
    }
    // A refusal for length is silent. Only a bad character writes to the log, as the test after
    // the table shows.
    EXPECT_TRUE(log.lines.empty());
}

// The upper limits are 63 passphrase characters and 32 SSID bytes. There is no lower limit at this
// level: an empty passphrase or SSID still derives a key, so the minimum of 8 characters has to be
// enforced by the caller.
INSTANTIATE_TEST_SUITE_P(
    Lengths, PasswordHashLimits,
    ::testing::Values(LimitCase{"Passphrase63", std::string(63, 'p'), "net", true},
                      LimitCase{"Passphrase64", std::string(64, 'p'), "net", false},
                      LimitCase{"EmptyPassphrase", "", "net", true},
                      LimitCase{"EmptySsid", "passphrase", "", true},
                      LimitCase{"Ssid32", "passphrase", std::string(32, 's'), true},
                      LimitCase{"Ssid33", "passphrase", std::string(33, 's'), false},
                      LimitCase{"SpaceAndTilde", " ~ spaced~out ~", "net", true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PasswordHash, ACharacterOutsidePrintableAsciiFailsBothBlocksAndSaysSoTwice) {
    // 0x1f and 0x7f lie just outside the printable range on either side, and 0x80 is negative
    // where char is signed, so a comparison that only looks for small or large values would miss
    // one of them.
    for (const std::string bad : {"pass\x1fword", "pass\x7fword", "pass\x80word", "caf\xc3\xa9-latte"}) {
        LogCapture log;
        Output out;
        out.fill(0xA5);
        EXPECT_EQ(PasswordHash(bad.c_str(), asBytes("net").data(), 3, out.data()), 0) << toHex(asBytes(bad));
        Output untouched;
        untouched.fill(0xA5);
        EXPECT_EQ(out, untouched);
        // One line is expected for each of the two blocks, so the second block is tried even
        // though the first has failed.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Password error!!\n", "Password error!!\n"}));

        std::array<UCHAR, 20> block{};
        EXPECT_FALSE(F(bad.c_str(), asBytes("net").data(), 3, 4096, 1, block.data()));
    }
}

TEST(PasswordHash, RefusesLengthsAndPointersThatCannotBeRight) {
    Output out{};
    const UCHAR ssid[1] = {'x'};
    // Each call below has one bad argument and otherwise usable ones, so a refusal can only come
    // from that argument.
    EXPECT_EQ(PasswordHash("passphrase", ssid, -1, out.data()), 0);
    EXPECT_EQ(PasswordHash("passphrase", nullptr, 4, out.data()), 0);
    EXPECT_EQ(PasswordHash(nullptr, ssid, 1, out.data()), 0);
    EXPECT_EQ(PasswordHash("passphrase", ssid, 1, nullptr), 0);
    std::array<UCHAR, 20> block{};
    // The array holds a single byte while the length says 33, so the length has to be judged
    // before the SSID is read.
    EXPECT_FALSE(F("passphrase", ssid, 33, 4096, 1, block.data()));
    EXPECT_FALSE(F("passphrase", ssid, 1, 0, 1, block.data()));
}

// ---- the pre-shared key rule ---------------------------------------------------

struct PskCase {
    const char* name;
    std::string text;
    std::string ssid;
    bool derived;
    const char* key;  // hex; all zeros when refused
    friend void PrintTo(const PskCase& c, std::ostream* os) { *os << c.name; }
};

class PreSharedKeyRule : public ::testing::TestWithParam<PskCase> {};

TEST_P(PreSharedKeyRule, GivesTheKeyOrZerosAndFailure) {
    const auto& c = GetParam();
    std::array<UCHAR, 32> key;
    // The buffer starts nonzero, so the zeros expected after a refusal must have been written by
    // the call.
    key.fill(0x77);
    EXPECT_EQ(DerivePreSharedKey(asBytes(c.text), asBytes(c.ssid), key), c.derived);
    EXPECT_EQ(toHex(key), c.key);
}

// Two digits for each of the 32 key bytes. The rows below keep pointers into this string, so it
// must live as long as they do.
const std::string kZeros(64, '0');

// Text of 64 bytes is decoded straight to the key, and the SSID has no part in it. In the row that
// ends in "0g", the 62 zeros give 31 zero bytes and the last pair comes out as ff, with success
// reported. The refused rows expect the zero key.
INSTANTIATE_TEST_SUITE_P(
    Texts, PreSharedKeyRule,
    ::testing::Values(
        PskCase{"Passphrase", "password", "IEEE", true,
                "f4283b8e6940bc1d97d04814799eeff98ed1b904ac01079fbff2591de6862e91"},
        PskCase{"HexDigitsEitherCase", "00112233445566778899aabbccddeeffFFEEDDCCBBAA99887766554433221100", "IEEE",
                true, "00112233445566778899aabbccddeeffffeeddccbbaa99887766554433221100"},
        // Sixty-four bytes always take the hexadecimal path; the dialogs refuse
        // such text before it gets here.
        PskCase{"SixtyFourNonHex", std::string(62, '0') + "0g", "IEEE", true,
                "00000000000000000000000000000000000000000000000000000000000000ff"},
        PskCase{"SixtyFiveBytes", std::string(65, 'a'), "IEEE", false, kZeros.c_str()},
        PskCase{"ControlCharacter", "pass\tword", "IEEE", false, kZeros.c_str()},
        PskCase{"SsidTooLong", "password", std::string(33, 's'), false, kZeros.c_str()}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
