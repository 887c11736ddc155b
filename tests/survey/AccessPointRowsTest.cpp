// The row texts built from scan-list entries, and the entry behind a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SurveyEntries.h"
#include "surveydata/AccessPointRows.h"
#include "platform/log/Log.h"

using namespace surveytest;

namespace {

// Builds the one row of a one-entry list. The size is checked with EXPECT because ASSERT cannot be
// used in a function that returns a value; the empty row then avoids calling front on an empty
// vector.
AccessPoint rowOf(const EntryShape& shape) {
    const auto rows = BuildAccessPointRows(list({entry(shape)}));
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? AccessPoint{} : rows.front();
}

TEST(AccessPointRows, BuildsTheSevenTextsOfAnEntry) {
    EntryShape shape;
    shape.privacy = 1;
    EXPECT_EQ(rowOf(shape), (AccessPoint{"home", "00-0C-41-12-AB-CD", "50", "6", "Unknow", "WEP", "Infrastructure"}));
    shape.privacy = 0;
    shape.mode = Ndis802_11IBSS;
    // The frequency is in kHz: 5170000 is 5170 MHz, and (5170 - 5000) / 5 gives channel 34. The
    // shape is reused, so changes made for one row stay in force for the next.
    shape.dsConfig = 5170000;
    shape.rssi = -40;
    EXPECT_EQ(rowOf(shape), (AccessPoint{"home", "00-0C-41-12-AB-CD", "100", "34", "Unknow", "Not Use", "Ad Hoc"}));
}

// Privacy is set to 1, which alone gives "WEP" in the test above, so the expected cipher shows
// that the element takes precedence.
TEST(AccessPointRows, WpaElementReplacesTheTexts) {
    EntryShape shape;
    shape.privacy = 1;
    shape.mode = Ndis802_11AutoUnknown;
    shape.elements = wpaElement(4, {4}, {2});
    const AccessPoint row = rowOf(shape);
    EXPECT_EQ(row.Encryption, "AES-CCMP");
    EXPECT_EQ(row.Authentication, "WPA-PSK");
    EXPECT_EQ(row.NetworkType, "Automatic");
}

// Channel 165 is not in the channel table but is a channel all the same; a
// frequency no channel has is shown as itself.
TEST(AccessPointRows, ChannelsBeyondTheTableAndUnknownModes) {
    EntryShape shape;
    // 5825 MHz gives (5825 - 5000) / 5 = 165. The mode 7 set below has no text, and the row is
    // still built with an empty network type.
    shape.dsConfig = 5825000;
    shape.mode = 7;
    const AccessPoint row = rowOf(shape);
    EXPECT_EQ(row.Channel, "165");
    EXPECT_EQ(row.NetworkType, "");
    shape.dsConfig = 4920000;
    EXPECT_EQ(rowOf(shape).Channel, "4.920 GHz");
}

// One network name as stored in an entry and the text its row must show. The name also becomes
// part of the test's name, so it must be unique and hold only letters and digits.
struct SsidCase {
    const char* name;
    std::string bytes;
    // Empty when the case states no length of its own.
    std::optional<ULONG> ssidLength;
    std::string shown;
};

// Makes GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SsidCase& c) { return os << c.name; }

class SsidText : public ::testing::TestWithParam<SsidCase> {};

TEST_P(SsidText, ShowsTheNameUpToItsFirstZeroByte) {
    EntryShape shape;
    shape.ssid = GetParam().bytes;
    shape.ssidLength = GetParam().ssidLength;
    EXPECT_EQ(rowOf(shape).SSID, GetParam().shown);
}

// The string with a zero inside is built with an explicit count of 5, since a plain literal would
// end at the zero. The lone byte E9 is not valid UTF-8, so it is read as the character U+00E9 and
// shown as C3 A9, the same text as the valid case before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SsidText,
    ::testing::Values(SsidCase{"ThirtyTwoBytesWithoutZero", std::string(32, 'n'), std::nullopt, std::string(32, 'n')},
                      SsidCase{"LengthIsNotConsulted", "cafe", 2, "cafe"},
                      SsidCase{"OverstatedLength", "cafe", 200, "cafe"},
                      SsidCase{"StopsAtZero", std::string("ab\0cd", 5), 5, "ab"},
                      SsidCase{"ValidUtf8Kept", "caf\xc3\xa9", std::nullopt, "caf\xc3\xa9"},
                      SsidCase{"InvalidUtf8OneCharacterPerByte", "caf\xe9", std::nullopt, "caf\xc3\xa9"},
                      SsidCase{"MarkupIsPlainBytes", "<b>x</b>", std::nullopt, "<b>x</b>"},
                      SsidCase{"Hidden", "", 0, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(AccessPointRows, RowsFollowEntryLengthsAndStopAtNumberOfItems) {
    EntryShape a;
    a.ssid = "a";
    EntryShape b;
    b.ssid = "b";
    b.elements = wpaElement(2, {2}, {2});
    EntryShape c;
    c.ssid = "c";
    // Three entries are written but the count says 2, so the third must stay out of reach though
    // its bytes are there. The second carries an element, which the first does not.
    const Bytes bytes = list({entry(a), entry(b), entry(c)}, 2);
    const auto rows = BuildAccessPointRows(bytes);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].SSID, "b");
    EXPECT_EQ(BssidEntryAt(bytes, 1)->fixed.Ssid.Ssid[0], 'b');
    EXPECT_FALSE(BssidEntryAt(bytes, 2));
    EXPECT_FALSE(BssidEntryAt({}, 0));
    EXPECT_TRUE(BuildAccessPointRows({}).empty());
}

TEST(AccessPointRows, MalformedEntryEndsRowsAndLookupsAlike) {
    EntryShape bad;
    bad.length = 100;  // shorter than the fixed part: nothing says where the next starts
    // The third entry is sound, but it can only be found by stepping over the broken second one.
    // Rows and lookups must stop at the same place, or a row number would lead to another
    // network's entry.
    const Bytes bytes = list({entry({}), entry(bad), entry({})});
    EXPECT_EQ(BuildAccessPointRows(bytes).size(), 1u);
    EXPECT_FALSE(BssidEntryAt(bytes, 1));
    EXPECT_FALSE(BssidEntryAt(bytes, 2));
}

TEST(AccessPointRows, AnOverstatedIELengthKeepsItsRowAndTheRowsAfterIt) {
    EntryShape overstated;
    overstated.ssid = "over";
    overstated.ieLength = 400;  // reaches past the entry; its Length is sound
    EntryShape last;
    last.ssid = "last";
    // The next entry is found through Length alone, so a wrong element length must cost neither
    // this row nor the last one.
    const Bytes bytes = list({entry({}), entry(overstated), entry(last)});
    const auto rows = BuildAccessPointRows(bytes);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].SSID, "over");
    EXPECT_EQ(rows[2].SSID, "last");
    ASSERT_TRUE(BssidEntryAt(bytes, 2));
}

TEST(AccessPointRows, EachRowWritesItsLinesOnlyWithTheDebugSwitch) {
    std::vector<std::string> lines;
    // The page's own lines; the adapter's entry lines may come in between.
    qwlog::setSinkForTests([&lines](std::string_view line) {
        // Lines with this prefix are dropped, so the exact comparison below does not depend on how
        // many of them appear.
        if (!line.starts_with("#### QW7100Access")) {
            lines.emplace_back(line);
        }
    });
    EntryShape shape;
    shape.elements = wpaElement(2, {2, 4}, {2});
    rowOf(shape);
    // The sink holds a reference to the local vector, so it must be taken out before the test
    // returns.
    qwlog::setSinkForTests({});

    // The switch is a compile-time constant, so a build checks one branch: the full list of lines
    // in order, or no line at all.
    if constexpr (qwlog::kDebugSwitch) {
        EXPECT_EQ(
            lines,
            (std::vector<std::string>{
                "**** SiteSurveyPageController - RefreshAPList --> strSSID = home ****\n",
                "**** SiteSurveyPageController - RefreshAPList --> strBSSID = 00-0C-41-12-AB-CD ****\n",
                "**** SiteSurveyPageController -  RefreshAPList --> strSignal = 50 ****\n",
                "**** SiteSurveyPageController - RefreshAPList --> Freq = 2437000, nChannel = 6, SSID = "
                "home ****\n",
                "**** SiteSurveyPageController -  RefreshAPList --> strChannel = 6 ****\n",
                "**** SiteSurveyPageController -  RefreshAPList --> strNetworkType = Infrastructure ****\n",
                "**** SiteSurveyPageController -  RefreshAPList --> strEncryption = TKIP ****\n",
                "**** SiteSurveyPageController -  RefreshAPList --> strAuthentication = WPA-PSK ****\n"}));
    } else {
        EXPECT_TRUE(lines.empty());
    }
}

TEST(AccessPoint, FieldsByColumnIdentifier) {
    // The values follow the order of the fields: SSID, BSSID, Signal, Channel, Authentication,
    // Encryption, NetworkType.
    AccessPoint row{"s", "b", "1", "2", "a", "e", "n"};
    ASSERT_NE(row.field("Channel"), nullptr);
    *row.field("Channel") = "11";
    // The returned pointer leads into the row itself, so writing "11" through it replaces the "2"
    // here and in the description below. An unknown identifier gives null.
    EXPECT_EQ(row.Channel, "11");
    EXPECT_EQ(row.field("Rssi"), nullptr);
    EXPECT_EQ(row.description(), "s b 1 11 a e n");
}

}  // namespace
