// The advanced page's plain core: the rate lists and records per wireless
// mode and the settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempHome.h"
#include "pages/advanced/AdvancedSettings.h"
#include "pages/advanced/AdvancedSettingsFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/Paths.h"

namespace {

namespace fs = std::filesystem;

// Collects log output for as long as the object lives. The sink holds a pointer to this object, so
// it must not be copied, and the destructor takes the sink away before text is gone. Lines are
// appended with nothing between them, which is why two messages in a row read as one string.
class CapturedLines final {
public:
    CapturedLines() {
        qwlog::setSinkForTests([this](std::string_view line) { text += line; });
    }
    ~CapturedLines() { qwlog::setSinkForTests({}); }
    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;
    std::string text;
};

std::vector<std::string> titles(int mode) {
    const auto list = TxRateTitles(mode);
    return {list.begin(), list.end()};
}

TEST(RateLists, EachModeListsItsRatesWithTheTitlesAsGiven) {
    const std::vector<std::string> mixed{"Auto",    "1 Mbps",  "2 Mbps",  "5.5 Mbps", "11 Mbps", "6 Mbps", "9 Mbps",
                                         "12 Mbps", "18 Mbps", "24 Mbps", "36 Mbps",  "48 Mbps", "54 Mbps"};
    EXPECT_EQ(titles(kModeBGMixed), mixed);
    EXPECT_EQ(titles(kModeABGMixed), mixed);
    EXPECT_EQ(titles(kModeB), (std::vector<std::string>{"Auto", "1", "2", "5.5 Mbps", "11 Mbps"}));
    EXPECT_EQ(titles(kModeA), (std::vector<std::string>{"Auto", "6 Mbps", "9 Mbps", "12 Mbps", "18 Mbps", "24 Mbps",
                                                        "36 Mbps", "48 Mbps", "54 Mbps"}));
    // The last index is one less than the number of titles, because Auto takes index 0: 13 titles
    // give 12.
    EXPECT_EQ(LastTxRateIndex(kModeBGMixed), 12);
    EXPECT_EQ(LastTxRateIndex(kModeB), 4);
    EXPECT_EQ(LastTxRateIndex(kModeA), 8);
}

// One row of the table. The record's bytes count in steps of 0.5 Mbps, so 108 is 54 Mbps and 11 is
// 5.5 Mbps. Auto fills the record with several rates; a chosen rate takes the first byte and
// leaves the rest zero.
struct RatesCase {
    const char* name;
    int mode;
    int rate;
    DesiredRatesRecord record;
    const char* line;  // written whatever the debug switch says
};
std::ostream& operator<<(std::ostream& out, const RatesCase& c) { return out << c.name; }
std::string ratesCaseName(const ::testing::TestParamInfo<RatesCase>& param) { return param.param.name; }

class DesiredRatesRecords : public ::testing::TestWithParam<RatesCase> {};

TEST_P(DesiredRatesRecords, FollowTheModesTable) {
    const auto& c = GetParam();
    // The capture must be in place before DesiredRates runs, since everything logged during the
    // call is compared. A row with an empty line therefore also proves that a valid pair logs
    // nothing.
    CapturedLines lines;
    EXPECT_EQ(DesiredRates(c.mode, c.rate), c.record);
    EXPECT_EQ(lines.text, c.line);
}

// A rate outside the mode's list falls back to that mode's Auto record, and an unknown mode falls
// back to the mixed table: mode 4 with rate 2 gives 4, the 2 Mbps of the mixed list. With both
// wrong, the mode is reported first and the rate after it.
INSTANTIATE_TEST_SUITE_P(
    Modes, DesiredRatesRecords,
    ::testing::Values(RatesCase{"MixedAuto", 0, 0, {108, 96, 72, 48, 22, 11, 4, 2}, ""},
                      RatesCase{"MixedOneMbps", 0, 1, {2, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"MixedSixMbps", 0, 5, {12, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"MixedTwelveMbps", 0, 7, {24, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"ABGFiftyFourMbps", 3, 12, {108, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"BAuto", 1, 0, {22, 11, 4, 2, 0, 0, 0, 0}, ""},
                      RatesCase{"BElevenMbps", 1, 4, {22, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"AAuto", 2, 0, {108, 96, 72, 48, 36, 24, 18, 12}, ""},
                      RatesCase{"ASixMbps", 2, 1, {12, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"AFortyEightMbps", 2, 7, {96, 0, 0, 0, 0, 0, 0, 0}, ""},
                      RatesCase{"NoSelection", 0, -1, {108, 96, 72, 48, 22, 11, 4, 2}, "Rates ERROR"},
                      RatesCase{"PastTheMixedList", 3, 13, {108, 96, 72, 48, 22, 11, 4, 2}, "Rates ERROR"},
                      RatesCase{"PastTheBList", 1, 5, {22, 11, 4, 2, 0, 0, 0, 0}, "Rates ERROR"},
                      RatesCase{"PastTheAList", 2, 9, {108, 96, 72, 48, 36, 24, 18, 12}, "Rates ERROR"},
                      RatesCase{"UnknownModeIsMixed", 4, 2, {4, 0, 0, 0, 0, 0, 0, 0}, "PhyMode ERROR"},
                      RatesCase{"UnknownModeAndRate", -1, 20, {108, 96, 72, 48, 22, 11, 4, 2},
                                "PhyMode ERRORRates ERROR"}),
    ratesCaseName);

class SettingsFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture, and so a new home, for each test. The folder has to exist
    // before write(), because std::ofstream does not create folders.
    void SetUp() override { fs::create_directories(home.preferences()); }
    void write(const std::string& body) {
        std::ofstream(path()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                              << body << "\n</plist>\n";
    }
    std::string path() const { return home.preferences("AdvancedProfileSetting.plist").string(); }
    // Reads the file from disk into a new object, so a test that has just saved sees what was
    // written and not what the saving object remembers.
    AdvancedSettingsFile load() {
        AdvancedSettingsFile file(prefs::ExpandTilde(kAdvancedSettingsFile));
        file.Load();
        return file;
    }

    testsupport::TempHome home;
};

TEST_F(SettingsFile, TheNameExpandsIntoThisUsersPreferences) { EXPECT_EQ(load().path(), path()); }

TEST_F(SettingsFile, MissingOrNotAnArrayGivesNoRecord) {
    EXPECT_FALSE(load().HasRecord());
    write("<dict><key>Tx Rate</key><string>3</string></dict>");
    EXPECT_FALSE(load().HasRecord());
    write("<array><dict>");  // malformed
    EXPECT_FALSE(load().HasRecord());
}

TEST_F(SettingsFile, ReadsFiveValuesAndKeepsLaterElementsOnSave) {
    write("<array><dict>"
          "<key>Tx Rate</key><string>7</string><key>BG Protection</key><string>2</string>"
          "<key>Tx Burst</key><string>1</string><key>Ad Hoc Use OFDM</key><string>1</string>"
          "<key>Wireless Mode</key><string>3</string><key>Other</key><string>kept</string>"
          "</dict><dict><key>Someone</key><string>else's</string></dict><integer>5</integer></array>");
    auto file = load();
    ASSERT_TRUE(file.HasRecord());
    // The initializer's order is rate, mode, protection, burst, OFDM, which is not the order of
    // the keys in the file.
    EXPECT_EQ(file.ReadRecord(), (AdvancedSettings{7, 3, 2, YES, YES}));

    ASSERT_TRUE(file.Save(AdvancedSettings{0, 1, 0, NO, YES}));
    auto again = load();
    ASSERT_EQ(again.records().size(), 3U);
    EXPECT_EQ(again.ReadRecord(), (AdvancedSettings{0, 1, 0, NO, YES}));
    const prefs::Dict* record = again.records()[0].asDict();
    ASSERT_NE(record, nullptr);
    // The key Other, which element 0 had before, is gone: Save replaces that element instead of
    // merging into it, while the elements behind it pass through unchanged.
    ASSERT_EQ(record->entries.size(), 5U);  // a new record of the five keys
    EXPECT_EQ(*record->findString("Tx Burst"), "0");
    EXPECT_EQ(*record->findString("Ad Hoc Use OFDM"), "1");
    EXPECT_EQ(*record->findString("Wireless Mode"), "1");
    EXPECT_EQ(again.records()[1], file.records()[1]);
    EXPECT_EQ(again.records()[2], prefs::Value(prefs::Integer{5}));

    struct stat info {};
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST_F(SettingsFile, WrongShapesReadAsZeroAndLaterElementsSurviveSave) {
    // Element 0 not a dictionary.
    write("<array><string>7</string><dict><key>Keep</key><string>me</string></dict></array>");
    auto file = load();
    ASSERT_TRUE(file.HasRecord());
    // A first element of the wrong type still counts as a record. It reads as all zeros, and Save
    // puts a proper dictionary in its place.
    EXPECT_EQ(file.ReadRecord(), AdvancedSettings{});
    ASSERT_TRUE(file.Save(AdvancedSettings{4, 0, 1, YES, NO}));
    auto saved = load();
    ASSERT_EQ(saved.records().size(), 2U);
    EXPECT_EQ(saved.ReadRecord(), (AdvancedSettings{4, 0, 1, YES, NO}));
    EXPECT_EQ(saved.records()[1], file.records()[1]);

    // Values that are not strings, and a boolean stored as a number too large for a byte.
    write("<array><dict><key>Tx Rate</key><integer>7</integer><key>Wireless Mode</key><true/>"
          "<key>Tx Burst</key><string>256</string><key>BG Protection</key><dict/></dict></array>");
    // Only strings are read as values, so the integer 7, the boolean and the dictionary give 0,
    // and the absent OFDM key gives NO. The burst of 256 must give YES, although cut down to one
    // byte it would be 0.
    EXPECT_EQ(load().ReadRecord(), (AdvancedSettings{0, 0, 0, YES, NO}));
}

TEST_F(SettingsFile, AFailedWriteSaysSo) {
    auto file = load();
    // A folder where the file should be: the new file cannot take its name
    // (a mode would not stop a test run as root).
    fs::create_directories(fs::path(path()) / "in-the-way");
    // The return value is how a caller learns of the failure. The folder is not empty, and it must
    // still be there afterwards.
    EXPECT_FALSE(file.Save(AdvancedSettings{5, 0, 0, NO, NO}));
    EXPECT_TRUE(fs::is_directory(path()));
}

}  // namespace
