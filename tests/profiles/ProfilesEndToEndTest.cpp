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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
#include "pages/advanced/AdvanceController.h"
#include "platform/prefs/ByteText.h"
#include "platform/prefs/KeptFiles.h"
#include "platform/prefs/PropertyList.h"
#include "platform/prefs/UserDefaults.h"
#include "platform/toolkit/PaneTimer.h"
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

// The requests that open an activation, in this order. The tests use the positions in the journal:
// 1 is the network mode, 2 the preamble, 3 and 4 the thresholds, 5 the authentication, 6 the
// encryption and 7 the transmit power. Whatever differs between profiles begins at 8, so a change
// to this list moves every fixed index below.
const std::vector<ULONG> kHead = {OID_802_11_DISASSOCIATE,     OID_802_11_INFRASTRUCTURE_MODE,
                                  OID_PRIV_PREAMBLE,           OID_802_11_RTS_THRESHOLD,
                                  OID_802_11_FRAGMENTATION_THRESHOLD, OID_802_11_AUTHENTICATION_MODE,
                                  OID_802_11_ENCRYPTION_STATUS, OID_PRIV_TX_POWER};

// Puts the part that differs after the common head, so that a test states just the requests for
// keys, power mode or channel and the final join.
std::vector<ULONG> sequence(std::initializer_list<ULONG> tail) {
    std::vector<ULONG> out = kHead;
    out.insert(out.end(), tail);
    return out;
}

// Reads a value at a byte offset of the request's input. The copy avoids any need for alignment.
// An input that is too short gives a zero value, so a match with a nonzero number also shows that
// the input was long enough.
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

// The bytes are read unchanged, for exact comparison. A file that does not exist reads as empty
// text.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the nine permission bits, so the result can be compared with an octal mode such as 0600.
unsigned modeOf(const fs::path& path) {
    return static_cast<unsigned>(fs::status(path).permissions()) & 0777U;
}

// 2026-12-18 05:01:02 UTC names the kept files.
std::time_t keptFileTime() { return 1797570062; }

// A profile as the editor stores it, with its own name and network.
ProfileRecord numbered(ProfileRecord record, int n) {
    record.set(k::ProfileName, "PROF" + std::to_string(n));
    record.set(k::Ssid, "Net" + std::to_string(n));
    return record;
}

// Finds a control by its object name; the result is null if the dialog has none of that name,
// which the callers check.
QComboBox* comboOf(QDialog& dialog, const char* name) { return dialog.findChild<QComboBox*>(QLatin1String(name)); }

// Chooses an item of the list, and with it the access point that the item stands for. Use typeSsid
// for a name that has no access point behind it. A failed check leaves this helper but not the
// test that called it.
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
    // Deselects the item first, so that the name counts as typed. The order matters: in an
    // editable combo box, setting the index to -1 also clears the text.
    ssid->setCurrentIndex(-1);
    ssid->setEditText(name);
}

// Sets the index from the program. Qt then emits currentIndexChanged, but not activated, which is
// kept for a choice made by the user.
void pick(QDialog& dialog, const char* combo, int index) {
    QComboBox* found = comboOf(dialog, combo);
    QVERIFY2(found != nullptr, combo);
    found->setCurrentIndex(index);
}

void setBox(QDialog& dialog, const char* name, bool on) {
    auto* box = dialog.findChild<QCheckBox*>(QLatin1String(name));
    QVERIFY2(box != nullptr, name);
    // Clicks only when the state has to change, because a click toggles the box. Using click()
    // instead of setChecked() also emits clicked, as a user's click does.
    if (box->isChecked() != on) {
        box->click();
    }
}

// A box that cannot be found counts as off.
bool boxOn(QDialog& dialog, const char* name) {
    auto* box = dialog.findChild<QCheckBox*>(QLatin1String(name));
    return box != nullptr && box->isChecked();
}

using Values = std::initializer_list<std::pair<std::string_view, std::string>>;

// The record is taken by value, so the profile passed in stays as it was and one base can serve
// many variants. Setting a key that exists replaces its value and adds no entry.
ProfileRecord with(ProfileRecord r, Values changes) {
    for (const auto& [key, value] : changes) {
        r.set(key, prefs::Value(value));
    }
    return r;
}

// An ad hoc shared-key profile with a value other than a new profile's in every
// field it can hold: four ASCII keys, key 3 transmitting.
ProfileRecord atticProfile() {
    // Holds the same 23 keys as a profile saved by the editor, which the count in differences()
    // relies on. The stored numbers are indexes: WepKeyUse "2" is key 3 and a WepKeyType of "1"
    // means that the key is typed as ASCII. The channel is stored as its number, 7.
    return with({}, {{k::ProfileName, "Attic"},       {k::AcPowerCam, "1"},        {k::AuthenticationType, "1"},
                     {k::Channel, "7"},               {k::EncryptionType, "1"},    {k::FragmentationThreshold, "1000"},
                     {k::NetworkType, "0"},           {k::PreambleType, "2"},      {k::PowerSaveMode, "1"},
                     {k::RtsThreshold, "500"},        {k::Ssid, "PlayroomAdhoc"},  {k::TxPower, "3"},
                     {k::Bssid, "02005E100008"},      {k::WepKey[0], "abcde"},     {k::WepKey[1], "fghij"},
                     {k::WepKey[2], "klmno"},         {k::WepKey[3], "pqrst"},     {k::WepKeyType[0], "1"},
                     {k::WepKeyType[1], "1"},         {k::WepKeyType[2], "1"},     {k::WepKeyType[3], "1"},
                     {k::WepKeyUse, "2"},             {k::WpaPsk, ""}});
}

// An infrastructure WPA profile with AES, likewise.
ProfileRecord labProfile() {
    // Has the WEP fields too, with empty keys but with types and a transmit key that are not the
    // defaults. A round trip through the editor must keep them although WPA does not use them.
    return with({}, {{k::ProfileName, "Lab"},         {k::AcPowerCam, "1"},        {k::AuthenticationType, "2"},
                     {k::Channel, "12"},              {k::EncryptionType, "1"},    {k::FragmentationThreshold, "1500"},
                     {k::NetworkType, "1"},           {k::PreambleType, "1"},      {k::PowerSaveMode, "1"},
                     {k::RtsThreshold, "800"},        {k::Ssid, "LabWPA-AES"},     {k::TxPower, "4"},
                     {k::Bssid, "02005E100005"},      {k::WepKey[0], ""},          {k::WepKey[1], ""},
                     {k::WepKey[2], ""},              {k::WepKey[3], ""},          {k::WepKeyType[0], "1"},
                     {k::WepKeyType[1], "1"},         {k::WepKeyType[2], "1"},     {k::WepKeyType[3], "1"},
                     {k::WepKeyUse, "3"},             {k::WpaPsk, "aes passphrase"}});
}

// Stored keys are never shown again: the user types them as the profile has them.
void retypeKeys(QDialog& d, const ProfileRecord& profile) {
    // Types above 1 use the pre-shared key; types 0 and 1 use the four WEP keys. Only the group
    // that applies is typed.
    if (NumberOf(profile, k::AuthenticationType) > 1) {
        typeInto(d, "WPAPreSharedKey", QString::fromStdString(TextOf(profile, k::WpaPsk)));
        return;
    }
    // The order matches k::WepKey, since one index is used for both.
    const char* fields[] = {"WEPKey1Text", "WEPKey2Text", "WEPKey3Text", "WEPKey4Text"};
    for (std::size_t i = 0; i < 4; ++i) {
        typeInto(d, fields[i], QString::fromStdString(TextOf(profile, k::WepKey[i])));
    }
}

// The keys whose values differ, with both values; empty when the records hold the same.
QString differences(const ProfileRecord& got, const ProfileRecord& expected) {
    // Merges the keys of both records: first is the value found, second the one expected. A key
    // that one record lacks has an empty string on that side.
    std::map<std::string, std::pair<std::string, std::string>> all;
    for (const auto& entry : got.entries) {
        all[entry.key].first = TextOf(got, entry.key);
    }
    for (const auto& entry : expected.entries) {
        all[entry.key].second = TextOf(expected, entry.key);
    }
    QString out;
    // The counts are compared as well, because a missing key and a key with an empty value look
    // alike in the map.
    if (got.entries.size() != expected.entries.size()) {
        out += QStringLiteral("%1 keys, not %2; ").arg(got.entries.size()).arg(expected.entries.size());
    }
    for (const auto& [key, values] : all) {
        if (values.first != values.second) {
            out += QStringLiteral("\"%1\": \"%2\", not \"%3\"; ")
                       .arg(QString::fromStdString(key), QString::fromStdString(values.first),
                            QString::fromStdString(values.second));
        }
    }
    return out;
}

}  // namespace


// Drives the real pane as a user would and then reads the journal of the emulated card and the
// files in HOME. Qt Test calls init() before and cleanup() after each test, and for each data row,
// so no test sees the profiles of another. Within a test, calling start() again acts as a new
// launch on the same files. The helpers add(), edit() and activate() go through the page's own
// controls, while storeProfiles() writes the list straight to the store.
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
    void profileNameStopsAt255Characters();
    void fiveThousandProfilesSaveLoadBackAndShow();
    void aListPastTheLimitIsNotSavedAndSaysSo();
    void unreadableFilesAreKeptAndSaidOnce_data();
    void unreadableFilesAreKeptAndSaidOnce();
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
    void editRoundTripStoresEveryFieldAsItWas_data();
    void editRoundTripStoresEveryFieldAsItWas();
    void eachControlChangedOnceStoresThatChangeAlone();
    void aChangedNameTakesTheBssidOfTheNewNetwork();
    void addShowsTheDefaultsAfterAProfileWasEdited();
    void activationSendsTheStoredRadioSettings();
    void anActiveProfileNotMarkedYesIsNotApplied();
    void aProfileThatCannotBeAppliedRecordsNothingAndSaysWhy();
    void anAdHocWpaNetworkFromTheSurveyStaysWpa();
    void anAutomaticModeNetworkIsAddedAsInfrastructure();
    void aSharedNameStoresTheSelectedAccessPoint();

private:
    // A pane started afresh on the same HOME; the start-up's requests stay in
    // the journal unless `clearJournal`.
    void start(bool clearJournal = true);
    ProfileController& page();
    QTableView& table();
    // Adds a profile through the page's Add button and the editor sheet.
    void add(const Script& fill);
    void activate(int row);
    // Asks the store afresh at each call instead of looking at the page's list, so a check made
    // with it covers what was saved.
    ProfileList stored() const { return profilestore::LoadProfileList(); }
    // The list stored as another session left it, and shown.
    void storeProfiles(const ProfileList& list);
    // Runs the editor on `row` with `script`, which must end the sheet: no alert, the sheet closed.
    void edit(int row, const Script& script);
    // Selects the survey row of the access point `bssid` ("02-00-5E-10-00-0D").
    void selectSurveyRow(const QString& bssid);

    // Declared before the pane so that it is destroyed after it, the same order that cleanup()
    // uses.
    std::unique_ptr<testsupport::TempHome> home;
    std::unique_ptr<PaneFixture> fixture;
};

// HOME has to be in place before the pane starts, because the start-up loads the profile lists
// from it.
void ProfilesEndToEndTest::init() {
    home = std::make_unique<testsupport::TempHome>();
    start();
}

// The pane goes first, while the folder it uses still exists. Resetting is harmless if a test has
// already destroyed the pane itself.
void ProfilesEndToEndTest::cleanup() {
    fixture.reset();
    home.reset();
}

void ProfilesEndToEndTest::start(bool clearJournal) {
    // Destroys the old pane before the new one is built. The assignment below would do it the
    // other way round, with two panes alive at once for a moment.
    fixture.reset();
    // Forgets the settings held in memory, so the new pane reads the files as a new process would.
    prefs::UserDefaults::resetStandardUserDefaults();
    fixture = std::make_unique<PaneFixture>(emu::loadEnvironment(emu::environmentsDir() / "demo.json"));
    fixture->pane().awakeContents();
    // The start-up sends requests of its own. Most tests count from an empty journal; those about
    // applying the active profile at start pass false and look at these very requests.
    if (clearJournal) {
        fixture->card().clearJournal();
    }
}

ProfileController& ProfilesEndToEndTest::page() {
    // The pointer is used without a check, so the pane must have its contents, as it does after
    // start().
    return *fixture->pane().contents().find<ProfileController>("ProfilePage");
}

QTableView& ProfilesEndToEndTest::table() { return *fixture->pane().findChild<QTableView*>("profileList"); }

void ProfilesEndToEndTest::add(const Script& fill) {
    // The script has to be in place before the click, because the click opens the sheet and the
    // responder then runs it. The script is captured by value and OK is pressed after it, so
    // callers fill in fields but do not close the sheet.
    fixture->responder().expectSheet([fill](QDialog& dialog) {
        fill(dialog);
        click(dialog, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    // A sheet still open means that the editor refused the input.
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
}

void ProfilesEndToEndTest::activate(int row) {
    table().selectRow(row);
    // Cleared after the selection and just before the key press, so position 0 of the journal is
    // the first request of this activation. The journal of an earlier activation is lost here and
    // must be copied beforehand if it is still needed.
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
    // Adding leaves no row selected, so Edit and Delete have no target until the user chooses one.
    QVERIFY(!table().selectionModel()->hasSelection());
    const ProfileRecord saved = stored().at(0);
    QCOMPARE(TextOf(saved, k::Ssid), std::string("LabWPA-TKIP"));
    // The address comes with the list item that was picked; the script never typed it.
    QCOMPARE(TextOf(saved, k::Bssid), std::string("02005E100004"));
    QCOMPARE(TextOf(saved, k::AuthenticationType), std::string("2"));
    QCOMPARE(TextOf(saved, k::WpaPsk), std::string("tkip passphrase"));
    // The script left the thresholds alone, so these are the values a new profile starts with.
    QCOMPARE(TextOf(saved, k::RtsThreshold), std::string("2347"));
    QCOMPARE(TextOf(saved, k::FragmentationThreshold), std::string("2346"));
    // The editor stores the full set of 23 keys, including those the user did not touch. The
    // active record has one more, the flag.
    QCOMPARE(saved.entries.size(), std::size_t{23});
    // Both files hold the keys of the profile, and mode 0600 gives access to the owner alone.
    QCOMPARE(modeOf(home->preferences("Profile.plist")), 0600U);
    QCOMPARE(modeOf(home->preferences("com.tevaro.Tevaro7100.plist")), 0600U);
    const std::string profileFile = fileText(home->preferences("Profile.plist"));

    activate(0);
    // After the eight common requests come the key at 8, the power mode at 9 and the join at 10.
    // An infrastructure profile sets the power mode; an ad hoc one sets the channel instead.
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    const auto& j = fixture->card().journal();
    QCOMPARE(decoded<ULONG>(j[1]), ULONG{Ndis802_11Infrastructure});
    QCOMPARE(decoded<ULONG>(j[5]), ULONG{Ndis802_11AuthModeWPAPSK});
    QCOMPARE(decoded<ULONG>(j[6]), ULONG{Ndis802_11Encryption2Enabled});
    // The expected key is computed by the emulator's function from the passphrase and the 11 bytes
    // of the network name, and is compared with the 32 bytes that follow the 28-byte header.
    const auto key = emu::derivePskKey("tkip passphrase",
                                       std::span<const UCHAR>(reinterpret_cast<const UCHAR*>("LabWPA-TKIP"), 11));
    QVERIFY(std::memcmp(j[8].input.data() + 28, key.data(), 32) == 0);
    QCOMPARE(j[10].input, bytes({0x02, 0x00, 0x5E, 0x10, 0x00, 0x04}));
    QVERIFY(fixture->card().associated());
    // The status line says so, as for Connect on the survey page.
    QCOMPARE(fixture->pane().statusText(), QStringLiteral("Joining LabWPA-TKIP\u2026"));
    // The timer's method is called directly, so the test does not wait for a real tick before the
    // line changes from joining to connected.
    fixture->linkPage().OnTimer();
    // The text changes on the tick after the join and not at the join itself.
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
        // The first OK is refused, as the pre-shared key is still empty. The sheet stays open, so
        // the script can go on, type a key and press OK again.
        click(d, "ProfileEditorOK");
        typeInto(d, "WPAPreSharedKey", "another passphrase");
        typeInto(d, "ProfileName", "Lab");
        click(d, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    // One alert in total: the refused OK raised it and the second OK raised none.
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message,
             std::string("Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters."));
    // Editing replaces the record in its place, so the list still has one entry although the name
    // was changed.
    QCOMPARE(stored().size(), std::size_t{1});
    QCOMPARE(TextOf(stored()[0], k::ProfileName), std::string("Lab"));
    QCOMPARE(TextOf(stored()[0], k::WpaPsk), std::string("another passphrase"));
    // The network was not changed, so its address is kept as well.
    QCOMPARE(TextOf(stored()[0], k::Bssid), std::string("02005E100004"));

    // Deleting the active profile leaves the active-profile file as it was.
    const std::string activeFile = fileText(home->preferences("ActiveProfileSetting.plist"));
    table().selectRow(0);
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    QCOMPARE(table().model()->rowCount(), 0);
    QVERIFY(stored().empty());
    QCOMPARE(fileText(home->preferences("ActiveProfileSetting.plist")), activeFile);
    // The file is not removed with the last profile. It is written as an empty array, which is a
    // valid list.
    const auto file = prefs::ReadPropertyList(home->preferences("Profile.plist").string());
    QVERIFY(file && file->asArray() != nullptr && file->asArray()->empty());
}

void ProfilesEndToEndTest::storeProfiles(const ProfileList& list) {
    // Saving goes past the page, which therefore has to be told to load the list again.
    QVERIFY(profilestore::SaveProfileList(list).empty());
    page().RefreshProfileList();
}

void ProfilesEndToEndTest::edit(int row, const Script& script) {
    // Alerts are counted from here on, so the helper can also be used after a test has caused some
    // on purpose.
    const std::size_t alertsBefore = fixture->responder().alerts.size();
    table().selectRow(row);
    fixture->responder().expectSheet(script);
    // The click is handled before mouseClick returns, so the checks below already see the finished
    // sheet.
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
    QCOMPARE(fixture->responder().alerts.size(), alertsBefore);
}

// Looks through every cell, so it does not depend on which column shows the address or how the
// rows are sorted. If the address is not in the list, the test is marked as failed here.
void ProfilesEndToEndTest::selectSurveyRow(const QString& bssid) {
    auto* apList = fixture->pane().findChild<QTableView*>("ApList");
    for (int row = 0; row < apList->model()->rowCount(); ++row) {
        for (int column = 0; column < apList->model()->columnCount(); ++column) {
            if (apList->model()->index(row, column).data().toString() == bssid) {
                apList->selectRow(row);
                return;
            }
        }
    }
    QFAIL(qPrintable(bssid));
}

void ProfilesEndToEndTest::adHocWepOnChannelSixIsJoinedByName() {
    add([](QDialog& d) {
        // A typed name has no access point behind it, so the stored BSSID is empty.
        typeSsid(d, "Attic");
        pick(d, "NetworkType", 0);
        // The list counts from 0 and the channels from 1: index 5 is channel 6.
        pick(d, "Channel", 5);
        choose(d, "EncryType", 1);
        // Ten hexadecimal digits give a key of five bytes. The key is stored as those bytes, not
        // as the digits typed, and its type "0" records that it was entered in hexadecimal.
        typeInto(d, "WEPKey1Text", "1A2B3C4D5E");
    });
    const ProfileRecord saved = stored().at(0);
    QCOMPARE(TextOf(saved, k::Bssid), std::string());
    QCOMPARE(TextOf(saved, k::Channel), std::string("6"));
    QCOMPARE(BytesOf(saved, k::WepKey[0]), std::string("\x1A\x2B\x3C\x4D\x5E"));
    QCOMPARE(TextOf(saved, k::WepKeyType[0]), std::string("0"));

    activate(0);
    // Key 1 is added and the other three are removed, so no key of an earlier profile stays on the
    // card. The configuration appears twice, first read at 12 and then set at 13; the join by name
    // is at 14.
    QCOMPARE(fixture->oids(), sequence({OID_802_11_ADD_KEY, OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY,
                                        OID_802_11_REMOVE_KEY, OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION,
                                        OID_802_11_SSID}));
    const auto& j = fixture->card().journal();
    QCOMPARE(decoded<ULONG>(j[1]), ULONG{Ndis802_11IBSS});
    QCOMPARE(decoded<ULONG>(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(decoded<ULONG>(j[6]), ULONG{Ndis802_11WEPEnabled});
    QCOMPARE(decoded<ULONG>(j[8]), 44U);                  // Length of a 5-byte key
    QCOMPARE(decoded<ULONG>(j[8], 4), 0x80000000U);      // key 1, transmitting
    // The second of the two configuration requests is the one that sets it.
    QVERIFY(j[13].isSet);
    QCOMPARE(decoded<ULONG>(j[13], 12), 2437000U);        // DSConfig
    // The input starts with the length of the name in four bytes, followed by the name itself.
    QCOMPARE(decoded<ULONG>(j[14]), 5U);
    QCOMPARE(std::string(reinterpret_cast<const char*>(j[14].input.data()) + 4, 5), std::string("Attic"));
}

void ProfilesEndToEndTest::wpaOfAdHocTypeUsesWpaNone() {
    add([](QDialog& d) {
        // The item picked has an access point of its own, yet the join below goes by the name,
        // because the profile is made ad hoc.
        pickSsid(d, "SecureAdhoc");
        pick(d, "NetworkType", 0);
        pick(d, "Channel", 1);
        choose(d, "AuthenType", 2);
        typeInto(d, "WPAPreSharedKey", "adhoc passphrase");
    });
    activate(0);
    // The pre-shared key takes one request in place of the four for WEP keys. As with other ad hoc
    // profiles, the power mode is not sent and the channel is.
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION,
                                        OID_802_11_SSID}));
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[5]), ULONG{Ndis802_11AuthModeWPANone});
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::sixtyFourHexDigitsAreConvertedNotHashed() {
    // The byte values 00, 11 and so on to FF, given twice, once with small and once with capital
    // letters. Both cases must convert to the same bytes.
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
        // Byte i repeats its digit: for i = 10 it is 10 * 0x11 = 0xAA, and from i = 16 the values
        // start again.
        QCOMPARE(std::to_integer<int>(j[8].input[static_cast<std::size_t>(28 + i)]), (i % 16) * 0x11);
    }
}

void ProfilesEndToEndTest::keyThreeTransmitsAndAbsentKeysAreRemoved() {
    add([](QDialog& d) {
        pickSsid(d, "HomeWEP64");
        choose(d, "EncryType", 1);
        // Index 1 is ASCII, so the five letters below are five key bytes and not an incomplete
        // hexadecimal key.
        pick(d, "WEPKey3Combo", 1);
        typeInto(d, "WEPKey3Text", "abcde");
        // The key that transmits is chosen separately from filling in its text. It is stored
        // counted from zero, as "2".
        check(d, "WEPKey3Radio");
    });
    QCOMPARE(TextOf(stored().at(0), k::WepKeyUse), std::string("2"));
    QCOMPARE(TextOf(stored().at(0), k::WepKey[2]), std::string("abcde"));
    QCOMPARE(TextOf(stored().at(0), k::WepKeyType[2]), std::string("1"));
    activate(0);
    // One request goes out for each of the four key positions in order: the keys not given are
    // removed, and key 3 is added at journal position 10.
    QCOMPARE(fixture->oids(), sequence({OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY, OID_802_11_ADD_KEY,
                                        OID_802_11_REMOVE_KEY, OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    // The key index is the second field of the block, at byte 4. Its value is index 2 with the top
    // bit set for the transmitting key.
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[10], 4), 0x80000002U);
}

void ProfilesEndToEndTest::keyBytesWithZeroAreStoredWhole() {
    add([](QDialog& d) {
        typeSsid(d, "Zeros");
        choose(d, "EncryType", 1);
        // Twenty-six digits make 13 bytes. Zeros stand at the start, in the middle and near the
        // end, together with tab, carriage return and line feed, which text handling might cut or
        // change.
        typeInto(d, "WEPKey1Text", "00FF0080017F0D0A090000000E");
    });
    QCOMPARE(BytesOf(stored().at(0), k::WepKey[0]),
             std::string("\x00\xFF\x00\x80\x01\x7F\x0D\x0A\x09\x00\x00\x00\x0E", 13));
    prefs::UserDefaults::resetStandardUserDefaults();
    // With neither the user defaults' file nor its copy in memory, the next load has to take the
    // key from Profile.plist.
    fs::remove(home->preferences("com.tevaro.Tevaro7100.plist"));
    QCOMPARE(BytesOf(stored().at(0), k::WepKey[0]),
             std::string("\x00\xFF\x00\x80\x01\x7F\x0D\x0A\x09\x00\x00\x00\x0E", 13));
    activate(0);
    // The length of the key is the third field, at byte 8. It must be 13 although the key's first
    // byte is zero.
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[8], 8), 13U);  // KeyLength
}

void ProfilesEndToEndTest::activeProfileIsAppliedAtStartAndWhenTheCardIsBack() {
    add([](QDialog& d) {
        pickSsid(d, "CafeOpen");
        // Power step 2 is sent as 50, which the check after the new start looks for.
        pick(d, "TxPower", 2);
    });
    activate(0);
    const std::vector<ULONG> applied = sequence({OID_802_11_POWER_MODE, OID_802_11_BSSID});
    QCOMPARE(fixture->oids(), applied);

    // A new start: the lists are loaded before the start-up re-applies the profile.
    start(false);
    const auto startOids = fixture->oids();
    // The start-up sends other requests before and after the profile's, so the sequence is
    // searched for as one unbroken run.
    const auto at = std::search(startOids.begin(), startOids.end(), applied.begin(), applied.end());
    QVERIFY(at != startOids.end());
    QVERIFY(fixture->card().associated());
    // Seven places into the run is the transmit power, which shows that the settings came from the
    // stored profile.
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[static_cast<std::size_t>(at - startOids.begin()) + 7]), 50U);

    // The card pulled out and put back: the profile is applied once more.
    fixture->card().pull();
    // The controller notices that the card is gone at a timer tick, so the tick is made by hand.
    // Another is needed after the card is put back.
    fixture->mainController().OnTimer();
    QVERIFY(!fixture->card().associated());
    fixture->card().plugIn();
    fixture->card().clearJournal();
    fixture->mainController().OnTimer();
    const auto againOids = fixture->oids();
    // The disassociate request opens an activation, so a count of one means that the profile was
    // applied once and not repeated.
    QCOMPARE(std::count(againOids.begin(), againOids.end(), ULONG{OID_802_11_DISASSOCIATE}), 1);
    QVERIFY(std::search(againOids.begin(), againOids.end(), applied.begin(), applied.end()) != againOids.end());
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::nothingIsAppliedWithoutAnActiveProfileFile() {
    // A profile is stored but was not activated. Its presence in the list alone must not lead to a
    // connection.
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    start(false);
    const auto oids = fixture->oids();
    // An activation begins with this request, so a count of zero shows that no profile was
    // applied.
    QCOMPARE(std::count(oids.begin(), oids.end(), ULONG{OID_802_11_DISASSOCIATE}), 0);
    QVERIFY(!fs::exists(home->preferences("ActiveProfileSetting.plist")));
    fixture->card().pull();
    fixture->mainController().OnTimer();
    fixture->card().plugIn();
    fixture->card().clearJournal();
    fixture->mainController().OnTimer();
    // The same holds when the card comes back: without an active profile there is nothing to apply
    // again.
    QCOMPARE(fixture->count(OID_802_11_DISASSOCIATE), std::size_t{0});
}

void ProfilesEndToEndTest::twoActivationsLeaveTheSecondAndDeletingKeepsIt() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    add([](QDialog& d) { pickSsid(d, "Campus"); });
    // The second profile gets the next free number because the first one is called PROF1.
    QCOMPARE(TextOf(stored().at(1), k::ProfileName), std::string("PROF2"));
    activate(0);
    activate(1);
    const ProfileList active = profilestore::LoadActiveProfileList();
    QCOMPARE(active.size(), std::size_t{1});
    QCOMPARE(TextOf(active[0], k::ProfileName), std::string("PROF2"));
    QCOMPARE(TextOf(active[0], k::ActiveProfileFlag), std::string("YES"));
    // The 23 keys of the profile and the flag that marks it as active.
    QCOMPARE(active[0].entries.size(), std::size_t{24});
    // The list keeps its order and length: activation changes no profile.
    QCOMPARE(stored().size(), std::size_t{2});
    QCOMPARE(prefs::ReadPropertyList(home->preferences("Profile.plist").string())->asArray()->size(), std::size_t{2});
    table().selectRow(1);
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    // Deleting a profile from the list does not touch the active-profile file, even if the two
    // describe the same profile.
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
    // Stored in small letters on purpose: saving the edited profile writes the address in
    // capitals, which the check below expects.
    list[1].set(k::Bssid, prefs::Value("02005e1000ff"));
    QVERIFY(profilestore::SaveProfileList(list).empty());
    page().RefreshProfileList();
    QCOMPARE(table().model()->index(1, 0).data().toString(), QStringLiteral("caf\u00e9"));

    // The order matters. Row 1 is opened first, so that row 0 is edited right after a profile with
    // another address and would show a value left over from it.
    for (int row : {1, 0}) {
        table().selectRow(row);
        fixture->responder().expectSheet([](QDialog& d) { click(d, "ProfileEditorOK"); });
        QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    }
    list = stored();
    QCOMPARE(TextOf(list[0], k::Bssid), std::string("02005E100008"));
    // The byte is still E9. Had the editor read the name back from its field, it would have become
    // two bytes of UTF-8.
    QCOMPARE(BytesOf(list[1], k::Ssid), std::string("caf\xE9"));
    QCOMPARE(TextOf(list[1], k::Bssid), std::string("02005E1000FF"));

    // An ad hoc profile without a BSSID, edited right after one with a BSSID,
    // still has none: no BSSID is carried over, and empty never becomes zeros.
    add([](QDialog& d) {
        typeSsid(d, "Loft");
        pick(d, "NetworkType", 0);
    });
    // Row 0 has an address and row 2 has none; opening them in this order would reveal an address
    // carried over.
    for (int row : {0, 2}) {
        table().selectRow(row);
        fixture->responder().expectSheet([](QDialog& d) { click(d, "ProfileEditorOK"); });
        QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    }
    QCOMPARE(TextOf(stored()[2], k::Bssid), std::string());

    // A changed name goes out as its UTF-8 bytes, and the old BSSID goes with the old name.
    table().selectRow(0);
    fixture->responder().expectSheet([](QDialog& d) {
        // This name is typed by the user, so unlike the untouched one above it is encoded as
        // UTF-8: é becomes the bytes C3 A9.
        typeSsid(d, QStringLiteral("Caf\u00e9"));
        click(d, "ProfileEditorOK");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileEdit"), Qt::LeftButton);
    QCOMPARE(BytesOf(stored()[0], k::Ssid), std::string("Caf\xC3\xA9"));
    QCOMPARE(TextOf(stored()[0], k::Bssid), std::string());
}

void ProfilesEndToEndTest::tooLongSsidIsRefusedInTheEditor() {
    fixture->responder().expectSheet([](QDialog& d) {
        // One character over the limit of 32 that the alert names.
        typeSsid(d, QString(33, QLatin1Char('x')));
        click(d, "ProfileEditorOK");
        // The refused OK leaves the sheet open, so the script has to close it itself. This is why
        // the test does not use add(), which expects OK to succeed.
        click(d, "ProfileEditorCancel");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message,
             std::string("Invalid SSID length. SSID should be 32 characters or fewer."));
    // After the refusal and the cancel nothing has been stored.
    QVERIFY(stored().empty());
}

void ProfilesEndToEndTest::profileNameStopsAt255Characters() {
    add([](QDialog& d) {
        pickSsid(d, "CafeOpen");
        // The field itself stops the input, so the checks find the first 255 characters both in
        // the field and in the stored profile, without an alert.
        typeInto(d, "ProfileName", QString(300, QLatin1Char('n')));
        QCOMPARE(textOf(d, "ProfileName").size(), 255);
    });
    QCOMPARE(TextOf(stored().at(0), k::ProfileName), std::string(255, 'n'));
}

// Past the old reader's 4 MiB (about 3,800 profiles), which the writer wrote
// all the same: the next start read none and the next save emptied the file.
void ProfilesEndToEndTest::fiveThousandProfilesSaveLoadBackAndShow() {
    // One profile is made by the editor and then copied, so the 5000 records have the full set of
    // keys and a realistic size.
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    const ProfileRecord one = stored().at(0);
    ProfileList many;
    for (int n = 1; n <= 5000; ++n) {
        many.push_back(numbered(one, n));
    }
    const auto faults = profilestore::SaveProfileList(many);
    QVERIFY(faults.empty());
    // Shows that the list is really larger than 4 MiB; with a smaller file the test would prove
    // nothing.
    QVERIFY(fs::file_size(home->preferences("Profile.plist")) > 4U * 1024 * 1024);
    // From the file alone, then from the user defaults' copy.
    fs::remove(home->preferences("com.tevaro.Tevaro7100.plist"));
    // Starting again also drops the copy in memory, so this list comes from Profile.plist alone.
    start();
    QCOMPARE(table().model()->rowCount(), 5000);
    // Rows count from 0, so the last of 5000 is row 4999, and its order in the list is unchanged.
    QCOMPARE(table().model()->index(4999, 0).data().toString(), QStringLiteral("Net5000"));
    QVERIFY(stored() == many);
    // Saving the loaded list writes the user defaults' file again. Profile.plist can then be
    // removed, and the next start has just that copy to read.
    QVERIFY(profilestore::SaveProfileList(stored()).empty());
    fs::remove(home->preferences("Profile.plist"));
    start();
    QCOMPARE(table().model()->rowCount(), 5000);
    QVERIFY(stored() == many);
    QVERIFY(fixture->responder().alerts.empty());
}

// A list the reader would refuse is not written: the save fails as any
// failed save does, and the files on disk stay as they were.
void ProfilesEndToEndTest::aListPastTheLimitIsNotSavedAndSaysSo() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    // Both files are remembered as written by a normal save, to be compared after the one that
    // fails.
    const std::string profileFile = fileText(home->preferences("Profile.plist"));
    const std::string defaultsFile = fileText(home->preferences("com.tevaro.Tevaro7100.plist"));
    {
        // The list is built in memory: a normal record, one whose name alone is as long as the
        // largest file allowed, and a normal one again. It goes straight into the user defaults
        // object, so the files on disk still hold the single profile.
        ProfileList past = stored();
        ProfileRecord huge = past.front();
        huge.set(k::ProfileName, std::string(prefs::kMaxFileBytes, 'n'));
        past.push_back(std::move(huge));
        past.push_back(past.front());
        prefs::Array array(past.begin(), past.end());
        prefs::UserDefaults::standardUserDefaults().setObject(prefs::Value(std::move(array)), "Profiles");
    }
    // The page loads the list from the user defaults, whose copy is preferred to the file, and so
    // shows three rows.
    page().RefreshProfileList();
    QCOMPARE(table().model()->rowCount(), 3);
    table().selectRow(0);
    // Deletes a normal profile. The oversized one stays in the list, so the save that follows is
    // still past the limit.
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message, std::string("The profile settings could not be saved."));
    QVERIFY(fixture->responder().alerts[0].informative.find("Profile.plist") != std::string::npos);
    QVERIFY(fileText(home->preferences("Profile.plist")) == profileFile);
    QVERIFY(fileText(home->preferences("com.tevaro.Tevaro7100.plist")) == defaultsFile);
    // The deletion holds for this session although it could not be saved.
    QCOMPARE(table().model()->rowCount(), 2);
}

void ProfilesEndToEndTest::unreadableFilesAreKeptAndSaidOnce_data() {
    QTest::addColumn<QString>("file");
    // Names the action that writes the file: adding a profile, activating one, or applying the
    // advanced settings.
    QTest::addColumn<QString>("save");
    QTest::newRow("profile file") << QStringLiteral("Profile.plist") << QStringLiteral("add");
    QTest::newRow("user defaults") << QStringLiteral("com.tevaro.Tevaro7100.plist") << QStringLiteral("add");
    QTest::newRow("active profile") << QStringLiteral("ActiveProfileSetting.plist") << QStringLiteral("activate");
    QTest::newRow("advanced settings") << QStringLiteral("AdvancedProfileSetting.plist") << QStringLiteral("apply");
}

// One typo in a file used to cost everything in it: it read as empty and the
// next save wrote over it. Now it is set aside, byte for byte, and said so.
void ProfilesEndToEndTest::unreadableFilesAreKeptAndSaidOnce() {
    QFETCH(QString, file);
    QFETCH(QString, save);
    const char* oldTz = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv
    // changes the variable.
    const std::string tz = oldTz != nullptr ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The name of the kept file contains the time. A fixed clock, with the time zone set to UTC
    // above, makes that name known in advance.
    prefs::detail::SetKeptFileClock(keptFileTime);
    (void)prefs::TakeKeptFiles();

    // One dictionary serves all four files: it has a key of a profile and a key of the advanced
    // settings.
    const prefs::Value record(prefs::Dict{{prefs::DictEntry{"SSID", prefs::Value("CafeOpen")},
                                           prefs::DictEntry{"Tx Rate", prefs::Value("3")}}});
    const prefs::Value list(prefs::Array{record});
    // The user defaults are a dictionary that holds the list under "Profiles"; the other files are
    // the list itself.
    const bool isDefaults = file.startsWith(QStringLiteral("com."));
    std::string broken = prefs::FormatPropertyList(
        isDefaults ? prefs::Value(prefs::Dict{{prefs::DictEntry{"Profiles", list}}}) : list);
    // Replaces the nine characters of the first closing tag with a misspelled one. The tags no
    // longer match, so the file cannot be parsed, although the rest of its text is intact.
    broken.replace(broken.find("</string>"), 9, "</strng>");
    const fs::path path = home->preferences(file.toStdString());
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << broken;
    // The pane made by init() started without this file, so a new one is needed to come upon it.
    start();
    QCOMPARE(table().model()->rowCount(), 0);

    // Does the one action that writes the file of this row. To activate a profile there has to be
    // one, so that case adds it first.
    const auto saveOnce = [&] {
        if (save == QStringLiteral("apply")) {
            fixture->pane().contents().find<AdvanceController>("AdvancePage")->OnApply();
            return;
        }
        add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
        if (save == QStringLiteral("activate")) {
            activate(0);
        }
    };
    saveOnce();
    // The old file keeps its path, with a suffix made from the fixed time: 18 December 2026,
    // 05:01:02.
    const fs::path kept = path.string() + ".unreadable-20261218-050102";
    QVERIFY(fileText(kept) == broken);
    QCOMPARE(modeOf(kept), 0600U);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    const seams::AlertText& told = fixture->responder().alerts[0];
    QCOMPARE(told.message, std::string("A settings file that could not be read was kept."));
    // The message must name both the file that was unreadable and the place where it is kept. The
    // quotation mark after the path tells the first from the second, which begins with the same
    // text.
    QVERIFY(told.informative.find(path.string() + "\"") != std::string::npos);
    QVERIFY(told.informative.find(kept.string()) != std::string::npos);
    // The save has put a readable file in the old place.
    QVERIFY(prefs::ReadPropertyList(path.string()));
    // The second save finds a readable file. It must raise no further alert and leave the kept
    // file as it is.
    saveOnce();
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QVERIFY(fileText(kept) == broken);

    // The clock and the time zone belong to the whole process, so both are put back for the tests
    // that follow. If TZ was not set before, it is removed rather than set to empty text.
    prefs::detail::SetKeptFileClock(nullptr);
    if (oldTz != nullptr) {
        ::setenv("TZ", tz.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

void ProfilesEndToEndTest::cancelChangesNothing() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    // The whole contents are compared, so any rewriting that changed a byte would be noticed, not
    // just an added profile.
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
    // A plain file takes the place of the Library folder, so nothing can be created below it.
    std::ofstream(home->folder() / "Library") << "not a folder";
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    // Both stores fail, but the user sees one alert for the save and not one for each file.
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(fixture->responder().alerts[0].message, std::string("The profile settings could not be saved."));
    QCOMPARE(table().model()->rowCount(), 1);
    // The profile lives on in memory and can still be activated. Writing the active-profile file
    // fails as well and gives the second alert, but the card joins the network regardless.
    activate(0);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{2});
    QVERIFY(fixture->responder().alerts[1].informative.find("ActiveProfileSetting.plist") != std::string::npos);
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::surveyedNetworksBecomeEditorChoices_data() {
    // The columns up to the channel give what the survey entry is turned into, as NDIS numbers:
    // authentication 4 is WPA-PSK and 5 WPA-None, encryption 0 is WEP, 1 none, 4 TKIP and 6 AES.
    // The last two are the rows chosen in the editor. Note the reversal for WEP: status 0 selects
    // index 1, and status 1 selects index 0.
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<int>("authentication");
    QTest::addColumn<int>("encryption");
    QTest::addColumn<int>("networkType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("authIndex");
    QTest::addColumn<int>("encryIndex");
    QTest::newRow("TKIP") << "LabWPA-TKIP" << 4 << 4 << 1 << 3 << 2 << 0;
    QTest::newRow("AES") << "LabWPA-AES" << 4 << 6 << 1 << 9 << 2 << 1;
    QTest::newRow("ad hoc WPA") << "SecureAdhoc" << 5 << 4 << 0 << 2 << 2 << 0;
    QTest::newRow("WEP") << "HomeWEP64" << 0 << 0 << 1 << 6 << 0 << 1;
    QTest::newRow("open") << "CafeOpen" << 0 << 1 << 1 << 1 << 0 << 0;
    // The editor has no choice for WPA with 802.1X, so this network is offered with open
    // authentication and WEP.
    QTest::newRow("WPA-802.1X") << "CorpWPA" << 0 << 0 << 1 << 4 << 0 << 1;
    // A frequency that has no channel in the editor's list falls back to channel 1.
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
    // Walks the scan list until there is no entry at the index, so a name that is missing leaves
    // the optional empty and the check below fails.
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

    // The checks run while the sheet is open, on the values as the editor shows them. Cancelling
    // afterwards leaves the store empty, so the suggested name is PROF1 in each row.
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
    // Finds the first row that shows this name in any column. For a name shared by several access
    // points use selectSurveyRow, which goes by the address.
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
    // Cancelling must neither open the drawer nor store anything.
    QVERIFY(drawer->isHidden());
    QVERIFY(stored().empty());

    selectSsid("HomeWEP64");
    fixture->responder().expectSheet([](QDialog& d) {
        typeInto(d, "WEPKey1Text", "1A2B3C4D5E");
        click(d, "ProfileEditorOK");
    });
    // This time the action is started by its button, while the first half called the method
    // directly.
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("AddToProfile"), Qt::LeftButton);
    QVERIFY(!drawer->isHidden());
    // The address is that of the selected survey row.
    QCOMPARE(TextOf(stored().at(0), k::Bssid), std::string("02005E100002"));
    auto* drawerList = fixture->pane().findChild<QTableView*>("DrawerProfileList");
    QVERIFY(drawerList != nullptr);
    // The drawer and the profile page show the same list, so both have to have the new row.
    QCOMPARE(drawerList->model()->rowCount(), 1);
    QCOMPARE(table().model()->rowCount(), 1);
    // Adding a profile must not connect to it. Other requests may be in the journal, but none that
    // begins an activation.
    QVERIFY(fixture->card().journal().empty() || fixture->count(OID_802_11_DISASSOCIATE) == 0);
}

void ProfilesEndToEndTest::addFromSurveyWithoutSelectionAlerts() {
    auto* survey = fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
    // Without a selected row there is no network to take over, so the page shows an alert and
    // opens no sheet.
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
    // No row is selected after adding, so both buttons are off. They become available with the
    // selection below.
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
    // Goes through the combo boxes, line edits, buttons and sliders. Each needs an accessible name
    // or a text of its own for a screen reader to announce; the object name is printed for one
    // that has neither.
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
            // The model's own flag is taken as the truth, and the icon and the accessible text are
            // compared with it.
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
    // The first profile was renamed to "Cafe", so no PROF number is in use and the second one gets
    // PROF1.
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
    // Activating another profile moves the mark, so one row at most carries it.
    QCOMPARE(marks(), (QStringList{"active", "-"}));

    // The active profile deleted: the file still names it, the list marks nothing.
    table().selectRow(0);
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileDelete"), Qt::LeftButton);
    // The mark goes by the list, not by the file alone: the file still has its record, but no
    // remaining row matches it.
    QCOMPARE(TextOf(profilestore::LoadActiveProfileList().at(0), k::ProfileName), std::string("Cafe"));
    QCOMPARE(table().model()->rowCount(), 1);
    QCOMPARE(marks(), (QStringList{"-"}));
    // Nor does a new profile for another network that happens to take the same name.
    add([](QDialog& d) {
        // The new profile has the name of the active record but belongs to Campus, not to
        // CafeOpen. The same name is therefore not enough for the mark.
        pickSsid(d, "Campus");
        typeInto(d, "ProfileName", "Cafe");
    });
    QCOMPARE(marks(), (QStringList{"-", "-"}));
}

void ProfilesEndToEndTest::drawerDoubleClickActivates() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    auto* drawerList = fixture->pane().findChild<QTableView*>("DrawerProfileList");
    fixture->card().clearJournal();
    // Emits the view's signal directly, so the drawer does not have to be open and no mouse
    // position is needed.
    emit drawerList->doubleClicked(drawerList->model()->index(0, 0));
    // The drawer must send the same requests as Enter on the profile page.
    QCOMPARE(fixture->oids(), sequence({OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    QCOMPARE(profilestore::LoadActiveProfileList().size(), std::size_t{1});
}

void ProfilesEndToEndTest::diagnosticLines() {
    // The pane's own lines since its start, in order. They are written only with the debug switch,
    // and debugOnly adapts the expected list to that.
    QCOMPARE(fixture->framedLines("ProfilePageController"),
             PaneFixture::debugOnly({"#### ProfilePageController - init ####\n",
                                     "#### ProfilePageController - awakeFromNib ####\n",
                                     "#### ProfilePageController - ClearProfileList ####\n"}));
    // The editor's teardown line is written whatever the debug switch says.
    std::vector<std::string> lines;
    // Set before the pane is destroyed, because the line in question is written during that
    // destruction.
    qwlog::setSinkForTests([&lines](std::string_view line) { lines.emplace_back(line); });
    fixture.reset();
    // Counted rather than compared, since other lines are written during the teardown as well.
    QCOMPARE(std::count(lines.begin(), lines.end(), std::string("ProfileEditorController - dealloc \n")), 1);
}

void ProfilesEndToEndTest::channelListSuggestsTheLeastUsedChannel() {
    QStringList toolTips;
    const auto open = [this, &toolTips] {
        // The tool tip is collected while the sheet is open, and the two opened sheets are
        // compared at the end.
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
    // Empties the scan list shared by the pages, so the second opening has nothing to base advice
    // on and the tool tip must be empty, not left over from the first.
    G_pBssidList.reset();
    open();  // without a scan list there is nothing to suggest
    QCOMPARE(toolTips, (QStringList{QString::fromStdString(LeastUsedAdvice(1)), QString()}));
}

void ProfilesEndToEndTest::editRoundTripStoresEveryFieldAsItWas_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("ad hoc, shared key, WEP") << 0;
    QTest::newRow("infrastructure, WPA with AES") << 1;
}

void ProfilesEndToEndTest::editRoundTripStoresEveryFieldAsItWas() {
    QFETCH(int, which);
    // The two profiles together cover both network types and both kinds of key.
    const ProfileRecord profile = which == 0 ? atticProfile() : labProfile();
    storeProfiles({profile});
    // A new profile's defaults first, so that a field not shown from the profile shows.
    fixture->responder().expectSheet([](QDialog& d) { click(d, "ProfileEditorCancel"); });
    // Opens and cancels the editor for a new profile, which puts the defaults into its controls.
    // If editing then failed to load some field, the default would be saved and the comparison
    // would show it.
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    edit(0, [profile](QDialog& d) {
        // The keys are not shown in the sheet, so they are typed again before OK; without them the
        // stored keys could not come out the same.
        retypeKeys(d, profile);
        click(d, "ProfileEditorOK");
    });
    const QString diff = differences(stored().at(0), profile);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void ProfilesEndToEndTest::eachControlChangedOnceStoresThatChangeAlone() {
    // One case: the stored profile, the single action in the editor, and the record that must come
    // out. The text names the control in a failure message.
    struct Change {
        const char* what;
        ProfileRecord profile;
        std::function<void(QDialog&)> act;
        ProfileRecord expected;
    };
    const ProfileRecord attic = atticProfile();
    const ProfileRecord lab = labProfile();
    // The two check boxes are on in the base profile. Here they start off, so that switching them
    // on has to give the base profile exactly.
    const ProfileRecord camOff = with(attic, {{k::AcPowerCam, "0"}});
    const ProfileRecord saveOff = with(attic, {{k::PowerSaveMode, "0"}});
    const Change changes[] = {
        {"name", attic, [](QDialog& d) { typeInto(d, "ProfileName", "Loft"); }, with(attic, {{k::ProfileName, "Loft"}})},
        {"AC power CAM", camOff, [](QDialog& d) { setBox(d, "CamWhenAcPower", true); }, attic},
        {"power save", saveOff, [](QDialog& d) { setBox(d, "PSMode", true); }, attic},
        {"channel", attic, [](QDialog& d) { pick(d, "Channel", 10); }, with(attic, {{k::Channel, "11"}})},
        {"network type", attic, [](QDialog& d) { pick(d, "NetworkType", 1); }, with(attic, {{k::NetworkType, "1"}})},
        {"preamble", attic, [](QDialog& d) { pick(d, "PreambleType", 0); }, with(attic, {{k::PreambleType, "0"}})},
        {"transmit power", attic, [](QDialog& d) { pick(d, "TxPower", 1); }, with(attic, {{k::TxPower, "1"}})},
        {"RTS threshold", attic, [](QDialog& d) { typeInto(d, "RtsThresholdText", "1200"); },
         with(attic, {{k::RtsThreshold, "1200"}})},
        {"fragmentation threshold", attic, [](QDialog& d) { typeInto(d, "FragThresholdText", "800"); },
         with(attic, {{k::FragmentationThreshold, "800"}})},
        {"authentication", attic, [](QDialog& d) { choose(d, "AuthenType", 0); },
         with(attic, {{k::AuthenticationType, "0"}})},
        {"encryption", attic, [](QDialog& d) { choose(d, "EncryType", 0); }, with(attic, {{k::EncryptionType, "0"}})},
        {"key type", attic,
         [](QDialog& d) {
             // The type is switched to hexadecimal and the same five bytes are typed as digits: 66
             // is f and 6A is j. Just the stored type may change, the key bytes may not.
             pick(d, "WEPKey2Combo", 0);
             typeInto(d, "WEPKey2Text", "666768696A");  // "fghij" in hexadecimal
         },
         with(attic, {{k::WepKeyType[1], "0"}})},
        {"key", attic, [](QDialog& d) { typeInto(d, "WEPKey1Text", "vwxyz"); }, with(attic, {{k::WepKey[0], "vwxyz"}})},
        {"transmit key", attic, [](QDialog& d) { check(d, "WEPKey4Radio"); }, with(attic, {{k::WepKeyUse, "3"}})},
        {"WPA encryption", lab, [](QDialog& d) { choose(d, "EncryType", 0); }, with(lab, {{k::EncryptionType, "0"}})},
        {"pre-shared key", lab, [](QDialog& d) { typeInto(d, "WPAPreSharedKey", "another passphrase"); },
         with(lab, {{k::WpaPsk, "another passphrase"}})},
    };
    for (const Change& change : changes) {
        // Each case starts from its own stored profile, so a change made in one case cannot reach
        // the next.
        storeProfiles({change.profile});
        edit(0, [&change](QDialog& d) {
            // The keys come before the action, because some actions type a key of their own, which
            // would otherwise be overwritten.
            retypeKeys(d, change.profile);
            change.act(d);
            click(d, "ProfileEditorOK");
        });
        // Compares the whole record, so a control that also changed a second field is found too.
        const QString diff = differences(stored().at(0), change.expected);
        QVERIFY2(diff.isEmpty(), qPrintable(QString::fromLatin1(change.what) + QStringLiteral(": ") + diff));
    }
}

void ProfilesEndToEndTest::aChangedNameTakesTheBssidOfTheNewNetwork() {
    const ProfileRecord lab = labProfile();
    storeProfiles({lab});
    // Edits the stored profile with one action and returns the name and address saved. The calls
    // build on each other: each one starts from the result of the one before.
    const auto renamed = [this, &lab](const std::function<void(QDialog&)>& act) {
        edit(0, [&](QDialog& d) {
            retypeKeys(d, lab);
            act(d);
            click(d, "ProfileEditorOK");
        });
        return std::pair(TextOf(stored().at(0), k::Ssid), TextOf(stored().at(0), k::Bssid));
    };
    using Stored = std::pair<std::string, std::string>;
    // Picked from the list: the access point picked.
    QCOMPARE(renamed([](QDialog& d) { pickSsid(d, "LabWPA-TKIP"); }), Stored("LabWPA-TKIP", "02005E100004"));
    // Of two access points with one name, the one picked: the list holds one item per access point.
    QCOMPARE(renamed([](QDialog& d) {
                 QComboBox* ssid = comboOf(d, "SSID");
                 int last = -1;
                 for (int i = 0; i < ssid->count(); ++i) {
                     // Remembers the last item with this name. The two access points called Campus
                     // are separate items, so the index and not the name decides which address is
                     // stored.
                     last = ssid->itemText(i) == QStringLiteral("Campus") ? i : last;
                 }
                 ssid->setCurrentIndex(last);
             }),
             Stored("Campus", "02005E10000D"));
    // Unchanged, the stored BSSID stays, though the editor shows the first Campus.
    QCOMPARE(renamed([](QDialog&) {}), Stored("Campus", "02005E10000D"));
    // Typed: joined by its name.
    QCOMPARE(renamed([](QDialog& d) { typeSsid(d, "Elsewhere"); }), Stored("Elsewhere", ""));
    // The typed name left the BSSID empty, so the last request is a join by SSID although the
    // profile is of the infrastructure type.
    activate(0);
    QCOMPARE(fixture->card().journal().back().oid(), ULONG{OID_802_11_SSID});
    // An ad hoc profile is joined by its name, whatever was picked.
    QCOMPARE(renamed([](QDialog& d) {
                 pick(d, "NetworkType", 0);
                 pickSsid(d, "CafeOpen");
             }),
             Stored("CafeOpen", ""));
}

void ProfilesEndToEndTest::addShowsTheDefaultsAfterAProfileWasEdited() {
    const ProfileRecord attic = atticProfile();
    storeProfiles({attic});
    // Loads a profile in which nearly every field differs from the defaults and leaves without
    // saving. Any control that is not reset for the next new profile would still show its value.
    const auto editAndCancel = [this, &attic] {
        edit(0, [&attic](QDialog& d) {
            retypeKeys(d, attic);
            click(d, "ProfileEditorCancel");
        });
    };
    // Checks the controls of an open sheet and cancels it. Only the network name differs between
    // the two uses, so it is passed in.
    const auto showsDefaults = [](QDialog& d, const QString& ssid) {
        QCOMPARE(d.findChild<QTabWidget*>("TabView")->currentIndex(), 0);
        QCOMPARE(textOf(d, "ProfileName"), QStringLiteral("PROF1"));
        QCOMPARE(comboOf(d, "SSID")->currentText(), ssid);
        QVERIFY(!boxOn(d, "CamWhenAcPower"));
        QVERIFY(!boxOn(d, "PSMode"));
        QCOMPARE(comboOf(d, "AuthenType")->currentIndex(), 0);
        QCOMPARE(comboOf(d, "EncryType")->currentIndex(), 0);
        QCOMPARE(comboOf(d, "Channel")->currentIndex(), 0);
        QCOMPARE(comboOf(d, "NetworkType")->currentIndex(), 1);
        QCOMPARE(comboOf(d, "PreambleType")->currentIndex(), 0);
        QCOMPARE(comboOf(d, "TxPower")->currentIndex(), 0);
        for (const char* combo : {"WEPKey1Combo", "WEPKey2Combo", "WEPKey3Combo", "WEPKey4Combo"}) {
            QCOMPARE(comboOf(d, combo)->currentIndex(), 0);
        }
        for (const char* field : {"WEPKey1Text", "WEPKey2Text", "WEPKey3Text", "WEPKey4Text", "WPAPreSharedKey"}) {
            QVERIFY2(textOf(d, field).isEmpty(), field);
        }
        QVERIFY(d.findChild<QRadioButton*>("WEPKey1Radio")->isChecked());
        QCOMPARE(textOf(d, "RtsThresholdText"), QStringLiteral("2347"));
        QCOMPARE(textOf(d, "FragThresholdText"), QStringLiteral("2346"));
        QVERIFY(!boxOn(d, "RtsThresholdCheck"));
        QVERIFY(!boxOn(d, "FragThresholdCheck"));
        // The threshold is shown but cannot be edited while its check box is off.
        QVERIFY(!textOf(d, "RtsThresholdText").isEmpty() && !d.findChild<QLineEdit*>("RtsThresholdText")->isEnabled());
        click(d, "ProfileEditorCancel");
    };

    editAndCancel();
    // Added by hand, no network is chosen and the name is empty.
    fixture->responder().expectSheet([&showsDefaults](QDialog& d) { showsDefaults(d, QString()); });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);

    // From the survey likewise (an open infrastructure network on channel 1).
    editAndCancel();
    // This network is open, of the infrastructure type and on channel 1, so its survey values
    // happen to be the defaults and the same checks apply.
    selectSurveyRow("02-00-5E-10-00-01");
    fixture->responder().expectSheet([&showsDefaults](QDialog& d) { showsDefaults(d, QStringLiteral("CafeOpen")); });
    fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage")->OnAddToProfile();
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
    // All the sheets were cancelled, so the list still has just the stored profile.
    QCOMPARE(stored().size(), std::size_t{1});
}

void ProfilesEndToEndTest::activationSendsTheStoredRadioSettings() {
    storeProfiles({atticProfile(), labProfile()});
    SiteSurveyController& survey = *fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
    // The survey timer has to run now; otherwise the count of one less during the request would
    // say nothing about it.
    QVERIFY(survey.siteSurveyTimer().isRunning());
    // The number of running timers before, for comparison with the state during and after the
    // requests.
    const int running = toolkit::PaneTimer::runningCount();
    // What holds while the request goes out: the survey timer stopped, no rescan pending.
    std::vector<std::pair<int, BOOL>> duringTasks;
    std::vector<std::string>& logLines = fixture->logLines;
    // The sink is called while the task is at work, which lets the test look at the state at that
    // moment. It still passes each line to the fixture's list, as the usual sink does.
    qwlog::setSinkForTests([&logLines, &duringTasks](std::string_view line) {
        logLines.emplace_back(line);
        if (line.starts_with("#### SiteSurveyPageController - DoTask - taskType = 2 ")) {
            // Notes the state when the line for task type 2 is logged; the two activations below
            // each give one entry.
            duringTasks.emplace_back(toolkit::PaneTimer::runningCount(), G_bRescan);
        }
    });
    // Set before each activation, so a value of NO during the request shows that the activation
    // cleared it.
    G_bRescan = YES;
    activate(0);
    G_bRescan = YES;
    // A copy, because the next activation clears the journal.
    const auto adHoc = fixture->card().journal();
    activate(1);
    const auto infrastructure = fixture->card().journal();
    // Replaces the sink that refers to local variables of this test, now that both activations are
    // done.
    qwlog::setSinkForTests([&logLines](std::string_view line) { logLines.emplace_back(line); });

    const std::vector<std::pair<int, BOOL>> expectedDuring = {{running - 1, NO}, {running - 1, NO}};
    QCOMPARE(duringTasks, expectedDuring);
    // The timer that was stopped for the request is running again, and no extra one was left
    // behind.
    QCOMPARE(toolkit::PaneTimer::runningCount(), running);
    QVERIFY(survey.siteSurveyTimer().isRunning());
    QCOMPARE(G_bRescan, NO);

    // Ad hoc, shared key: the stored preamble, thresholds and power step, then the
    // four keys (key 3 transmitting), channel 7 and the name.
    std::vector<ULONG> adHocOids;
    for (const auto& entry : adHoc) {
        adHocOids.push_back(entry.oid());
    }
    // All four keys are present, so four are added and none is removed.
    QCOMPARE(adHocOids, sequence({OID_802_11_ADD_KEY, OID_802_11_ADD_KEY, OID_802_11_ADD_KEY, OID_802_11_ADD_KEY,
                                  OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION, OID_802_11_SSID}));
    QCOMPARE(decoded<ULONG>(adHoc[1]), ULONG{Ndis802_11IBSS});
    QCOMPARE(decoded<ULONG>(adHoc[2]), 2U);     // preamble: automatic
    QCOMPARE(decoded<ULONG>(adHoc[3]), 500U);   // RTS threshold
    QCOMPARE(decoded<ULONG>(adHoc[4]), 1000U);  // fragmentation threshold
    QCOMPARE(decoded<ULONG>(adHoc[5]), ULONG{Ndis802_11AuthModeShared});
    QCOMPARE(decoded<ULONG>(adHoc[6]), ULONG{Ndis802_11WEPEnabled});
    // The power step becomes a percentage only on the way to the card: step 2 is 50, step 3 is 25
    // and step 4 is 12.
    QCOMPARE(decoded<ULONG>(adHoc[7]), 25U);    // step 3
    for (std::size_t key = 0; key < 4; ++key) {
        QCOMPARE(adHoc[8 + key].oid(), ULONG{OID_802_11_ADD_KEY});
        // The index counts from zero, and just the third key has the top bit that marks it for
        // transmitting.
        QCOMPARE(decoded<ULONG>(adHoc[8 + key], 4), key == 2 ? 0x80000002U : ULONG(key));
    }
    // Channel 7 is 2412000 + 6 * 5000 = 2442000 kHz, found after three fields of four bytes.
    QCOMPARE(decoded<ULONG>(adHoc[13], 12), 2442000U);
    // The stored profile has a BSSID, but the last request carries the 13 characters of the name,
    // as this is an ad hoc network.
    QCOMPARE(std::string(reinterpret_cast<const char*>(adHoc[14].input.data()) + 4, 13), std::string("PlayroomAdhoc"));

    // Infrastructure, WPA: likewise, with power save on, joined by the stored BSSID.
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_POWER_MODE, OID_802_11_BSSID}));
    QCOMPARE(decoded<ULONG>(infrastructure[1]), ULONG{Ndis802_11Infrastructure});
    QCOMPARE(decoded<ULONG>(infrastructure[2]), 1U);     // preamble: short
    QCOMPARE(decoded<ULONG>(infrastructure[3]), 800U);   // RTS threshold
    QCOMPARE(decoded<ULONG>(infrastructure[4]), 1500U);  // fragmentation threshold
    QCOMPARE(decoded<ULONG>(infrastructure[5]), ULONG{Ndis802_11AuthModeWPAPSK});
    QCOMPARE(decoded<ULONG>(infrastructure[6]), ULONG{Ndis802_11Encryption3Enabled});
    QCOMPARE(decoded<ULONG>(infrastructure[7]), 12U);    // step 4
    QCOMPARE(decoded<ULONG>(infrastructure[9]), ULONG{Ndis802_11PowerModeMAX_PSP});
    // The stored text 02005E100005 arrives as its six bytes.
    QCOMPARE(infrastructure[10].input, bytes({0x02, 0x00, 0x5E, 0x10, 0x00, 0x05}));
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::anActiveProfileNotMarkedYesIsNotApplied() {
    add([](QDialog& d) { pickSsid(d, "CafeOpen"); });
    activate(0);
    ProfileList active = profilestore::LoadActiveProfileList();
    QCOMPARE(active.size(), std::size_t{1});
    // Everything in the record stays valid except the flag, so the flag alone must keep it from
    // being applied.
    active[0].set(k::ActiveProfileFlag, prefs::Value("NO"));
    // Written as a plain property list, since the usual way through MakeActiveRecord would set the
    // flag to YES again.
    QVERIFY(prefs::WritePropertyList(home->preferences("ActiveProfileSetting.plist").string(),
                                     prefs::Value(prefs::Array{prefs::Value(active[0])})));
    start(false);
    QCOMPARE(fixture->count(OID_802_11_DISASSOCIATE), std::size_t{0});
    QVERIFY(!fixture->card().associated());
    fixture->card().pull();
    fixture->mainController().OnTimer();
    fixture->card().plugIn();
    fixture->card().clearJournal();
    fixture->mainController().OnTimer();
    // Without this, the count of zero below could also mean that the card was not noticed at all.
    QVERIFY(fixture->sequences() > 0);  // the card was brought up again
    QCOMPARE(fixture->count(OID_802_11_DISASSOCIATE), std::size_t{0});
}

void ProfilesEndToEndTest::aProfileThatCannotBeAppliedRecordsNothingAndSaysWhy() {
    add([](QDialog& d) {
        pickSsid(d, "CafeOpen");
        typeInto(d, "ProfileName", "Cafe");
    });
    activate(0);
    const fs::path activePath = home->preferences("ActiveProfileSetting.plist");
    // The contents after a successful activation, which the refused ones must leave untouched.
    const std::string activeFile = fileText(activePath);
    ProfileList list = stored();
    // The two profiles are put into the store directly. Each has one fault: a key of 70
    // characters, and a network name of 33 bytes.
    list.push_back(with(labProfile(), {{k::ProfileName, "Home"}, {k::WpaPsk, std::string(70, 'a')}}));
    list.push_back(with(labProfile(), {{k::ProfileName, "Long"}, {k::Ssid, std::string(33, 'x')}}));
    storeProfiles(list);

    const std::pair<int, QString> refused[] = {
        {1, QStringLiteral("Profile \"Home\" was not applied: its pre-shared key is not valid")},
        {2, QStringLiteral("Profile \"Long\" was not applied: its network name is longer than 32 bytes")},
    };
    for (const auto& [row, text] : refused) {
        activate(row);
        // The fault is found before the first request, so not even the disassociate goes out and
        // the present connection is not dropped.
        QVERIFY(fixture->card().journal().empty());
        QCOMPARE(fixture->pane().statusText(), text);
        QCOMPARE(fileText(activePath), activeFile);  // the last profile that could be applied stays active
    }
    // The reason is given in the status line alone; a refused activation opens no alert.
    QVERIFY(fixture->responder().alerts.empty());

    // Found active at start: nothing is sent, and the status line says why.
    ProfileList active = profilestore::LoadActiveProfileList();
    // Stores the profile with the bad key as the active one, a state that activating it from the
    // page does not produce.
    QVERIFY(profilestore::WriteActiveProfileList(active, MakeActiveRecord(list[1])));
    start(false);
    QCOMPARE(fixture->count(OID_802_11_DISASSOCIATE), std::size_t{0});
    QCOMPARE(fixture->pane().statusText(), refused[0].second);
}

void ProfilesEndToEndTest::anAdHocWpaNetworkFromTheSurveyStaysWpa() {
    // Selected by address. This row is the ad hoc network SecureAdhoc.
    selectSurveyRow("02-00-5E-10-00-09");
    fixture->responder().expectSheet([](QDialog& d) {
        QCOMPARE(comboOf(d, "SSID")->currentText(), QStringLiteral("SecureAdhoc"));
        QCOMPARE(comboOf(d, "AuthenType")->currentIndex(), 2);
        QCOMPARE(comboOf(d, "EncryType")->currentIndex(), 0);
        QCOMPARE(comboOf(d, "NetworkType")->currentIndex(), 0);
        // The field for the key must be ready at once, without the user touching the
        // authentication list first.
        QVERIFY(d.findChild<QLineEdit*>("WPAPreSharedKey")->isEnabled());
        typeInto(d, "WPAPreSharedKey", "adhoc passphrase");
        click(d, "ProfileEditorOK");
    });
    fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage")->OnAddToProfile();
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
    const ProfileRecord saved = stored().at(0);
    QCOMPARE(TextOf(saved, k::AuthenticationType), std::string("2"));
    QCOMPARE(TextOf(saved, k::EncryptionType), std::string("0"));
    QCOMPARE(TextOf(saved, k::NetworkType), std::string("0"));
    activate(0);
    // The requests for an ad hoc WPA network: the pre-shared key, the channel read and set, and
    // the join by name.
    QCOMPARE(fixture->oids(), sequence({OID_PRIV_ADD_WPA_KEY, OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION,
                                        OID_802_11_SSID}));
    // The profile stores the same authentication type for both kinds of network. The network type
    // turns it into WPA-None here.
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[5]), ULONG{Ndis802_11AuthModeWPANone});
    QCOMPARE(decoded<ULONG>(fixture->card().journal()[6]), ULONG{Ndis802_11Encryption2Enabled});
    QVERIFY(fixture->card().associated());
}

void ProfilesEndToEndTest::anAutomaticModeNetworkIsAddedAsInfrastructure() {
    std::optional<SurveyedNetwork> network;
    for (std::size_t row = 0; auto entry = BssidEntryAt(G_pBssidList.bytes(), row); ++row) {
        if (SsidBytes(entry->fixed.Ssid) == "CafeOpen") {
            network = SurveyedNetworkOf(*entry);
            break;
        }
    }
    QVERIFY(network);
    // Changed by hand after a normal entry was read. The value is neither ad hoc nor
    // infrastructure, and the editor has to settle on one of the two.
    network->networkType = Ndis802_11AutoUnknown;
    fixture->responder().expectSheet([](QDialog& d) {
        QCOMPARE(comboOf(d, "NetworkType")->currentIndex(), 1);
        click(d, "ProfileEditorOK");
    });
    page().AddFromSurvey(*network);
    QCOMPARE(stored().size(), std::size_t{1});
    QCOMPARE(TextOf(stored()[0], k::NetworkType), std::string("1"));
}

void ProfilesEndToEndTest::aSharedNameStoresTheSelectedAccessPoint() {
    auto* survey = fixture->pane().contents().find<SiteSurveyController>("SiteSurveyPage");
    // The two access points share the name Campus, so the address is the only thing that tells
    // their rows apart. Adding both, in this order, shows that neither is replaced by the first
    // match for the name.
    for (const char* bssid : {"02-00-5E-10-00-0D", "02-00-5E-10-00-0C"}) {
        selectSurveyRow(QString::fromLatin1(bssid));
        fixture->responder().expectSheet([](QDialog& d) {
            QCOMPARE(comboOf(d, "SSID")->currentText(), QStringLiteral("Campus"));
            click(d, "ProfileEditorOK");
        });
        survey->OnAddToProfile();
        QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
    }
    QCOMPARE(TextOf(stored().at(0), k::Bssid), std::string("02005E10000D"));
    QCOMPARE(TextOf(stored().at(1), k::Bssid), std::string("02005E10000C"));
    // The first stored profile is activated, and the last request has to carry its own address and
    // not that of the other access point.
    activate(0);
    QCOMPARE(fixture->card().journal().back().input, bytes({0x02, 0x00, 0x5E, 0x10, 0x00, 0x0D}));
}

// Supplies main() with the application object that widgets need and runs the private slots as
// tests. The moc file included below it is required because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(ProfilesEndToEndTest)
#include "ProfilesEndToEndTest.moc"
