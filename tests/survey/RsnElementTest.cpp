// The reading of networks that offer WPA2 only, case by case as a table: an
// RSN element and no WPA element gives "WPA2" texts; any WPA element keeps the
// WPA reading. No byte outside the element or the entry is read (each entry is
// its own exactly sized allocation under the sanitizers).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SurveyEntries.h"
#include "records/ByteCursor.h"
#include "surveydata/AccessPointRows.h"
#include "surveydata/RsnElement.h"

using namespace surveytest;

namespace {

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct RsnCase {
    const char* name;
    Bytes elements;
    std::optional<std::string> authentication;  // none: not a WPA2-only network
    std::optional<std::string> encryption;
    bool enterprise = false;
};

std::ostream& operator<<(std::ostream& os, const RsnCase& c) { return os << c.name; }

const Bytes kSsid = hex("00 04 686f6d65");
const Bytes kRates = hex("01 04 82848b96");
const Bytes kRsnPskCcmp = hex("30 14 0100 000fac04 0100 000fac04 0100 000fac02 0000");
const Bytes kRsn8021XCcmp = hex("30 14 0100 000fac04 0100 000fac04 0100 000fac01 0000");

const RsnCase kCases[] = {
    {"PskCcmp", join({kSsid, kRsnPskCcmp}), "WPA2-PSK", "AES-CCMP"},
    {"Ieee8021XCcmp", join({kSsid, kRsn8021XCcmp}), "WPA2-802.1X", "AES-CCMP", true},
    {"GroupTkipPairwiseCcmp", hex("30 18 0100 000fac02 0200 000fac04 000fac02 0100 000fac02 0000"), "WPA2-PSK",
     "TKIP"},
    {"WithoutCapabilities", hex("30 12 0100 000fac04 0100 000fac04 0100 000fac02"), "WPA2-PSK", "AES-CCMP"},
    {"UnknownKeyManagement", hex("30 14 0100 000fac04 0100 000fac04 0100 000fac08 0000"), "WPA2", "AES-CCMP"},
    {"OtherOuiKeyManagement", hex("30 14 0100 000fac04 0100 000fac04 0100 0050f202 0000"), "WPA2", "AES-CCMP"},
    {"GroupWep104KeepsThePrivacyText", hex("30 14 0100 000fac05 0100 000fac04 0100 000fac02 0000"), "WPA2-PSK",
     std::nullopt},
    {"GroupOtherOui", hex("30 14 0100 0050f204 0100 000fac04 0100 000fac02 0000"), "WPA2-PSK", std::nullopt},
    // Cut short or overstated: what was read before the fault stays.
    {"VersionOnly", hex("30 02 0100"), "WPA2", std::nullopt},
    {"Empty", join({kSsid, hex("30 00"), kRates}), "WPA2", std::nullopt},
    {"CutInTheGroup", hex("30 04 0100 000f"), "WPA2", std::nullopt},
    {"PairwiseCountOverruns", hex("30 14 0100 000fac04 ffff 000fac04 0100 000fac02 0000"), "WPA2", "AES-CCMP"},
    {"KeyManagementCountOverruns", hex("30 14 0100 000fac04 0100 000fac04 0900 000fac02 0000"), "WPA2",
     "AES-CCMP"},
    {"NoKeyManagement", hex("30 0e 0100 000fac04 0100 000fac04 0000"), "WPA2", "AES-CCMP"},
    // The element after it starts with a PSK suite: a read past the length would take it.
    {"KeyManagementPastTheLengthIsNotRead", join({hex("30 0e 0100 000fac04 0100 000fac04 0100"), hex("000fac02")}),
     "WPA2", "AES-CCMP"},
    {"ElementLongerThanTheArea", hex("30 40 0100 000fac04 0100 000fac04 0100 000fac02"), std::nullopt,
     std::nullopt},
    // A WPA element, before or after, keeps the WPA reading, whatever else is there.
    {"MixedWpaAfter", join({kSsid, kRsnPskCcmp, wpaElement(2, {2}, {2})}), std::nullopt, std::nullopt},
    {"MixedWpaBefore", join({wpaElement(2, {2}, {2}), kRsnPskCcmp}), std::nullopt, std::nullopt},
    {"ShortWpaElementCountsAsWpa", join({hex("dd 0f 0050f201 0100 0050f204 0100 0050f2"), kRsnPskCcmp}),
     std::nullopt, std::nullopt},
    {"OtherVendorElementIsNoWpa", join({hex("dd 07 0050f202 010100"), kRsnPskCcmp}), "WPA2-PSK", "AES-CCMP"},
    {"NoRsn", join({kSsid, kRates}), std::nullopt, std::nullopt},
    {"FirstRsnElementCounts", join({kRsn8021XCcmp, kRsnPskCcmp}), "WPA2-802.1X", "AES-CCMP", true},
};

class Wpa2OnlyReading : public ::testing::TestWithParam<RsnCase> {};

TEST_P(Wpa2OnlyReading, YieldsTheTextsOfTheTable) {
    const RsnCase& c = GetParam();
    EntryShape shape;
    shape.elements = c.elements;
    const Bytes listBytes = list({entry(shape)});
    BssidListCursor cursor(listBytes);
    auto fromList = cursor.next();
    ASSERT_TRUE(fromList);
    const Bytes exact(fromList->bytes.begin(), fromList->bytes.end());
    const BssidEntry own{fromList->fixed, exact};

    const auto reading = ReadWpa2Only(own);
    ASSERT_EQ(reading.has_value(), c.authentication.has_value());
    if (reading) {
        EXPECT_EQ(std::string(reading->authentication), *c.authentication);
        EXPECT_EQ(reading->encryption, c.encryption);
        EXPECT_EQ(reading->enterprise, c.enterprise);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Wpa2OnlyReading, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Wpa2OnlyReadingLimits, ShortEntriesAndShortElementAreasYieldNothing) {
    const Bytes ies = join({hex("000000000000000064001104"), kRsnPskCcmp});
    EXPECT_TRUE(ReadWpa2Only(ies, 200));
    EXPECT_FALSE(ReadWpa2Only(ies, 104));
    EXPECT_FALSE(ReadWpa2Only(std::span(ies).first(12), 200));
    EXPECT_FALSE(ReadWpa2Only({}, 200));
}

// The rows: WPA2-only networks say so; WPA and mixed networks keep the WPA texts.
TEST(Wpa2OnlyRows, ShowWhatTheNetworkOffers) {
    struct Case {
        const char* name;
        Bytes elements;
        ULONG privacy;
        const char* authentication;
        const char* encryption;
    };
    const Case cases[] = {
        {"Wpa2Psk", join({kSsid, kRsnPskCcmp}), 1, "WPA2-PSK", "AES-CCMP"},
        {"Wpa2Enterprise", join({kSsid, kRsn8021XCcmp}), 1, "WPA2-802.1X", "AES-CCMP"},
        {"Mixed", join({kSsid, kRsnPskCcmp, wpaElement(2, {2}, {2})}), 1, "WPA-PSK", "TKIP"},
        {"WpaOnly", join({kSsid, wpaElement(4, {4}, {1})}), 1, "WPA", "AES-CCMP"},
        {"Wep", kSsid, 1, "Unknow", "WEP"},
        {"Wpa2UnknownCipher", join({kSsid, hex("30 14 0100 000fac05 0100 000fac04 0100 000fac02 0000")}), 1,
         "WPA2-PSK", "WEP"},
    };
    for (const Case& c : cases) {
        EntryShape shape;
        shape.elements = c.elements;
        shape.privacy = c.privacy;
        const Bytes listBytes = list({entry(shape)});
        BssidListCursor cursor(listBytes);
        const auto row = BuildAccessPoint(*cursor.next());
        EXPECT_EQ(row.Authentication, c.authentication) << c.name;
        EXPECT_EQ(row.Encryption, c.encryption) << c.name;
    }
}

// The channel cell: a number for every channel the table or the 5 GHz band
// beyond it knows (165), the frequency otherwise.
TEST(ChannelTexts, NumberWhenKnownFrequencyOtherwise) {
    EXPECT_EQ(ChannelText(2412000), "1");
    EXPECT_EQ(ChannelText(2484000), "14");
    EXPECT_EQ(ChannelText(5170000), "34");
    EXPECT_EQ(ChannelText(5805000), "161");
    EXPECT_EQ(ChannelText(5825000), "165");
    EXPECT_EQ(ChannelText(4920000), "4.920 GHz");
    EXPECT_EQ(ChannelText(2413000), "2.413 GHz");
    EXPECT_EQ(ChannelText(0), "");
}

}  // namespace
