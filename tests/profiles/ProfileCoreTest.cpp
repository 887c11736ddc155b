// The profile store and the request a stored profile makes, without widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <variant>

#include "TempHome.h"
#include "pages/profiles/ProfileRecord.h"
#include "pages/profiles/ProfileRequest.h"
#include "pages/profiles/ProfileStore.h"
#include "platform/log/Log.h"
#include "platform/prefs/ByteText.h"
#include "platform/prefs/UserDefaults.h"
#include "platform/seams/Alert.h"
#include "security/MathFunc.h"

namespace {

namespace k = profilekeys;
namespace fs = std::filesystem;

// Each pair goes in through set(), so a key given twice leaves one entry holding the later value.
ProfileRecord Profile(std::initializer_list<std::pair<std::string_view, std::string>> values) {
    ProfileRecord r;
    for (const auto& [key, value] : values) {
        r.set(key, prefs::Value(value));
    }
    return r;
}

// The fixed network name makes two records of the same name equal, so the store tests can compare
// whole lists with ==.
ProfileRecord Named(const char* name) { return Profile({{k::ProfileName, name}, {k::Ssid, "net"}}); }

// Stands in for the alert presenter during one test. The constructor registers this object's
// address and the destructor takes it back, so the object must outlive any call that may show an
// alert. Copying is deleted because a copy would not be the registered object.
class RecordingAlerts final : public seams::AlertPresenter {
public:
    RecordingAlerts() { seams::setAlertPresenter(this); }
    ~RecordingAlerts() override { seams::setAlertPresenter(nullptr); }
    RecordingAlerts(const RecordingAlerts&) = delete;
    RecordingAlerts& operator=(const RecordingAlerts&) = delete;
    void runModal(const seams::AlertText& alert) override { alerts.push_back(alert); }
    std::vector<seams::AlertText> alerts;
};

// Collects log lines while it lives. The sink captures this, so the object can be neither copied
// nor moved. The destructor puts an empty sink in place before the vector is destroyed, and no
// later line can reach a dead object.
class CapturedLog final {
public:
    CapturedLog() {
        qwlog::setSinkForTests([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedLog() { qwlog::setSinkForTests({}); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::vector<std::string> lines;
};

// Leading blanks and one sign are accepted, and reading stops at the first character that is not a
// digit: "6 (2437 MHz)" gives 6. In "- 5" the blank follows the sign, so no digit is found and the
// result is 0. Values outside the range of int stop at INT_MIN or INT_MAX instead of wrapping.
TEST(ProfileRecord, LeadingIntegerSaturates) {
    const std::pair<const char*, int> cases[] = {
        {"42", 42},      {"  -7x", -7}, {"+3", 3},           {"", 0},
        {"abc", 0},      {"6 (2437 MHz)", 6}, {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"- 5", 0},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(LeadingInteger(text), value) << text;
    }
}

// The new name is one above the highest number found after a leading PROF in either case: PROF2
// and prof7 give PROF8. Names with PROF elsewhere or without a number count for nothing. A number
// too large for int stops at INT_MAX and is not raised further, so the result is PROF2147483647
// rather than an overflow.
TEST(ProfileRecord, NextProfileName) {
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{}, "PROF1"},
        {{"PROF2", "prof7"}, "PROF8"},
        {{"MyPROF9"}, "PROF1"},
        {{"PROFX"}, "PROF1"},
        {{"PROF3", "PROFX", "MyPROF9"}, "PROF4"},
        {{"PROF99999999999999"}, "PROF2147483647"},
        {{"PROF-4"}, "PROF1"},
    };
    for (const auto& [names, expected] : cases) {
        ProfileList list;
        for (const char* name : names) {
            list.push_back(Named(name));
        }
        EXPECT_EQ(GetNextProfileName(list), expected);
    }
}

// Writing gives twelve capital hexadecimal digits without separators; reading takes either case.
// Exactly twelve digits are required: 11 or 13 digits, a G or dashes give no value at all instead
// of a partly filled address.
TEST(ProfileRecord, BssidText) {
    EXPECT_EQ(BssidText({0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}), "001122AABBCC");
    EXPECT_EQ(ParseBssidText("001122aabbcc"), (std::array<UCHAR, 6>{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}));
    for (const char* bad : {"", "00112233445", "0011223344556", "00112233445G", "00-11-22-33-44"}) {
        EXPECT_FALSE(ParseBssidText(bad)) << bad;
    }
}

// The two stored values and the flag make three entries. Making an active record from one that is
// active already sets the flag again in place, so the result equals its input.
TEST(ProfileRecord, ActiveRecordCopiesTheProfile) {
    const ProfileRecord profile = Profile({{k::ProfileName, "PROF1"}, {k::Ssid, "x"}});
    const ProfileRecord active = MakeActiveRecord(profile);
    ASSERT_EQ(active.entries.size(), 3U);
    EXPECT_EQ(TextOf(active, k::ActiveProfileFlag), "YES");
    EXPECT_EQ(TextOf(active, k::Ssid), "x");
    EXPECT_EQ(MakeActiveRecord(active), active);  // one flag, never two
}

// ---- the request --------------------------------------------------------------

ProfileRecord Stored(std::initializer_list<std::pair<std::string_view, std::string>> changes) {
    // The base is a complete infrastructure profile with open authentication and no encryption, so
    // a test names just the values it is about.
    ProfileRecord r = Profile({{k::ProfileName, "PROF1"}, {k::AcPowerCam, "0"}, {k::AuthenticationType, "0"},
                               {k::Channel, "1"}, {k::EncryptionType, "0"}, {k::FragmentationThreshold, "2346"},
                               {k::NetworkType, "1"}, {k::PreambleType, "0"}, {k::PowerSaveMode, "0"},
                               {k::RtsThreshold, "2347"}, {k::Ssid, "Home"}, {k::TxPower, "0"},
                               {k::Bssid, "001122AABBCC"}, {k::WepKeyUse, "0"}, {k::WpaPsk, ""}});
    // The changes are set after the base values and replace them; an entry such as an empty BSSID
    // therefore overrides the whole one above.
    for (const auto& [key, value] : changes) {
        r.set(key, prefs::Value(value));
    }
    return r;
}

// The first three fields of a key block, four bytes each. The block has more header after them:
// the tests find the key material at byte 28, not at byte 12.
struct KeyHeader {
    ULONG Length;
    ULONG KeyIndex;
    ULONG KeyLength;
};

// The bytes are copied out because a byte vector promises no alignment for ULONG. EXPECT_GE
// records a failure but goes on, so the copy is limited to the bytes present and the remaining
// fields stay zero.
KeyHeader HeaderOf(const KeyBlock& block) {
    KeyHeader header{};
    EXPECT_GE(block.size(), sizeof header);
    std::memcpy(&header, block.data(), std::min(block.size(), sizeof header));
    return header;
}

// With a whole BSSID an infrastructure profile is joined by address. The RTS threshold and the
// transmit power go over as the stored numbers, so power step 2 is still 2 here and not a
// percentage.
TEST(ProfileRequest, InfrastructureIsJoinedByItsBssid) {
    const auto r = BuildProfileRequest(Stored({{k::RtsThreshold, "500"}, {k::TxPower, "2"}, {k::PowerSaveMode, "1"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bBssid, YES);
    EXPECT_EQ(std::vector<UCHAR>(std::begin(r->BSSID), std::end(r->BSSID)),
              (std::vector<UCHAR>{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(r->SSID.SsidLength, 4U);
    EXPECT_EQ(r->enumNetworkType, Ndis802_11Infrastructure);
    EXPECT_EQ(r->lRtsThre, 500U);
    EXPECT_EQ(r->lTxPower, 2U);
    EXPECT_EQ(r->enumPSMode, Ndis802_11PowerModeMAX_PSP);
    // The base profile stores channel 1, yet the frequency is 0: for an infrastructure network the
    // channel is not put into the request.
    EXPECT_EQ(r->lFreq, 0U);
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeOpen);
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11WEPDisabled);
    EXPECT_EQ(r->bDisassociate, YES);
    EXPECT_TRUE(r->pWPAKey.empty());
}

// One value is empty, one too short, one has the right length but letters that are not
// hexadecimal, and one is two digits too long. In these cases bBssid is NO and the address is left
// at zero, so no half-read address is sent.
TEST(ProfileRequest, ABssidThatIsNotWholeJoinsByName) {
    for (const char* bssid : {"", "0011", "ZZ1122AABBCC", "001122AABBCCDD"}) {
        const auto r = BuildProfileRequest(Stored({{k::Bssid, bssid}}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->bBssid, NO) << bssid;
        EXPECT_EQ(r->BSSID[0], 0) << bssid;
    }
}

// Frequencies are in kHz, 5000 apart from 2412000 for channel 1: channel 6 gives 2412000 + 5 *
// 5000 = 2437000. Channel 14 lies off that grid at 2484000. Text that is not a number from 1 to 14
// gives 0.
TEST(ProfileRequest, AdHocChannelGivesTheFrequency) {
    const std::pair<const char*, ULONG> cases[] = {{"6", 2437000}, {"14", 2484000}, {"1", 2412000},
                                                   {"0", 0},       {"15", 0},       {"99999999999", 0},
                                                   {"-3", 0},      {"x", 0}};
    for (const auto& [channel, frequency] : cases) {
        const auto r = BuildProfileRequest(Stored({{k::NetworkType, "0"}, {k::Channel, channel}}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->lFreq, frequency) << channel;
        // The base profile has a whole BSSID, but an ad hoc network is joined by name all the
        // same.
        EXPECT_EQ(r->bBssid, NO);
    }
}

TEST(ProfileRequest, WepKeysWithKeyThreeTransmitting) {
    // The length is given because the literal contains a zero byte, at which a plain C string
    // would end.
    const std::string key3 = prefs::TextFromBytes(std::string_view("\x01\x00\x02\xff\x7f", 5));
    const auto r = BuildProfileRequest(Stored({{k::AuthenticationType, "1"},
                                               {k::EncryptionType, "0"},
                                               {k::WepKey[0], "abcde"},
                                               {k::WepKey[2], key3},
                                               {k::WepKeyUse, "2"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeShared);
    // The encryption index alone decides this status. It is "0" here, so WEP is reported as
    // disabled although keys are stored and their blocks are built.
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11WEPDisabled);
    const KeyHeader one = HeaderOf(r->pWEPKey1);
    // Length counts more than the key: for this 5-byte key it is 44, which is 39 more. The 32-byte
    // WPA key below gives 71 by the same sum.
    EXPECT_EQ(one.Length, 44U);
    EXPECT_EQ(one.KeyIndex, 0U);
    // A key the profile does not have gives an empty block, not a block with a key of length zero.
    EXPECT_TRUE(r->pWEPKey2.empty());
    const KeyHeader three = HeaderOf(r->pWEPKey3);
    // The low part is the index counted from zero, so key 3 has index 2. The top bit marks the key
    // used for transmitting, as chosen by WepKeyUse "2"; key 1 above has index 0 without that bit.
    EXPECT_EQ(three.KeyIndex, 0x80000002U);
    EXPECT_EQ(three.KeyLength, 5U);
    // The zero byte inside the key is sent with the rest.
    const std::vector<std::byte> material(r->pWEPKey3.begin() + 28, r->pWEPKey3.begin() + 33);
    EXPECT_EQ(material, (std::vector<std::byte>{std::byte{1}, std::byte{0}, std::byte{2}, std::byte{0xff},
                                                std::byte{0x7f}}));
    EXPECT_TRUE(r->pWEPKey4.empty());
}

TEST(ProfileRequest, WpaKeys) {
    // Infrastructure: WPA-PSK; ad hoc: WPA-None; AES by the encryption index.
    const auto psk = BuildProfileRequest(Stored({{k::AuthenticationType, "2"}, {k::WpaPsk, "tkip passphrase"}}));
    ASSERT_TRUE(psk);
    EXPECT_EQ(psk->enumAuthenMode, Ndis802_11AuthModeWPAPSK);
    EXPECT_EQ(psk->enumEncryStatus, Ndis802_11Encryption2Enabled);
    EXPECT_EQ(HeaderOf(psk->pWPAKey).Length, 71U);
    // The hash writes 40 bytes, of which the first 32 are the key; the comparison therefore stops
    // at 32.
    std::array<UCHAR, 40> expected{};
    // The network name salts the hash, so the name and length here must be those of the base
    // profile, "Home" and 4. With another name the same passphrase gives another key.
    ASSERT_EQ(PasswordHash("tkip passphrase", reinterpret_cast<const UCHAR*>("Home"), 4, expected.data()), 1);
    EXPECT_EQ(std::memcmp(psk->pWPAKey.data() + 28, expected.data(), 32), 0);

    const auto none = BuildProfileRequest(
        Stored({{k::AuthenticationType, "2"}, {k::EncryptionType, "1"}, {k::NetworkType, "0"}, {k::WpaPsk, "12345678"}}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->enumAuthenMode, Ndis802_11AuthModeWPANone);
    EXPECT_EQ(none->enumEncryStatus, Ndis802_11Encryption3Enabled);

    // Sixty-four hexadecimal digits are the key itself and are not hashed. The pairs count from 00
    // to 1F in mixed case, so byte i of the material must equal i.
    const std::string hex = "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F";
    const auto raw = BuildProfileRequest(Stored({{k::AuthenticationType, "2"}, {k::WpaPsk, hex}}));
    ASSERT_TRUE(raw);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(std::to_integer<int>(raw->pWPAKey[28 + static_cast<std::size_t>(i)]), i);
    }
}

// The first passphrase holds a character outside ASCII. The second is 70 characters long, too long
// for a passphrase and also for the 64 digits of a raw key. The SSID case is one byte past the
// limit of 32.
TEST(ProfileRequest, ProfilesThatCannotBeSentQueueNothingAndSayWhy) {
    const CapturedLog log;
    const std::string keyLine =
        "!!!! ProfilePageController - BuildProfileRequest - The profile's pre-shared key cannot be used; nothing "
        "applied. !!!!\n";
    const std::string nameLine =
        "!!!! ProfilePageController - BuildProfileRequest - The profile's SSID is longer than 32 bytes; nothing "
        "applied. !!!!\n";
    const struct {
        ProfileRecord profile;
        ProfileFault fault;
        std::string line;
    } cases[] = {
        {Stored({{k::AuthenticationType, "2"}, {k::WpaPsk, "caf\xC3\xA9 au lait"}}), ProfileFault::PreSharedKeyNotValid,
         keyLine},
        {Stored({{k::AuthenticationType, "2"}, {k::WpaPsk, std::string(70, 'a')}}), ProfileFault::PreSharedKeyNotValid,
         keyLine},
        {Stored({{k::Ssid, std::string(33, 's')}}), ProfileFault::SsidTooLong, nameLine},
    };
    // Both entry points are called for each case: one returns the fault itself, the other just an
    // empty result. Each call logs its own line, which is why the expected list below holds every
    // line twice.
    for (const auto& c : cases) {
        const auto built = BuildProfileRequestOrFault(c.profile);
        ASSERT_TRUE(std::holds_alternative<ProfileFault>(built));
        EXPECT_EQ(std::get<ProfileFault>(built), c.fault);
        EXPECT_FALSE(BuildProfileRequest(c.profile));
    }
    // Exactly 32 bytes is still accepted. This call must add no failure line, as the whole list is
    // compared below.
    EXPECT_TRUE(BuildProfileRequest(Stored({{k::Ssid, std::string(32, 's')}})));
    // Failure lines, written with the debug switch as every failure line is; never the key itself.
    std::vector<std::string> expected;
    // Without the debug switch the failure lines are not written, and the expected list stays
    // empty.
    if constexpr (qwlog::kDebugSwitch) {
        for (const auto& c : cases) {
            expected.push_back(c.line);
            expected.push_back(c.line);
        }
    }
    std::vector<std::string> failures;
    // Other log lines are left out by their prefix. Comparing the rest in full also shows that no
    // line contains the key.
    std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(failures),
                 [](const std::string& line) { return line.starts_with("!!!! "); });
    EXPECT_EQ(failures, expected);

    // The text names the profile, not its network, and gives one reason for each fault.
    EXPECT_EQ(NotAppliedText(Stored({{k::ProfileName, "Home"}}), ProfileFault::PreSharedKeyNotValid),
              "Profile \"Home\" was not applied: its pre-shared key is not valid");
    EXPECT_EQ(NotAppliedText(Stored({{k::ProfileName, "Long"}}), ProfileFault::SsidTooLong),
              "Profile \"Long\" was not applied: its network name is longer than 32 bytes");
}

// ---- the stores ---------------------------------------------------------------

TEST(ProfileStore, NoStoreGivesAnEmptyListAndTheFirstSaveMakesBoth) {
    const testsupport::TempHome home;
    EXPECT_TRUE(profilestore::LoadProfileList().empty());
    EXPECT_TRUE(profilestore::SaveProfileList({Named("PROF1")}).empty());
    EXPECT_TRUE(fs::exists(home.preferences("Profile.plist")));
    EXPECT_TRUE(fs::exists(home.preferences("com.tevaro.Tevaro7100.plist")));
    // Drops the copy held in memory, so the list below has to come from what was saved on disk.
    prefs::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(profilestore::LoadProfileList(), ProfileList{Named("PROF1")});
}

TEST(ProfileStore, TheUserDefaultsCopyWinsOverTheFile) {
    const testsupport::TempHome home;
    ASSERT_TRUE(profilestore::SaveProfileList({Named("PROF1")}).empty());
    // Written past the store, so the file and the user defaults now hold different lists and the
    // test can tell which one is read.
    ASSERT_TRUE(prefs::WritePropertyList(home.preferences("Profile.plist").string(),
                                         prefs::Value(prefs::Array{prefs::Value(Named("FILE"))})));
    EXPECT_EQ(profilestore::LoadProfileList(), ProfileList{Named("PROF1")});
    // Without the copy, or with one that is not an array, the file counts.
    prefs::UserDefaults::standardUserDefaults().setObject(prefs::Value("not a list"), "Profiles");
    EXPECT_EQ(profilestore::LoadProfileList(), ProfileList{Named("FILE")});
}

TEST(ProfileStore, FilesOfTheWrongShapeReadAsNone) {
    const testsupport::TempHome home;
    fs::create_directories(home.preferences());
    // Opening the stream empties the file, so each text replaces the one before. Binary mode keeps
    // the bytes as given.
    const auto write = [&](const std::string& text) {
        std::ofstream(home.preferences("ActiveProfileSetting.plist"), std::ios::binary) << text;
    };
    // An empty file, one cut off in the middle, a well-formed one whose outer value is a
    // dictionary instead of an array, and bytes that are no property list. The last has an
    // explicit length because it begins with a zero byte.
    for (const std::string& text : {std::string(), std::string("<plist><array><dict><key>SSID</key>"),
                                   std::string("<plist><dict/></plist>"), std::string("\x00\xff garbage", 10)}) {
        write(text);
        EXPECT_TRUE(profilestore::LoadActiveProfileList().empty());
    }
    // Entries that are not dictionaries of strings are skipped; the rest are kept.
    write("<plist><array><string>x</string><dict><key>SSID</key><integer>1</integer></dict>"
          "<dict><key>SSID</key><string>ok</string></dict></array></plist>");
    EXPECT_EQ(profilestore::LoadActiveProfileList(), ProfileList{Profile({{k::Ssid, "ok"}})});
}

TEST(ProfileStore, ActiveListHoldsOneRecordTheLast) {
    const testsupport::TempHome home;
    ProfileList active;
    // The same list is passed to both writes, so the second shows that a write replaces the
    // earlier record instead of adding to it.
    ASSERT_TRUE(profilestore::WriteActiveProfileList(active, MakeActiveRecord(Named("A"))));
    ASSERT_TRUE(profilestore::WriteActiveProfileList(active, MakeActiveRecord(Named("B"))));
    const ProfileList stored = profilestore::LoadActiveProfileList();
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(TextOf(stored[0], k::ProfileName), "B");
    EXPECT_EQ(TextOf(stored[0], k::ActiveProfileFlag), "YES");
}

TEST(ProfileStore, EveryKeyByteSurvivesSaveAndLoad) {
    const testsupport::TempHome home;
    // All 256 byte values go through one key, including zero and those that a property list could
    // not hold as plain text.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    ProfileRecord record = Named("PROF1");
    record.set(k::WepKey[0], prefs::Value(prefs::TextFromBytes(all)));
    ASSERT_TRUE(profilestore::SaveProfileList({record}).empty());
    // The first load comes from the saved user defaults, whose copy is preferred to the file.
    prefs::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(BytesOf(profilestore::LoadProfileList().at(0), k::WepKey[0]), all);
    // Both the file and the copy in memory must go before a load falls back to Profile.plist. Thus
    // each of the two stores is shown to keep the bytes by itself.
    fs::remove(home.preferences("com.tevaro.Tevaro7100.plist"));
    prefs::UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(BytesOf(profilestore::LoadProfileList().at(0), k::WepKey[0]), all);
}

TEST(ProfileStore, AFailedSaveIsReportedAndTheCopyInMemoryKept) {
    const testsupport::TempHome home;
    const RecordingAlerts alerts;
    // A file where the preferences folder belongs: nothing can be written.
    fs::create_directories(home.folder());
    // Library is now a plain file, so no folder can be made below it and both stores fail.
    std::ofstream(home.folder() / "Library") << "x";
    const auto faults = profilestore::SaveProfileList({Named("PROF1")});
    // The faults come in a fixed order, the profile file first and the user defaults second.
    EXPECT_EQ(faults, (std::vector{profilestore::Store::ProfileFile, profilestore::Store::UserDefaults}));
    // The load is answered from memory, so the session goes on with the new list although nothing
    // reached the disk.
    EXPECT_EQ(profilestore::LoadProfileList(), ProfileList{Named("PROF1")});
    profilestore::ReportSaveFaults(faults);
    ASSERT_EQ(alerts.alerts.size(), 1U);
    EXPECT_EQ(alerts.alerts[0].message, "The profile settings could not be saved.");
    EXPECT_NE(alerts.alerts[0].informative.find("~/Library/Preferences/Profile.plist"), std::string::npos);
    EXPECT_NE(alerts.alerts[0].informative.find("com.tevaro.Tevaro7100.plist"), std::string::npos);
    // Without faults no alert is shown, so the result of a save can be passed on without a check
    // for emptiness.
    profilestore::ReportSaveFaults({});
    EXPECT_EQ(alerts.alerts.size(), 1U);
}

}  // namespace
