// The WPA element reading, case by case as a table: the original walk's quirks
// are kept, and no byte outside the element, IELength or the entry is read (the
// sanitizers see every entry as its own exactly sized allocation).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SurveyEntries.h"
#include "records/ByteCursor.h"
#include "surveydata/WpaElement.h"

using namespace surveytest;

namespace {

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

struct WpaCase {
    const char* name;
    Bytes elements;
    ULONG mode;
    std::optional<std::string> encryption;
    std::optional<std::string> authentication;
};

std::ostream& operator<<(std::ostream& os, const WpaCase& c) { return os << c.name; }

const Bytes kSsid = hex("00 04 686f6d65");
const Bytes kRates = hex("01 04 82848b96");
constexpr ULONG kInfra = Ndis802_11Infrastructure;
constexpr ULONG kAdHoc = Ndis802_11IBSS;

const WpaCase kCases[] = {
    {"PskTkipInfrastructure", join({kSsid, wpaElement(2, {2, 4}, {2})}), kInfra, "TKIP", "WPA-PSK"},
    {"PskTkipAdHocIsWpaNone", join({kSsid, wpaElement(2, {2, 4}, {2})}), kAdHoc, "TKIP", "WPA-NONE"},
    {"AuthTypeZeroInAutomaticIsPsk", wpaElement(2, {2}, {0}), Ndis802_11AutoUnknown, "TKIP", "WPA-PSK"},
    {"AuthType1Is8021X", wpaElement(2, {2}, {1}), kInfra, "TKIP", "WPA"},
    {"GroupCcmp", wpaElement(4, {4}, {2}), kInfra, "AES-CCMP", "WPA-PSK"},
    {"GroupWrap", wpaElement(3, {4}, {2}), kInfra, "AES-WRAP", "WPA-PSK"},
    {"GroupWep104GivesNoEncryption", wpaElement(5, {2}, {2}), kInfra, std::nullopt, "WPA-PSK"},
    {"UnknownAuthSuiteType", wpaElement(2, {2}, {3}), kInfra, "TKIP", std::nullopt},
    {"NoAuthSuites", wpaElement(2, {2}, {}), kInfra, "TKIP", std::nullopt},
    {"SecondAuthSuiteIgnored", wpaElement(2, {2}, {9, 2}), kInfra, "TKIP", std::nullopt},
    {"AuthSuiteOtherOui", hex("dd 16 0050f201 0100 0050f202 0100 0050f202 0100 000fac02"), kInfra, "TKIP",
     std::nullopt},
    {"GroupOtherOui", hex("dd 16 0050f201 0100 000fac02 0100 0050f202 0100 0050f202"), kInfra, std::nullopt,
     std::nullopt},
    {"OtherVendorElementFirstEndsTheReading",
     join({kSsid, hex("dd 18 0050f202 0101 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11"),
           wpaElement(2, {2}, {2})}),
     kInfra, std::nullopt, std::nullopt},
    {"FifteenByteWpaElementIsSteppedOver",
     join({hex("dd 0f 0050f201 0100 0050f204 0100 0050f2"), wpaElement(2, {2}, {2})}), kInfra, "TKIP", "WPA-PSK"},
    {"EmptyElementAfterTheFirstEnds", join({kSsid, hex("05 00"), wpaElement(2, {2}, {2})}), kInfra, std::nullopt,
     std::nullopt},
    {"EmptyFirstElementDoesNotEnd", join({hex("00 00"), wpaElement(2, {2}, {2})}), kInfra, "TKIP", "WPA-PSK"},
    {"RsnIsNotRead", join({kSsid, hex("30 14 0100 000fac04 0100 000fac04 0100 000fac02 0000")}), kInfra,
     std::nullopt, std::nullopt},
    {"ShortVendorElementIsSteppedOver", join({hex("dd 04 0050f201"), kRates}), kInfra, std::nullopt, std::nullopt},
    // Counts and lengths that reach past the element: what was read before stays.
    {"PairwiseCountOverrunsElement", hex("dd 16 0050f201 0100 0050f202 ffff 0050f202 0100 0050f202"), kInfra, "TKIP",
     std::nullopt},
    {"AuthCountOverrunsElement", hex("dd 10 0050f201 0100 0050f202 0000 0500 0050"), kInfra, "TKIP", std::nullopt},
    {"AuthSuitePastElementLengthIsNotRead",
     // The element after it starts 00 50 F2 02: a read past the length would take it as a PSK suite.
     join({hex("dd 12 0050f201 0100 0050f202 0100 0050f202 0100"), hex("00 50 f202"), Bytes(78)}), kInfra, "TKIP",
     std::nullopt},
    {"ElementLongerThanIELength", hex("dd 30 0050f201 0100 0050f204 0100 0050f204"), kInfra, "AES-CCMP",
     std::nullopt},
    {"TruncatedAfterOui", hex("dd 16 0050f201 01"), kInfra, std::nullopt, std::nullopt},
    {"HeaderOnlyAtTheEnd", join({kSsid, hex("dd 16 00")}), kInfra, std::nullopt, std::nullopt},
    {"SteppingPastTheEnd", join({hex("07 40 0000"), wpaElement(2, {2}, {2})}), kInfra, std::nullopt, std::nullopt},
};

class WpaElementReading : public ::testing::TestWithParam<WpaCase> {};

TEST_P(WpaElementReading, YieldsTheTextsOfTheTable) {
    const WpaCase& c = GetParam();
    EntryShape shape;
    shape.mode = c.mode;
    shape.elements = c.elements;
    const Bytes bytes = entry(shape);
    const Bytes listBytes = list({bytes});
    BssidListCursor cursor(listBytes);
    // The entry is re-read from an exactly sized copy, so a read past it is caught.
    auto fromList = cursor.next();
    ASSERT_TRUE(fromList);
    std::vector<std::byte> ies(fromList->ies().begin(), fromList->ies().end());

    const WpaReading reading = ReadWpaElement(ies, fromList->fixed.Length, c.mode);
    EXPECT_EQ(reading.encryption, c.encryption);
    EXPECT_EQ(reading.authentication, c.authentication);
    // Reading twice gives the same texts.
    const WpaReading again = ReadWpaElement(*fromList);
    EXPECT_EQ(again.encryption, reading.encryption);
    EXPECT_EQ(again.authentication, reading.authentication);
}

INSTANTIATE_TEST_SUITE_P(Cases, WpaElementReading, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A whole WPA-PSK element cut after every byte, its length byte telling the cut
// (as a peer would send them to probe a parser), then counts that promise more
// suites than the element holds. Up to 15 bytes an element is stepped over; from
// 16 the group cipher is read, and the authentication only once the whole first
// suite is there and the count fits.
const WpaCase kTruncated[] = {
    {"Len04", hex("dd04 0050f201"), kInfra, std::nullopt, std::nullopt},
    {"Len05", hex("dd05 0050f201 01"), kInfra, std::nullopt, std::nullopt},
    {"Len06", hex("dd06 0050f201 0100"), kInfra, std::nullopt, std::nullopt},
    {"Len06VersionSwapped", hex("dd06 0050f201 0001"), kInfra, std::nullopt, std::nullopt},
    {"Len07", hex("dd07 0050f201 0100 00"), kInfra, std::nullopt, std::nullopt},
    {"Len09", hex("dd09 0050f201 0100 0050f2"), kInfra, std::nullopt, std::nullopt},
    {"Len0a", hex("dd0a 0050f201 0100 0050f202"), kInfra, std::nullopt, std::nullopt},
    {"Len0c", hex("dd0c 0050f201 0100 0050f202 0100"), kInfra, std::nullopt, std::nullopt},
    {"Len0f", hex("dd0f 0050f201 0100 0050f202 0100 0050f2"), kInfra, std::nullopt, std::nullopt},
    {"Len10", hex("dd10 0050f201 0100 0050f202 0100 0050f202"), kInfra, "TKIP", std::nullopt},
    {"Len11", hex("dd11 0050f201 0100 0050f202 0100 0050f202 01"), kInfra, "TKIP", std::nullopt},
    {"Len12", hex("dd12 0050f201 0100 0050f202 0100 0050f202 0100"), kInfra, "TKIP", std::nullopt},
    {"Len13", hex("dd13 0050f201 0100 0050f202 0100 0050f202 0100 00"), kInfra, "TKIP", std::nullopt},
    {"Len15", hex("dd15 0050f201 0100 0050f202 0100 0050f202 0100 0050f2"), kInfra, "TKIP", std::nullopt},
    {"Len16Whole", hex("dd16 0050f201 0100 0050f202 0100 0050f202 0100 0050f202"), kInfra, "TKIP", "WPA-PSK"},
    {"PairwiseCountOneShort", hex("dd16 0050f201 0100 0050f202 0200 0050f202 0100 0050f202"), kInfra, "TKIP",
     std::nullopt},
    {"PairwiseCountHuge", hex("dd16 0050f201 0100 0050f204 ffff 0050f204 0100 0050f202"), kInfra, "AES-CCMP",
     std::nullopt},
    {"AuthCountOneShort", hex("dd16 0050f201 0100 0050f202 0100 0050f202 0200 0050f202"), kInfra, "TKIP",
     std::nullopt},
    {"AuthCountHuge", hex("dd16 0050f201 0100 0050f202 0100 0050f202 ffff 0050f202"), kInfra, "TKIP",
     std::nullopt},
    {"ZeroPairwiseWholeAuth", hex("dd12 0050f201 0100 0050f202 0000 0100 0050f201"), kInfra, "TKIP", "WPA"},
};

INSTANTIATE_TEST_SUITE_P(Truncated, WpaElementReading, ::testing::ValuesIn(kTruncated),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WpaElementReadingLimits, ShortEntriesAndShortElementAreasYieldNothing) {
    const Bytes ies = join({hex("000000000000000064001104"), wpaElement(2, {2}, {2})});
    EXPECT_TRUE(ReadWpaElement(ies, 200, kInfra).authentication);
    EXPECT_FALSE(ReadWpaElement(ies, 104, kInfra).authentication);
    EXPECT_FALSE(ReadWpaElement(std::span(ies).first(12), 200, kInfra).encryption);
    EXPECT_FALSE(ReadWpaElement({}, 200, kInfra).encryption);
}

// An IELength larger than the entry holds: the elements are read up to the
// entry's Length and no further (the entry is its own exactly sized allocation).
TEST(WpaElementReadingLimits, AnOverstatedIELengthIsReadOnlyWithinTheEntry) {
    struct Case {
        const char* name;
        std::size_t cut;  // element bytes the entry's Length leaves out
        std::optional<std::string> encryption;
        std::optional<std::string> authentication;
    };
    const Case cases[] = {{"WholeElement", 0, "TKIP", "WPA-PSK"}, {"CutInTheAuthSuite", 2, "TKIP", std::nullopt}};
    for (const Case& c : cases) {
        EntryShape shape;
        shape.elements = join({kSsid, wpaElement(2, {2}, {2})});
        shape.length = static_cast<ULONG>(NDIS_WLAN_BSSID_EX_FIXED_BYTES + 12 + shape.elements.size() - c.cut);
        shape.ieLength = 4000;
        const Bytes listBytes = list({entry(shape)});
        BssidListCursor cursor(listBytes);
        auto fromList = cursor.next();
        ASSERT_TRUE(fromList) << c.name;
        const Bytes exact(fromList->bytes.begin(), fromList->bytes.end());
        const BssidEntry own{fromList->fixed, exact};
        const WpaReading reading = ReadWpaElement(own);
        EXPECT_EQ(reading.encryption, c.encryption) << c.name;
        EXPECT_EQ(reading.authentication, c.authentication) << c.name;
    }
}

TEST(WpaElementReadingLimits, KindFollowsTheAuthenticationText) {
    EXPECT_EQ(WpaKind({}), 0u);
    EXPECT_EQ(WpaKind({"TKIP", "WPA"}), 1u);
    EXPECT_EQ(WpaKind({"TKIP", "WPA-PSK"}), 2u);
    EXPECT_EQ(WpaKind({std::nullopt, "WPA-NONE"}), 3u);
}

}  // namespace
