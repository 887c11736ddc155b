// The environment loader: the shipped files load, and a file that describes an
// impossible network is refused with an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <variant>
#include <vector>

#include "SystemDevice.h"
#include "emulator/Environment.h"

namespace {

// Feeds JSON text and files to the environment loader and checks what comes back: an Environment,
// an EnvironmentError or, from the reading without exceptions, a variant that holds the error's
// text. Two tables drive the refusals of text: one asks only that both readings refuse alike, the
// other also looks for fragments of the message a person sees. Plain tests cover the shipped
// environments, the optional card object, the forms of a WEP key and the kinds of file that may be
// opened.
struct BadEnvironment {
    const char* name;
    const char* json;
};
// googletest prints a parameter through this operator when a case fails; without it the struct
// would appear as a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const BadEnvironment& c) { return out << c.name; }
// The result becomes part of the test's name, so each name in the table must be unique and made of
// letters, digits or underscores.
std::string badEnvironmentName(const ::testing::TestParamInfo<BadEnvironment>& param) { return param.param.name; }

class BadEnvironments : public ::testing::TestWithParam<BadEnvironment> {};

TEST_P(BadEnvironments, AreRefusedWithAnError) {
    EXPECT_THROW(emu::parseEnvironment(GetParam().json, "test"), emu::EnvironmentError);
}

// The reading that throws nothing refuses the same texts with the same message.
TEST_P(BadEnvironments, AreRefusedAlikeWithoutAnException) {
    // Stays empty if nothing is thrown, and the comparison at the end then fails against a real
    // error text.
    std::string thrown;
    try {
        emu::parseEnvironment(GetParam().json, "test");
    } catch (const emu::EnvironmentError& error) {
        thrown = error.what();
    }
    // A fresh variant holds its first alternative, an Environment, so the check for a string below
    // cannot pass unless the call stored one.
    std::variant<emu::Environment, std::string> result;
    ASSERT_NO_THROW(result = emu::tryParseEnvironment(GetParam().json, "test"));
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), thrown);
}

// Each text is meant to break one rule, with the rest kept valid so that nothing else causes the
// refusal. The passphrase "long enough", for instance, has 11 characters, which leaves wpa-none on
// an access point as the fault. SameBssidTwice writes one address with dashes and once more with
// colons, so duplicates have to be found by address and not by spelling. The SSID has 33 bytes,
// one more than 802.11 allows, and the EEPROM version has three bytes where the card holds four.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadEnvironments,
    ::testing::Values(
        BadEnvironment{"NotJson", "{ networks: "}, BadEnvironment{"NoNetworks", "{}"},
        BadEnvironment{"SsidOf33Bytes",
                       R"({"networks":[{"ssid":"123456789012345678901234567890123","bssid":"02-00-00-00-00-01","channel":1}]})"},
        BadEnvironment{"ShortBssid", R"({"networks":[{"ssid":"a","bssid":"02-00-00","channel":1}]})"},
        BadEnvironment{"UnknownChannel", R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":15}]})"},
        BadEnvironment{"WepKeyOf6Bytes",
                       R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":1,"security":"wep","wepKeys":[{"index":0,"hex":"010203040506"}]}]})"},
        BadEnvironment{"ShortPassphrase",
                       R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":1,"security":"wpa-psk","passphrase":"short"}]})"},
        BadEnvironment{"WpaNoneOnAccessPoint",
                       R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":1,"security":"wpa-none","passphrase":"long enough"}]})"},
        BadEnvironment{"RateTooLargeForAByte",
                       R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":1,"rates":[300]}]})"},
        BadEnvironment{"RateZero",
                       R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":1,"rates":[2,0]}]})"},
        BadEnvironment{"SameBssidTwice",
                       R"({"networks":[{"ssid":"a","bssid":"02-00-00-00-00-01","channel":1},)"
                       R"({"ssid":"b","bssid":"02:00:00:00:00:01","channel":6}]})"},
        BadEnvironment{"WrongType", R"({"networks":[{"ssid":5,"bssid":"02-00-00-00-00-01","channel":1}]})"},
        BadEnvironment{"CardNotAnObject", R"({"networks":[],"card":"02-00-5E-AA-BB-CC"})"},
        BadEnvironment{"CardMacOfFiveBytes", R"({"networks":[],"card":{"mac":"02-00-5E-AA-BB"}})"},
        BadEnvironment{"CardEepromOfThreeBytes", R"({"networks":[],"card":{"eepromVersion":"000102"}})"},
        BadEnvironment{"CardEepromNotHex", R"({"networks":[],"card":{"eepromVersion":"0000021G"}})"}),
    badEnvironmentName);

TEST(Loader, ShippedEnvironmentsLoadAndMissingFilesAreErrors) {
    for (const char* name : {"demo", "crowded", "city", "empty"}) {
        // The name is streamed into the failure because the loop would otherwise not tell which
        // environment failed to load.
        EXPECT_NO_THROW(emu::loadEnvironment(emu::resolveEnvironment(name))) << name;
    }
    EXPECT_THROW(emu::loadEnvironment(emu::environmentsDir() / "missing.json"), emu::EnvironmentError);
}

TEST(Loader, TheReadingWithoutExceptionsLoadsWhatTheOtherLoads) {
    const std::string text = R"({"networks":[{"ssid":"Cafe","bssid":"02-00-00-00-00-01","channel":6}]})";
    const auto result = emu::tryParseEnvironment(text, "lab");
    ASSERT_TRUE(std::holds_alternative<emu::Environment>(result));
    const auto& environment = std::get<emu::Environment>(result);
    // The second argument is the label that error messages start with, and on success it becomes
    // the environment's name.
    EXPECT_EQ(environment.name, "lab");
    ASSERT_EQ(environment.networks.size(), 1U);
    // The throwing reading of the same text serves as the reference, so the two entry points
    // cannot drift apart on the SSID unnoticed.
    EXPECT_EQ(environment.networks[0].ssid, emu::parseEnvironment(text, "lab").networks[0].ssid);
    EXPECT_EQ(environment.networks[0].channel, 6U);
}

TEST(Loader, CardObjectSetsTheCardsOwnFactsAndKeysLeftOutKeepTheirUsualValues) {
    const auto both = emu::parseEnvironment(
        R"({"networks":[],"card":{"mac":"02-00-5E-AA-BB-CC","eepromVersion":"00000210"}})", "test");
    ASSERT_TRUE(both.card.has_value());
    // The address is compared as six bytes; this text uses dashes and the next one colons, and
    // both separators are accepted.
    EXPECT_EQ(both.card->mac, (emu::MacAddress{0x02, 0x00, 0x5E, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(both.card->eepromVersion, (std::array<UCHAR, 4>{0x00, 0x00, 0x02, 0x10}));

    const auto macOnly = emu::parseEnvironment(R"({"networks":[],"card":{"mac":"02:00:5E:AA:BB:CD"}})", "test");
    ASSERT_TRUE(macOnly.card.has_value());
    // The expected value comes from a default CardIdentity, not from a literal, so the test still
    // holds if that default changes.
    EXPECT_EQ(macOnly.card->eepromVersion, emu::CardIdentity{}.eepromVersion);

    // No card object leaves the optional empty, which callers can tell apart from a card that was
    // given with usual values.
    EXPECT_FALSE(emu::parseEnvironment(R"({"networks":[]})", "test").card.has_value());
}

// What a person reads when a file is wrong: the network by position and SSID,
// the field in plain words, never the JSON library's own text.
struct ExplainedError {
    const char* name;
    const char* json;
    // Fragments that must all occur in the message, in whatever order; the wording between them is
    // free to change.
    std::vector<const char*> saysAll;
};
std::ostream& operator<<(std::ostream& out, const ExplainedError& c) { return out << c.name; }
std::string explainedName(const ::testing::TestParamInfo<ExplainedError>& param) { return param.param.name; }

class ExplainedErrors : public ::testing::TestWithParam<ExplainedError> {};

// Parses a text that must fail and searches the message for the fragments of its case. A text that
// loads is a failure too, since the handler with the checks would never run.
TEST_P(ExplainedErrors, NameTheNetworkAndTheField) {
    try {
        emu::parseEnvironment(GetParam().json, "lab");
        FAIL() << "loaded";
    } catch (const emu::EnvironmentError& error) {
        const std::string message = error.what();
        for (const char* part : GetParam().saysAll) {
            EXPECT_NE(message.find(part), std::string::npos) << "\"" << part << "\" missing from: " << message;
        }
        // These two searches catch library text that is passed through or appended, even when the
        // expected fragments are there as well.
        EXPECT_EQ(message.find("json."), std::string::npos) << message;
        EXPECT_EQ(message.find("[json"), std::string::npos) << message;
    }
}

// Puts a valid network "Ok" at position 0 and the one under test, "Cafe", at position 1, so a
// message that always blamed the first network would fail. The fields are joined on by literal
// concatenation. Each must be a raw string: that is a single token, so the commas inside it do not
// split the macro's argument.
#define QW_NET(fields) R"({"networks":[{"ssid":"Ok","bssid":"02-00-00-00-00-01","channel":1},{"ssid":"Cafe",)" fields "}]}"
// Several numbers are picked for how they convert. 4294967297 is 2^32 + 1 and would become channel
// 1 if cut to 32 bits; 1e300 fits no integer type; 1e999 is beyond a double as well, so it counts
// as invalid JSON. In NotJson the text is 13 bytes long and the parser misses something after its
// end, hence byte 14. Where the SSID is a number or the network is no object, there is no name to
// quote, and the message gives the position alone. With key index -1.5, "WEP key 0" can only be
// the key's place in the list.
INSTANTIATE_TEST_SUITE_P(
    Loader, ExplainedErrors,
    ::testing::Values(
        ExplainedError{"ChannelFarTooLarge", QW_NET(R"("bssid":"02-00-00-00-00-02","channel":1e300)"),
                       {"lab: network 1 (\"Cafe\")", "channel", "whole number from 1 to 255"}},
        ExplainedError{"ChannelThatWouldWrapToOne", QW_NET(R"("bssid":"02-00-00-00-00-02","channel":4294967297)"),
                       {"network 1 (\"Cafe\")", "channel", "whole number"}},
        ExplainedError{"ChannelMissing", QW_NET(R"("bssid":"02-00-00-00-00-02")"),
                       {"network 1 (\"Cafe\")", "the channel (\"channel\") is missing"}},
        ExplainedError{"ChannelAsText", QW_NET(R"("bssid":"02-00-00-00-00-02","channel":"6")"),
                       {"network 1 (\"Cafe\")", "channel", "whole number"}},
        ExplainedError{"NegativeFractionalKeyIndex",
                       QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"security":"wep","wepKeys":[{"index":-1.5,"hex":"0102030405"}])"),
                       {"network 1 (\"Cafe\")", "WEP key 0", "key index", "whole number from 0 to 3"}},
        ExplainedError{"SignalAboveZero", QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"signal":20)"),
                       {"network 1 (\"Cafe\")", "signal in dBm", "from -127 to 0"}},
        ExplainedError{"RateAsFraction", QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"rates":[2,5.5])"),
                       {"network 1 (\"Cafe\")", "rate", "from 1 to 127"}},
        ExplainedError{"BssidMissing", QW_NET(R"("channel":6)"), {"network 1 (\"Cafe\")", "BSSID", "missing"}},
        ExplainedError{"RsnBesideNoWpaElement",
                       QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"security":"open","rsn":{"akm":["psk"]})"),
                       {"network 1 (\"Cafe\")", "RSN element", "belongs to a WPA network"}},
        ExplainedError{"SsidAsNumber", R"({"networks":[{"ssid":5,"bssid":"02-00-00-00-00-01","channel":1}]})",
                       {"lab: network 0", "SSID (\"ssid\") must be text"}},
        ExplainedError{"HiddenAsText", QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"hidden":"yes")"),
                       {"network 1 (\"Cafe\")", "hidden", "true or false"}},
        ExplainedError{"WepKeyGivenBothWays",
                       QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"security":"wep","wepKeys":[{"index":0,"hex":"0102030405","ascii":"abcde"}])"),
                       {"network 1 (\"Cafe\")", "WEP key 0", "either \"hex\" or \"ascii\""}},
        ExplainedError{"AsciiWepKeyOfSixCharacters",
                       QW_NET(R"("bssid":"02-00-00-00-00-02","channel":6,"security":"wep","wepKeys":[{"index":1,"ascii":"abcdef"}])"),
                       {"network 1 (\"Cafe\")", "5 or 13"}},
        ExplainedError{"NetworkNotAnObject", R"({"networks":[7]})", {"lab: network 0", "must be an object"}},
        ExplainedError{"NetworksNotAList", R"({"networks":{}})", {"lab", "list of networks", "must be a list"}},
        ExplainedError{"NotJson", R"({"networks":[)", {"lab", "not valid JSON", "near byte 14"}},
        // Found by the environment fuzzer: this once escaped as another kind of exception.
        ExplainedError{"NumberBeyondAnyType", R"({"networks":[{"channel":1e999}]})", {"lab", "not valid JSON"}}),
    explainedName);
#undef QW_NET

TEST(Loader, WepKeysMayBeGivenAsAsciiOrHex) {
    const auto environment = emu::parseEnvironment(
        R"({"networks":[{"ssid":"W","bssid":"02-00-00-00-00-01","channel":1,"security":"wep",)"
        R"("wepKeys":[{"index":0,"ascii":"abcde"},{"index":2,"hex":"61-62-63-64-65-66-67-68-69-6A-6B-6C-6D"},)"
        R"({"index":3,"ascii":"ABCDEFGHIJKLM"}]}]})",
        "lab");
    ASSERT_EQ(environment.networks.size(), 1U);
    const auto& keys = environment.networks[0].wepKeys;
    // Stops here on a wrong count, because the lines below index the list without a check.
    ASSERT_EQ(keys.size(), 3U);
    EXPECT_EQ(keys[0].index, 0U);
    EXPECT_EQ(keys[0].material, (std::vector<UCHAR>{'a', 'b', 'c', 'd', 'e'}));
    // Index 1 is left out of the file, so the second entry carries index 2: the index is read from
    // the key and not taken from its position.
    EXPECT_EQ(keys[1].index, 2U);
    // The hex bytes 61 to 6D are the letters a to m, 13 bytes, the longer of the two key lengths.
    EXPECT_EQ(keys[1].material, (std::vector<UCHAR>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'}));
    EXPECT_EQ(std::string(keys[2].material.begin(), keys[2].material.end()), "ABCDEFGHIJKLM");
}

// Whatever a person names is loaded only when it is a regular file of at most
// 1 MiB, and naming anything else never blocks.
TEST(Loader, OnlyRegularFilesUpToTheLimitAreLoaded) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-environment-test-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const auto fifo = folder / "fifo.json";
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a loader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto large = folder / "large.json";
    {
        // The inner block closes the stream, which flushes the file to disk before it is loaded.
        std::ofstream out(large);
        // Trailing spaces are valid JSON, so only the size can be the reason for refusal: 15 bytes
        // of text plus the limit is 15 too many.
        out << R"({"networks":[]})" << std::string(emu::kMaxEnvironmentBytes, ' ');
    }
    const auto fits = folder / "fits.json";
    {
        std::ofstream out(fits);
        // 15 bytes of text and the limit less 16 spaces make a file one byte under the limit,
        // which must load.
        out << R"({"networks":[]})" << std::string(emu::kMaxEnvironmentBytes - 16, ' ');
    }
    struct Case {
        std::filesystem::path path;
        const char* says;
    };
    // The expected words differ by cause, so a FIFO refused merely as unreadable would not pass.
    std::vector<Case> cases = {Case{fifo, "not a regular file"}, Case{folder, "not a regular file"},
                               Case{large, "larger than"}, Case{folder / "missing.json", "cannot be read"}};
    // An endless device only where the machine's /dev/zero is one.
    if (const auto zero = testsupport::ZeroDevice()) {
        cases.push_back(Case{*zero, "not a regular file"});
    }
    for (const Case& c : cases) {
        try {
            emu::loadEnvironment(c.path);
            // ADD_FAILURE does not return, unlike FAIL, so the remaining cases still run and the
            // folder is removed.
            ADD_FAILURE() << c.path << " loaded";
        } catch (const emu::EnvironmentError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.path << ": " << error.what();
        }
    }
    EXPECT_NO_THROW(emu::loadEnvironment(fits));
    std::filesystem::remove_all(folder);
}

}  // namespace
