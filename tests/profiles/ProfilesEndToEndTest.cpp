// The profiles end to end: the real pane against the emulated card of demo.json,
// with HOME in a folder of the test's own. Profiles are added, edited, deleted
// and activated through the page and the editor sheet as a person would, and
// the exact requests the card received are checked, with the files written.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PaneFixture.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "SurveyPane.h"
#include "TempHome.h"
#include "records/NetworkText.h"
#include "records/Oids.h"
#include "emulator/PskKey.h"
#include "pages/profiles/ProfileController.h"
#include "pages/profiles/ProfileRecord.h"
#include "pages/profiles/ProfileStore.h"
#include "pages/profiles/ProfileTableModel.h"
#include "surveydata/AccessPointRows.h"
#include "surveydata/ChannelMap.h"
#include "pages/survey/SiteSurveyController.h"
#include "surveydata/SurveyedNetwork.h"
#include "platform/log/Log.h"
#include "platform/prefs/ByteText.h"
#include "platform/prefs/UserDefaults.h"
#include "shell/Tevaro7100Controller.h"
#include "state/SharedState.h"

using panetest::PaneFixture;
using surveytest::check;
using surveytest::choose;
using surveytest::click;
using surveytest::textOf;
using surveytest::typeInto;
namespace fs = std::filesystem;
namespace k = profilekeys;

namespace {

using Script = toolkit::ScriptedResponder::SheetScript;

const std::vector<ULONG> kHead = {OID_802_11_DISASSOCIATE,     OID_802_11_INFRASTRUCTURE_MODE,
                                  OID_PRIV_PREAMBLE,           OID_802_11_RTS_THRESHOLD,
                                  OID_802_11_FRAGMENTATION_THRESHOLD, OID_802_11_AUTHENTICATION_MODE,
                                  OID_802_11_ENCRYPTION_STATUS, OID_PRIV_TX_POWER};

std::vector<ULONG> sequence(std::initializer_list<ULONG> tail) {
    std::vector<ULONG> out = kHead;
    out.insert(out.end(), tail);
    return out;
}

template <class T>
T decoded(const emu::JournalEntry& entry, std::size_t offset = 0) {
    T value{};
    if (entry.input.size() >= offset + sizeof(T)) {
        std::memcpy(&value, entry.input.data() + offset, sizeof(T));
    }
    return value;
}

std::vector<std::byte> bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) {
        out.push_back(static_cast<std::byte>(v));
    }
    return out;
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned modeOf(const fs::path& path) {
    return static_cast<unsigned>(fs::status(path).permissions()) & 0777U;
}

QComboBox* comboOf(QDialog& dialog, const char* name) { return dialog.findChild<QComboBox*>(QLatin1String(name)); }

void pickSsid(QDialog& dialog, const QString& name) {
    QComboBox* ssid = comboOf(dialog, "SSID");
    QVERIFY(ssid != nullptr);
    const int index = ssid->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    ssid->setCurrentIndex(index);
}

void typeSsid(QDialog& dialog, const QString& name) {
    QComboBox* ssid = comboOf(dialog, "SSID");
    QVERIFY(ssid != nullptr);
    ssid->setCurrentIndex(-1);
    ssid->setEditText(name);
}

void pick(QDialog& dialog, const char* combo, int index) {
    QComboBox* found = comboOf(dialog, combo);
    QVERIFY2(found != nullptr, combo);
    found->setCurrentIndex(index);
}

}  // namespace

class ProfilesEndToEndTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addActivateEditDeleteAWpaPskProfile();
    void adHocWepOnChannelSixIsJoinedByName();
    void wpaOfAdHocTypeUsesWpaNone();
    void sixtyFourHexDigitsAreConvertedNotHashed();
    void keyThreeTransmitsAndAbsentKeysAreRemoved();
    void keyBytesWithZeroAreStoredWhole();
    void activeProfileIsAppliedAtStartAndWhenTheCardIsBack();
    void nothingIsAppliedWithoutAnActiveProfileFile();
    void twoActivationsLeaveTheSecondAndDeletingKeepsIt();
    void editKeepsTheProfilesOwnBssidAndName();
    void tooLongSsidIsRefusedInTheEditor();
    void cancelChangesNothing();
    void failedSaveShowsAnAlertAndKeepsTheProfile();
    void surveyedNetworksBecomeEditorChoices_data();
    void surveyedNetworksBecomeEditorChoices();
    void addFromSurveyOpensTheDrawerOnlyWhenSaved();
    void addFromSurveyWithoutSelectionAlerts();
    void rowsShowNameAsToolTipAndButtonsFollowSelection();
    void drawerDoubleClickActivates();
    void listShowsTheNameAndMarksTheActiveProfile();
    void channelListSuggestsTheLeastUsedChannel();
    void diagnosticLines();

private:
    // A pane started afresh on the same HOME; the start-up's requests stay in
    // the journal unless `clearJournal`.
    void start(bool clearJournal = true);
    ProfileController& page();
    QTableView& table();
    // Adds a profile through the page's Add button and the editor sheet.
    void add(const Script& fill);
    void activate(int row);
    ProfileList stored() const { return profilestore::LoadProfileList(); }

    std::unique_ptr<testsupport::TempHome> home;
    std::unique_ptr<PaneFixture> fixture;
};

void ProfilesEndToEndTest::init() {
    home = std::make_unique<testsupport::TempHome>();
    start();
}

void ProfilesEndToEndTest::cleanup() {
    fixture.reset();
    home.reset();
}

void ProfilesEndToEndTest::start(bool clearJournal) {
    fixture.reset();
    prefs::UserDefaults::resetStandardUserDefaults();
    fixture = std::make_unique<PaneFixture>(emu::loadEnvironment(emu::environmentsDir() / "demo.json"));
    fixture->pane().awakeContents();
    if (clearJournal) {
        fixture->card().clearJournal();
    }
}

ProfileController& ProfilesEndToEndTest::page() {
    return *fixture->pane().contents().find<ProfileController>("ProfilePage");
}

QTableView& ProfilesEndToEndTest::table() { return *fixture->pane().findChild<QTableView*>("profileList"); }

void ProfilesEndToEndTest::add(const Script& fill) {
    fixture->responder().expectSheet([fill](QDialog& dialog) {
        fill(dialog);
        click(dialog, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
}

void ProfilesEndToEndTest::activate(int row) {
    table().selectRow(row);
    fixture->card().clearJournal();
    QTest::keyClick(&table(), Qt::Key_Return);
}

void ProfilesEndToEndTest::addActivateEditDeleteAWpaPskProfile() {
    add([](QDialog& d) {
        QCOMPARE(textOf(d, "ProfileName"), QStringLiteral("PROF1"));
        QCOMPARE(comboOf(d, "NetworkType")->currentIndex(), 1);
        pickSsid(d, "LabWPA-TKIP");
        choose(d, "AuthenType", 2);
        choose(d, "EncryType", 0);
        typeInto(d, "WPAPreSharedKey", "tkip passphrase");
    });
    QCOMPARE(table().model()->rowCount(), 1);
    QVERIFY(!table().selectionModel()->hasSelection());
    const ProfileRecord saved = stored().at(0);
    QCOMPARE(TextOf(saved, k::Ssid), std::string("LabWPA-TKIP"));
    QCOMPARE(TextOf(saved, k::Bssid), std::string("02005E100004"));
    QCOMPARE(TextOf(saved, k::AuthenticationType), std::string("2"));
    QCOMPARE(TextOf(saved, k::WpaPsk), std::string("tkip passphrase"));
    QCOMPARE(TextOf(saved, k::RtsThreshold), std::string("2347"));
    QCOMPARE(TextOf(saved, k::FragmentationThreshold), std::string("2346"));
    QCOMPARE(saved.entries.size(), std::size_t{23});
    QCOMPARE(modeOf(home->preferences("Profile.plist")), 0600U);
    QCOMPARE(modeOf(home->preferences("com.tevaro.Tevaro7100.plist")), 0600U);
    const std::string profileFile = fileText(home->preferences("Profile.plist"));

    activate(0);
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    const auto& j = fixture->card().journal();
    QCOMPARE(decoded<ULONG>(j[1]), ULONG{Ndis802_11Infrastructure});
    QCOMPARE(decoded<ULONG>(j[5]), ULONG{Ndis802_11AuthModeWPAPSK});
    QCOMPARE(decoded<ULONG>(j[6]), ULONG{Ndis802_11Encryption2Enabled});
    const auto key = emu::derivePskKey("tkip passphrase",
                                       std::span<const UCHAR>(reinterpret_cast<const UCHAR*>("LabWPA-TKIP"), 11));
    QVERIFY(std::memcmp(j[8].input.data() + 28, key.data(), 32) == 0);
    QCOMPARE(j[10].input, bytes({0x02, 0x00, 0x5E, 0x10, 0x00, 0x04}));
    QVERIFY(fixture->card().associated());
    // The status line says so, as for Connect on the survey page.
    QCOMPARE(fixture->pane().statusText(), QStringLiteral("Joining LabWPA-TKIP\u2026"));
    fixture->linkPage().OnTimer();
    QCOMPARE(fixture->pane().statusText(), QStringLiteral("Connected to LabWPA-TKIP"));
    // Activation writes the active profile only.
    QCOMPARE(fileText(home->preferences("Profile.plist")), profileFile);
    QCOMPARE(modeOf(home->preferences("ActiveProfileSetting.plist")), 0600U);
    QCOMPARE(profilestore::LoadActiveProfileList().size(), std::size_t{1});
    QVERIFY(!table().selectionModel()->hasSelection());

    // Editing: stored keys are never shown; the pre-shared key must be typed again.
    table().selectRow(0);
    fixture->responder().expectSheet([](QDialog& d) {
        QCOMPARE(d.findChild<QTabWidget*>("TabView")->currentIndex(), 0);
        QCOMPARE(textOf(d, "ProfileName"), QStringLiteral("PROF1"));
        QCOMPARE(comboOf(d, "SSID")->currentText(), QStringLiteral("LabWPA-TKIP"));
        QCOMPARE(comboOf(d, "AuthenType")->currentIndex(), 2);
        QVERIFY(textOf(d, "WPAPreSharedKey").isEmpty());
        click(d, "ProfileEditorOK");
        typeInto(d, "WPAPreSharedKey", "another passphrase");
        typeInto(d, "ProfileName", "Lab");
        click(d, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message,
             std::string("Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters."));
    QCOMPARE(stored().size(), std::size_t{1});
    QCOMPARE(TextOf(stored()[0], k::ProfileName), std::string("Lab"));
    QCOMPARE(TextOf(stored()[0], k::WpaPsk), std::string("another passphrase"));
    QCOMPARE(TextOf(stored()[0], k::Bssid), std::string("02005E100004"));

    // Deleting the active profile leaves the active-profile file as it was.
    const std::string activeFile = fileText(home->preferences("ActiveProfileSetting.plist"));
    table().selectRow(0);
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    QCOMPARE(table().model()->rowCount(), 0);
    QVERIFY(stored().empty());
    QCOMPARE(fileText(home->preferences("ActiveProfileSetting.plist")), activeFile);
    const auto file = prefs::ReadPropertyList(home->preferences("Profile.plist").string());
    QVERIFY(file && file->asArray() != nullptr && file->asArray()->empty());
}

void ProfilesEndToEndTest::adHocWepOnChannelSixIsJoinedByName() {
    add([](QDialog& d) {
        typeSsid(d, "Attic");
        pick(d, "NetworkType", 0);
        pick(d, "Channel", 5);
        choose(d, "EncryType", 1);
        typeInto(d, "WEPKey1Text", "1A2B3C4D5E");
    });
    const ProfileRecord saved = stored().at(0);
    QCOMPARE(TextOf(saved, k::Bssid), std::string());
    QCOMPARE(TextOf(saved, k::Channel), std::string("6"));
    QCOMPARE(BytesOf(saved, k::WepKey[0]), std::string("\x1A\x2B\x3C\x4D\x5E"));
    QCOMPARE(TextOf(saved, k::WepKeyType[0]), std::string("0"));

    activate(0);
    QCOMPARE(fixture->oids(), sequence({OID_802_11_ADD_KEY, OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY,
                                        OID_802_11_REMOVE_KEY, OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION,
                                        OID_802_11_SSID}));
    const auto& j = fixture->card().journal();
    QCOMPARE(decoded<ULONG>(j[1]), ULONG{Ndis802_11IBSS});
    QCOMPARE(decoded<ULONG>(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(decoded<ULONG>(j[6]), ULONG{Ndis802_11WEPEnabled});
    QCOMPARE(decoded<ULONG>(j[8]), 44U);                  // Length of a 5-byte key
    QCOMPARE(decoded<ULONG>(j[8], 4), 0x80000000U);      // key 1, transmitting
    QVERIFY(j[13].isSet);
    QCOMPARE(decoded<ULONG>(j[13], 12), 2437000U);        // DSConfig
    QCOMPARE(decoded<ULONG>(j[14]), 5U);
    QCOMPARE(std::string(reinterpret_cast<const char*>(j[14].input.data()) + 4, 5), std::string("Attic"));
}

void ProfilesEndToEndTest::wpaOfAdHocTypeUsesWpaNone() {
    add([](QDialog& d) {
        pickSsid(d, "SecureAdhoc");
        pick(d, "NetworkType", 0);
        pick(d, "Channel", 1);
        choose(d, "AuthenType", 2);
        typeInto(d, "WPAPreSharedKey", "adhoc passphrase");
    });
    activate(0);
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION,
                                        OID_802_11_SSID}));
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[5]), ULONG{Ndis802_11AuthModeWPANone});
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::sixtyFourHexDigitsAreConvertedNotHashed() {
    const QString hex = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF");
    add([hex](QDialog& d) {
        pickSsid(d, "LabWPA-AES");
        choose(d, "AuthenType", 2);
        choose(d, "EncryType", 1);
        typeInto(d, "WPAPreSharedKey", hex);
    });
    activate(0);
    const auto& j = fixture->card().journal();
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    QCOMPARE(decoded<ULONG>(j[6]), ULONG{Ndis802_11Encryption3Enabled});
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(std::to_integer<int>(j[8].input[static_cast<std::size_t>(28 + i)]), (i % 16) * 0x11);
    }
}

void ProfilesEndToEndTest::keyThreeTransmitsAndAbsentKeysAreRemoved() {
    add([](QDialog& d) {
        pickSsid(d, "HomeWEP64");
        choose(d, "EncryType", 1);
        pick(d, "WEPKey3Combo", 1);
        typeInto(d, "WEPKey3Text", "abcde");
        check(d, "WEPKey3Radio");
    });
    QCOMPARE(TextOf(stored().at(0), k::WepKeyUse), std::string("2"));
    QCOMPARE(TextOf(stored().at(0), k::WepKey[2]), std::string("abcde"));
    QCOMPARE(TextOf(stored().at(0), k::WepKeyType[2]), std::string("1"));
    activate(0);
    QCOMPARE(fixture->oids(), sequence({OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY, OID_802_11_ADD_KEY,
                                        OID_802_11_REMOVE_KEY, OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[10], 4), 0x80000002U);
}

void ProfilesEndToEndTest::keyBytesWithZeroAreStoredWhole() {
    add([](QDialog& d) {
        typeSsid(d, "Zeros");
        choose(d, "EncryType", 1);
        typeInto(d, "WEPKey1Text", "00FF0080017F0D0A090000000E");
    });
    QCOMPARE(BytesOf(stored().at(0), k::WepKey[0]),
             std::string("\x00\xFF\x00\x80\x01\x7F\x0D\x0A\x09\x00\x00\x00\x0E", 13));
    prefs::UserDefaults::resetStandardUserDefaults();
    fs::remove(home->preferences("com.tevaro.Tevaro7100.plist"));
    QCOMPARE(BytesOf(stored().at(0), k::WepKey[0]),
             std::string("\x00\xFF\x00\x80\x01\x7F\x0D\x0A\x09\x00\x00\x00\x0E", 13));
    activate(0);
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[8], 8), 13U);  // KeyLength
}

void ProfilesEndToEndTest::activeProfileIsAppliedAtStartAndWhenTheCardIsBack() {
    add([](QDialog& d) {
        pickSsid(d, "CafeOpen");
        pick(d, "TxPower", 2);
    });
    activate(0);
    const std::vector<ULONG> applied = sequence({OID_802_11_POWER_MODE, OID_802_11_BSSID});
    QCOMPARE(fixture->oids(), applied);

    // A new start: the lists are loaded before the start-up re-applies the profile.
    start(false);
    const auto startOids = fixture->oids();
    const auto at = std::search(startOids.begin(), startOids.end(), applied.begin(), applied.end());
    QVERIFY(at != startOids.end());
    QVERIFY(fixture->card().associated());
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[static_cast<std::size_t>(at - startOids.begin()) + 7]), 50U);

    // The card pulled out and put back: the profile is applied once more.
    fixture->card().pull();
    fixture->mainController().OnTimer();
    QVERIFY(!fixture->card().associated());
    fixture->card().plugIn();
    fixture->card().clearJournal();
    fixture->mainController().OnTimer();
    const auto againOids = fixture->oids();
    QCOMPARE(std::count(againOids.begin(), againOids.end(), ULONG{OID_802_11_DISASSOCIATE}), 1);
    QVERIFY(std::search(againOids.begin(), againOids.end(), applied.begin(), applied.end()) != againOids.end());
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::nothingIsAppliedWithoutAnActiveProfileFile() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    start(false);
    const auto oids = fixture->oids();
    QCOMPARE(std::count(oids.begin(), oids.end(), ULONG{OID_802_11_DISASSOCIATE}), 0);
    QVERIFY(!fs::exists(home->preferences("ActiveProfileSetting.plist")));
    fixture->card().pull();
    fixture->mainController().OnTimer();
    fixture->card().plugIn();
    fixture->card().clearJournal();
    fixture->mainController().OnTimer();
    QCOMPARE(fixture->count(OID_802_11_DISASSOCIATE), std::size_t{0});
}

void ProfilesEndToEndTest::twoActivationsLeaveTheSecondAndDeletingKeepsIt() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    add([](QDialog& d) { pickSsid(d, "Campus"); });
    QCOMPARE(TextOf(stored().at(1), k::ProfileName), std::string("PROF2"));
    activate(0);
    activate(1);
    const ProfileList active = profilestore::LoadActiveProfileList();
    QCOMPARE(active.size(), std::size_t{1});
    QCOMPARE(TextOf(active[0], k::ProfileName), std::string("PROF2"));
    QCOMPARE(TextOf(active[0], k::ActiveProfileFlag), std::string("YES"));
    QCOMPARE(active[0].entries.size(), std::size_t{24});
    // The list keeps its order and length: activation changes no profile.
    QCOMPARE(stored().size(), std::size_t{2});
    QCOMPARE(prefs::ReadPropertyList(home->preferences("Profile.plist").string())->asArray()->size(), std::size_t{2});
    table().selectRow(1);
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    QCOMPARE(TextOf(profilestore::LoadActiveProfileList().at(0), k::ProfileName), std::string("PROF2"));
}

void ProfilesEndToEndTest::editKeepsTheProfilesOwnBssidAndName() {
    // An ad hoc profile edited after another profile: the BSSID stays its own.
    add([](QDialog& d) {
        pickSsid(d, "PlayroomAdhoc");
        pick(d, "NetworkType", 0);
    });
    add([](QDialog& d) { typeSsid(d, "Typed"); });
    ProfileList list = stored();
    QCOMPARE(TextOf(list[0], k::Bssid), std::string("02005E100008"));
    QCOMPARE(TextOf(list[1], k::Bssid), std::string());
    // A name that is not UTF-8 (stored by another tool) is kept as its bytes when not touched.
    list[1].set(k::Ssid, prefs::Value(prefs::TextFromBytes(std::string_view("caf\xE9", 4))));
    list[1].set(k::Bssid, prefs::Value("02005e1000ff"));
    QVERIFY(profilestore::SaveProfileList(list).empty());
    page().RefreshProfileList();
    QCOMPARE(table().model()->index(1, 0).data().toString(), QStringLiteral("caf\u00e9"));

    for (int row : {1, 0}) {
        table().selectRow(row);
        fixture->responder().expectSheet([](QDialog& d) { click(d, "ProfileEditorOK"); });
        QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    }
    list = stored();
    QCOMPARE(TextOf(list[0], k::Bssid), std::string("02005E100008"));
    QCOMPARE(BytesOf(list[1], k::Ssid), std::string("caf\xE9"));
    QCOMPARE(TextOf(list[1], k::Bssid), std::string("02005E1000FF"));

    // An ad hoc profile without a BSSID, edited right after one with a BSSID,
    // still has none: no BSSID is carried over, and empty never becomes zeros.
    add([](QDialog& d) {
        typeSsid(d, "Loft");
        pick(d, "NetworkType", 0);
    });
    for (int row : {0, 2}) {
        table().selectRow(row);
        fixture->responder().expectSheet([](QDialog& d) { click(d, "ProfileEditorOK"); });
        QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    }
    QCOMPARE(TextOf(stored()[2], k::Bssid), std::string());

    // A changed name keeps the BSSID too, and goes out as its UTF-8 bytes.
    table().selectRow(0);
    fixture->responder().expectSheet([](QDialog& d) {
        typeSsid(d, QStringLiteral("Caf\u00e9"));
        click(d, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    QCOMPARE(BytesOf(stored()[0], k::Ssid), std::string("Caf\xC3\xA9"));
    QCOMPARE(TextOf(stored()[0], k::Bssid), std::string("02005E100008"));
}

void ProfilesEndToEndTest::tooLongSsidIsRefusedInTheEditor() {
    fixture->responder().expectSheet([](QDialog& d) {
        typeSsid(d, QString(33, QLatin1Char('x')));
        click(d, "ProfileEditorOK");
        click(d, "ProfileEditorCancel");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message,
             std::string("Invalid SSID length. SSID should be 32 characters or fewer."));
    QVERIFY(stored().empty());
}

void ProfilesEndToEndTest::cancelChangesNothing() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    const std::string before = fileText(home->preferences("Profile.plist"));
    const std::string defaults = fileText(home->preferences("com.tevaro.Tevaro7100.plist"));
    fixture->responder().expectSheet([](QDialog& d) {
        typeSsid(d, "Other");
        click(d, "ProfileEditorCancel");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    QCOMPARE(fileText(home->preferences("Profile.plist")), before);
    QCOMPARE(fileText(home->preferences("com.tevaro.Tevaro7100.plist")), defaults);
    QCOMPARE(table().model()->rowCount(), 1);
}

void ProfilesEndToEndTest::failedSaveShowsAnAlertAndKeepsTheProfile() {
    fs::create_directories(home->folder());
    std::ofstream(home->folder() / "Library") << "not a folder";
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message, std::string("The profile settings could not be saved."));
    QCOMPARE(table().model()->rowCount(), 1);
    activate(0);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{2});
    QVERIFY(fixture->responder().alerts[1].informative.find("ActiveProfileSetting.plist") != std::string::npos);
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::surveyedNetworksBecomeEditorChoices_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<int>("authentication");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<int>("networkType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("authIndex");
    QTest::addColumn<int>("encryIndex");
    QTest::newRow("TKIP") << "LabWPA-TKIP" << 4 << 4 << 1 << 3 << 2 << 0;
    QTest::newRow("AES") << "LabWPA-AES" << 4 << 6 << 1 << 9 << 2 << 1;
    QTest::newRow("ad hoc WPA") << "SecureAdhoc" << 5 << 4 << 0 << 2 << 0 << 0;
    QTest::newRow("WEP") << "HomeWEP64" << 0 << 0 << 1 << 6 << 0 << 1;
    QTest::newRow("open") << "CafeOpen" << 0 << 1 << 1 << 1 << 0 << 0;
    QTest::newRow("WPA-802.1X") << "CorpWPA" << 0 << 0 << 1 << 4 << 0 << 1;
    QTest::newRow("unknown frequency") << "Ch165Net" << 0 << 1 << 1 << 1 << 0 << 0;
}

void ProfilesEndToEndTest::surveyedNetworksBecomeEditorChoices() {
    QFETCH(QString, ssid);
    QFETCH(int, authentication);
    QFETCH(int, encryption);
    QFETCH(int, networkType);
    QFETCH(int, channel);
    QFETCH(int, authIndex);
    QFETCH(int, encryIndex);
    std::optional<SurveyedNetwork> network;
    for (std::size_t row = 0; auto entry = BssidEntryAt(G_pBssidList.bytes(), row); ++row) {
        if (SsidBytes(entry->fixed.Ssid) == ssid.toStdString()) {
            network = SurveyedNetworkOf(*entry);
            break;
        }
    }
    QVERIFY(network);
    QCOMPARE(network->authenticationMode, authentication);
    QCOMPARE(network->encryptionStatus, encryption);
    QCOMPARE(network->networkType, networkType);
    QCOMPARE(network->channel, channel);

    fixture->responder().expectSheet([&](QDialog& d) {
        QCOMPARE(comboOf(d, "SSID")->currentText(), ssid);
        QCOMPARE(comboOf(d, "AuthenType")->currentIndex(), authIndex);
        QCOMPARE(comboOf(d, "EncryType")->currentIndex(), encryIndex);
        QCOMPARE(comboOf(d, "NetworkType")->currentIndex(), networkType);
        QCOMPARE(comboOf(d, "Channel")->currentText(), QString::number(channel));
        QCOMPARE(textOf(d, "ProfileName"), QStringLiteral("PROF1"));
        click(d, "ProfileEditorCancel");
    });
    page().AddFromSurvey(*network);
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
}

void ProfilesEndToEndTest::addFromSurveyOpensTheDrawerOnlyWhenSaved() {
    auto* survey = fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
    auto* apList = fixture->pane().findChild<QTableView*>("ApList");
    auto* drawer = fixture->pane().findChild<QDockWidget*>("NSdrawer");
    const auto selectSsid = [&](const QString& name) {
        for (int row = 0; row < apList->model()->rowCount(); ++row) {
            for (int column = 0; column < apList->model()->columnCount(); ++column) {
                if (apList->model()->index(row, column).data().toString() == name) {
                    apList->selectRow(row);
                    return;
                }
            }
        }
        QFAIL("no such network");
    };
    selectSsid("Campus");
    fixture->responder().expectSheet([](QDialog& d) { click(d, "ProfileEditorCancel"); });
    survey->OnAddToProfile();
    QVERIFY(drawer->isHidden());
    QVERIFY(stored().empty());

    selectSsid("HomeWEP64");
    fixture->responder().expectSheet([](QDialog& d) {
        typeInto(d, "WEPKey1Text", "1A2B3C4D5E");
        click(d, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("AddToProfile"), Qt::LeftButton);
    QVERIFY(!drawer->isHidden());
    QCOMPARE(TextOf(stored().at(0), k::Bssid), std::string("02005E100002"));
    auto* drawerList = fixture->pane().findChild<QTableView*>("DrawerProfileList");
    QVERIFY(drawerList != nullptr);
    QCOMPARE(drawerList->model()->rowCount(), 1);
    QCOMPARE(table().model()->rowCount(), 1);
    QVERIFY(fixture->card().journal().empty() || fixture->count(OID_802_11_DISASSOCIATE) == 0);
}

void ProfilesEndToEndTest::addFromSurveyWithoutSelectionAlerts() {
    auto* survey = fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
    fixture->pane().findChild<QTableView*>("ApList")->clearSelection();
    survey->OnAddToProfile();
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message, std::string("No seleted item"));
    QCOMPARE(fixture->responder().alerts[0].informative, std::string("Please select an item to connect to."));
    QVERIFY(fixture->responder().sheetTitles.empty());
}

void ProfilesEndToEndTest::rowsShowNameAsToolTipAndButtonsFollowSelection() {
    add([](QDialog& d) {
        pickSsid(d, "CafeOpen");
        typeInto(d, "ProfileName", "Cafe");
    });
    auto* edit = fixture->pane().findChild<QPushButton*>("ProfileEdit");
    auto* remove = fixture->pane().findChild<QPushButton*>("ProfileDelete");
    QVERIFY(!edit->isEnabled() && !remove->isEnabled());
    QCOMPARE(table().model()->index(0, 0).data().toString(), QStringLiteral("CafeOpen"));
    QCOMPARE(table().model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Cafe"));
    table().selectRow(0);
    QVERIFY(edit->isEnabled() && remove->isEnabled());
    // Keys typed into the editor are masked and cannot be copied out.
    auto* window = fixture->pane().findChild<QDialog*>("ProfileEditorWindow");
    for (const char* field : {"WEPKey1Text", "WEPKey4Text", "WPAPreSharedKey"}) {
        QCOMPARE(window->findChild<QLineEdit*>(field)->echoMode(), QLineEdit::Password);
    }
    for (auto* control : window->findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(control) != nullptr || qobject_cast<QLineEdit*>(control) != nullptr ||
            qobject_cast<QAbstractButton*>(control) != nullptr || qobject_cast<QSlider*>(control) != nullptr) {
            if (qobject_cast<QLineEdit*>(control) != nullptr && qobject_cast<QComboBox*>(control->parent())) {
                continue;  // the combo box's own line edit
            }
            QVERIFY2(!control->accessibleName().isEmpty() || !control->property("text").toString().isEmpty(),
                     qPrintable(control->objectName()));
        }
    }
}

void ProfilesEndToEndTest::listShowsTheNameAndMarksTheActiveProfile() {
    add([](QDialog& d) {
        pickSsid(d, "CafeOpen");
        typeInto(d, "ProfileName", "Cafe");
    });
    add([](QDialog& d) { pickSsid(d, "Campus"); });
    // Per row "active" or "-"; "half" where the mark is seen but not heard, or heard but not seen.
    const auto marks = [this] {
        QStringList out;
        const QAbstractItemModel& rows = *table().model();
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex ssid = rows.index(row, ProfileTableModel::SsidColumn);
            const bool active = ssid.data(ProfileTableModel::ActiveRole).toBool();
            const bool seen = !ssid.data(Qt::DecorationRole).isNull();
            const bool heard = ssid.data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", active profile"));
            out << (seen != active || heard != active ? QStringLiteral("half") : active ? QStringLiteral("active") : QStringLiteral("-"));
        }
        return out;
    };
    const QAbstractItemModel& rows = *table().model();
    // The name stands beside the network, in a column that is shown.
    QVERIFY(!table().isColumnHidden(ProfileTableModel::NameColumn));
    QCOMPARE(rows.index(0, ProfileTableModel::NameColumn).data().toString(), QStringLiteral("Cafe"));
    QCOMPARE(rows.index(1, ProfileTableModel::NameColumn).data().toString(), QStringLiteral("PROF1"));
    QCOMPARE(rows.headerData(ProfileTableModel::NameColumn, Qt::Horizontal).toString(), QStringLiteral("Profile Name"));
    auto* hint = fixture->pane().findChild<QLabel*>("profileListHint");
    QVERIFY(hint != nullptr);
    QCOMPARE(hint->text(), QStringLiteral("Double-click or press Enter to connect"));

    QVERIFY(!std::filesystem::exists(home->preferences("ActiveProfileSetting.plist")));
    QCOMPARE(marks(), (QStringList{"-", "-"}));  // no active-profile file
    activate(1);
    QCOMPARE(marks(), (QStringList{"-", "active"}));
    start();  // a new launch reads the mark from the file
    QCOMPARE(marks(), (QStringList{"-", "active"}));
    activate(0);
    QCOMPARE(marks(), (QStringList{"active", "-"}));

    // The active profile deleted: the file still names it, the list marks nothing.
    table().selectRow(0);
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    QCOMPARE(TextOf(profilestore::LoadActiveProfileList().at(0), k::ProfileName), std::string("Cafe"));
    QCOMPARE(table().model()->rowCount(), 1);
    QCOMPARE(marks(), (QStringList{"-"}));
    // Nor does a new profile for another network that happens to take the same name.
    add([](QDialog& d) {
        pickSsid(d, "Campus");
        typeInto(d, "ProfileName", "Cafe");
    });
    QCOMPARE(marks(), (QStringList{"-", "-"}));
}

void ProfilesEndToEndTest::drawerDoubleClickActivates() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    auto* drawerList = fixture->pane().findChild<QTableView*>("DrawerProfileList");
    fixture->card().clearJournal();
    emit drawerList->doubleClicked(drawerList->model()->index(0, 0));
    QCOMPARE(fixture->oids(), sequence({OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    QCOMPARE(profilestore::LoadActiveProfileList().size(), std::size_t{1});
}

void ProfilesEndToEndTest::diagnosticLines() {
    QCOMPARE(fixture->framedLines("ProfilePageController"),
             PaneFixture::debugOnly({"#### ProfilePageController - init ####\n",
                                     "#### ProfilePageController - awakeFromNib ####\n",
                                     "#### ProfilePageController - ClearProfileList ####\n"}));
    // The editor's teardown line is written whatever the debug switch says.
    std::vector<std::string> lines;
    qwlog::setSinkForTests([&lines](std::string_view line) { lines.emplace_back(line); });
    fixture.reset();
    QCOMPARE(std::count(lines.begin(), lines.end(), std::string("ProfileEditorController - dealloc \n")), 1);
}

void ProfilesEndToEndTest::channelListSuggestsTheLeastUsedChannel() {
    QStringList toolTips;
    const auto open = [this, &toolTips] {
        fixture->responder().expectSheet([&toolTips](QDialog& dialog) {
            QComboBox* channel = comboOf(dialog, "Channel");
            QVERIFY(channel != nullptr);
            toolTips << channel->toolTip();
            // The items stay the plain numbers: the stored "Channel" is the item's text.
            QCOMPARE(channel->count(), 14);
            QCOMPARE(channel->itemText(0), QStringLiteral("1"));
            QCOMPARE(channel->itemText(13), QStringLiteral("14"));
            click(dialog, "ProfileEditorCancel");
        });
        QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    };
    open();  // demo.json: of 1, 6 and 11, channel 1 overlaps the least signal (14, empty, is never advised)
    G_pBssidList.reset();
    open();  // without a scan list there is nothing to suggest
    QCOMPARE(toolTips, (QStringList{QString::fromStdString(LeastUsedAdvice(1)), QString()}));
}

QTEST_MAIN(ProfilesEndToEndTest)
#include "ProfilesEndToEndTest.moc"
