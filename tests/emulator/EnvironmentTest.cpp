// The environment loader: the shipped files load, and a file that describes an
// impossible network is refused with an error.
#include <gtest/gtest.h>

#include "emulator/Environment.h"

namespace {

struct BadEnvironment {
    const char* name;
    const char* json;
};
std::ostream& operator<<(std::ostream& out, const BadEnvironment& c) { return out << c.name; }
std::string badEnvironmentName(const ::testing::TestParamInfo<BadEnvironment>& param) { return param.param.name; }

class BadEnvironments : public ::testing::TestWithParam<BadEnvironment> {};

TEST_P(BadEnvironments, AreRefusedWithAnError) {
    EXPECT_THROW(emu::parseEnvironment(GetParam().json, "test"), emu::EnvironmentError);
}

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
    for (const char* name : {"demo", "crowded", "empty"}) {
        EXPECT_NO_THROW(emu::loadEnvironment(emu::resolveEnvironment(name))) << name;
    }
    EXPECT_THROW(emu::loadEnvironment(emu::environmentsDir() / "missing.json"), emu::EnvironmentError);
}

TEST(Loader, CardObjectSetsTheCardsOwnFactsAndKeysLeftOutKeepTheirUsualValues) {
    const auto both = emu::parseEnvironment(
        R"({"networks":[],"card":{"mac":"02-00-5E-AA-BB-CC","eepromVersion":"00000210"}})", "test");
    ASSERT_TRUE(both.card.has_value());
    EXPECT_EQ(both.card->mac, (emu::MacAddress{0x02, 0x00, 0x5E, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(both.card->eepromVersion, (std::array<UCHAR, 4>{0x00, 0x00, 0x02, 0x10}));

    const auto macOnly = emu::parseEnvironment(R"({"networks":[],"card":{"mac":"02:00:5E:AA:BB:CD"}})", "test");
    ASSERT_TRUE(macOnly.card.has_value());
    EXPECT_EQ(macOnly.card->eepromVersion, emu::CardIdentity{}.eepromVersion);

    EXPECT_FALSE(emu::parseEnvironment(R"({"networks":[]})", "test").card.has_value());
}

}  // namespace
