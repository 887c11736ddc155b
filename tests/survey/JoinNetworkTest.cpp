// Joining each kind of network of demo.json from the survey page, end to end:
// the real page and dialogs against the emulated card, asserting the exact
// requests the card received and what the link page then shows.
#include <QDialog>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <cstring>

#include "SurveyPane.h"

#include <QComboBox>
#include "records/ByteCursor.h"
#include "surveydata/AccessPointRows.h"
#include "records/Oids.h"
#include "emulator/PskKey.h"
#include "platform/log/Log.h"
#include "state/SharedState.h"

using namespace surveytest;

namespace {

// Copies at most sizeof(T) bytes. A key block longer than its record is cut to the header, and a
// shorter input leaves the remaining fields zero. Sizes are not checked here, so tests that care
// compare input.size() themselves.
template <class T>
T decoded(const emu::JournalEntry& entry) {
    T value{};
    std::memcpy(&value, entry.input.data(), std::min(entry.input.size(), sizeof(T)));
    return value;
}

ULONG word(const emu::JournalEntry& entry) { return decoded<ULONG>(entry); }

// The count word each set went with. The applier starts its one count word at
// 0 and passes it unchanged, so every set offers the driver no room to answer.
std::vector<ULONG> setCounts(const std::vector<emu::JournalEntry>& journal) {
    std::vector<ULONG> counts;
    for (const auto& entry : journal) {
        // Queries are left out because they do offer room for an answer, such as the 32 bytes of
        // the configuration query.
        if (entry.isSet) {
            counts.push_back(entry.capacity);
        }
    }
    return counts;
}

void expectSetsWithCountZero(const std::vector<emu::JournalEntry>& journal) {
    const auto counts = setCounts(journal);
    // Without this, a journal holding no sets would pass, since two empty vectors are equal.
    QVERIFY(!counts.empty());
    QCOMPARE(counts, std::vector<ULONG>(counts.size(), 0));
}

std::vector<std::byte> bssid(std::initializer_list<int> bytes) {
    std::vector<std::byte> out;
    for (int b : bytes) {
        out.push_back(static_cast<std::byte>(b));
    }
    return out;
}

// The journal keeps set or query apart in isSet, so these are bare request numbers. Positions
// matter to the tests: 5 is authentication, 6 encryption, 7 transmit power, 8 the power mode and 9
// the target.
const std::vector<ULONG> kInfrastructureOpen = {
    OID_802_11_DISASSOCIATE,        OID_802_11_INFRASTRUCTURE_MODE, OID_PRIV_PREAMBLE,
    OID_802_11_RTS_THRESHOLD,       OID_802_11_FRAGMENTATION_THRESHOLD, OID_802_11_AUTHENTICATION_MODE,
    OID_802_11_ENCRYPTION_STATUS,   OID_PRIV_TX_POWER,              OID_802_11_POWER_MODE,
    OID_802_11_BSSID};

// Inserts the key requests after the eight settings and works on a copy, so the constant keeps its
// ten entries. With one WPA key the power mode moves to 9 and the target to 10; with four WEP
// requests they move to 12 and 13.
std::vector<ULONG> withKey(std::vector<ULONG> sequence, std::initializer_list<ULONG> keys, std::size_t at = 8) {
    sequence.insert(sequence.begin() + static_cast<std::ptrdiff_t>(at), keys);
    return sequence;
}

// The request sequence of an ad hoc join: the configuration is read and set
// where an access point would get the power mode, and the name is the target.
std::vector<ULONG> adHoc(std::initializer_list<ULONG> keys) {
    // The first eight settings are the same for both kinds of network. Without keys the
    // configuration query lands at 8, its set at 9 and the name at 10.
    std::vector<ULONG> sequence(kInfrastructureOpen.begin(), kInfrastructureOpen.begin() + 8);
    sequence.insert(sequence.end(), keys);
    sequence.insert(sequence.end(), {OID_802_11_CONFIGURATION, OID_802_11_CONFIGURATION, OID_802_11_SSID});
    return sequence;
}

// The 32 bytes of WPA key material, offsets 28 to 59 of the key block. The entry must be a key
// request at least 60 bytes long.
std::vector<std::byte> keyMaterial(const emu::JournalEntry& entry) {
    return {entry.input.begin() + 28, entry.input.begin() + 60};
}

// The key depends on the network name as well as the passphrase, so a match also proves that the
// right name went into the derivation.
std::vector<std::byte> expectedPsk(std::string_view passphrase, std::string_view ssid) {
    const auto key = emu::derivePskKey(
        passphrase, std::span<const UCHAR>(reinterpret_cast<const UCHAR*>(ssid.data()), ssid.size()));
    std::vector<std::byte> out;
    for (UCHAR b : key) {
        out.push_back(static_cast<std::byte>(b));
    }
    return out;
}

QString hexOf(const std::vector<std::byte>& bytes) {
    QString text;
    for (auto b : bytes) {
        // Two lower-case digits for each byte, zero-padded, so 0x0A becomes 0a. Comparing such
        // text makes a failing key readable in the test output.
        text += QStringLiteral("%1").arg(std::to_integer<unsigned>(b), 2, 16, QLatin1Char('0'));
    }
    return text;
}

// The security dialog's script: check the preset, type the key, confirm.
toolkit::ScriptedResponder::SheetScript typePsk(QString key, int expectedAuthen, int expectedEncry) {
    // The arguments are captured by value because the script runs later, when the dialog opens,
    // long after typePsk has returned.
    return [key, expectedAuthen, expectedEncry](QDialog& dialog) {
        auto* authen = dialog.findChild<QComboBox*>("AuthenType");
        auto* encry = dialog.findChild<QComboBox*>("EncryType");
        // The indexes are rows of the combo boxes: authentication row 2 is the pre-shared key, and
        // with it encryption row 0 is TKIP and row 1 AES.
        QCOMPARE(authen->currentIndex(), expectedAuthen);
        QCOMPARE(encry->currentIndex(), expectedEncry);
        QVERIFY(textOf(dialog, "WPAPreSharedKey").isEmpty());
        typeInto(dialog, "WPAPreSharedKey", key);
        click(dialog, "WEPSettingOK");
    };
}

// Kinds of network demo.json does not have: an open access point that hides
// its name, and an ad hoc cell with WEP.
emu::Environment quietEnvironment() {
    // Both networks use BSSIDs of their own, so the tests can find the nameless one by its
    // address. The WEP key at index 0 is the one a test must type as key 1 to associate.
    return emu::parseEnvironment(R"({ "networks": [
        { "ssid": "QuietOpen", "hidden": true, "bssid": "02-00-5E-20-00-01", "channel": 6, "signal": -50,
          "security": "open" },
        { "ssid": "WepAdhoc", "mode": "adhoc", "bssid": "02-00-5E-20-00-02", "channel": 11, "signal": -55,
          "security": "wep", "wepAuth": "open", "wepKeys": [ { "index": 0, "hex": "0A1B2C3D4E" } ] }
    ] })",
                                 "join-test");
}

// The page on screen at `size`, so that mouse events reach the table where a
// person's would.
bool showOnScreen(SurveyPane& pane, QSize size) {
    pane.mainWindow.resize(size);
    pane.view().resize(size);
    pane.mainWindow.show();
    return QTest::qWaitForWindowExposed(&pane.mainWindow);
}

QString nameOf(const emu::JournalEntry& entry) {
    const auto ssid = decoded<NDIS_802_11_SSID>(entry);
    // The name is not terminated, so its length field decides where it ends. The limit of 32 keeps
    // a wrong length from reading past the field.
    return QString::fromLatin1(reinterpret_cast<const char*>(ssid.Ssid),
                               static_cast<int>(std::min<ULONG>(ssid.SsidLength, 32)));
}

}  // namespace

// Each test builds its own SurveyPane, brings it up, selects a row, scripts the expected dialogs
// and only then calls OnConnect, because the scripts are consumed while it runs. After bringUp the
// journal is empty, so what it holds afterwards comes from the join alone.
class JoinNetworkTest final : public QObject {
    Q_OBJECT
private slots:
    void openInfrastructureIsJoinedByBssidWithoutDialog();
    void openAdHocIsJoinedBySsidWithoutFrequency();
    void wepKeysOneAndThreeWithKeyThreeTransmitting();
    void sharedKeyWepNetworkAssociates();
    void wpaPskTkipSendsElevenRequestsAndShowsTheLink();
    void wpaPskAesPresetsAesAndAssociates();
    void sixtyFourHexDigitsAreUsedAsTheKey();
    void hiddenNetworkAsksTheNameFirstAndJoinsBySsid();
    void wpaNoneInAnAdHocCell();
    void wpaNoneInAutomaticModeIsJoinedByBssid();
    void wpaWith8021XDoesNothing();
    void wrongPassphraseLeavesTheLinkDisconnected();
    void doubleClickDoesWhatConnectDoes();
    void doubleClickBelowTheRowsSaysNothingIsSelected();
    void openNetworksAreJoinedByTheirOwnAccessPoint_data();
    void openNetworksAreJoinedByTheirOwnAccessPoint();
    void keysNeverReachTheLog();
    void linkPageKeepsTheCountersOfTheLinkStatusRecord();
    void hiddenOpenNetworkAsksOnlyForTheName();
    void wepNetworkConfirmedWithOpenSystemAndNone();
    void wepNetworkSwitchedToWpaPskInTheDialog();
    void adHocWepCellIsJoinedBySsidWithItsKey();
};

void JoinNetworkTest::openInfrastructureIsJoinedByBssidWithoutDialog() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("CafeOpen"));
    pane.survey.OnConnect();

    // An open network with a visible name needs nothing from the user, so no dialog may have
    // opened.
    QVERIFY(pane.responder.sheetTitles.empty());
    QCOMPARE(pane.oids(), kInfrastructureOpen);
    const auto& j = pane.journal();
    for (const auto& entry : j) {
        QVERIFY(entry.isSet);
    }
    QCOMPARE(word(j[1]), ULONG{Ndis802_11Infrastructure});
    QCOMPARE(word(j[2]), ULONG{Qw802_11PreambleAuto});
    QCOMPARE(word(j[3]), 2347u);
    QCOMPARE(word(j[4]), 0u);
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11WEPDisabled});
    QCOMPARE(word(j[7]), 100u);
    QCOMPARE(word(j[8]), ULONG{Ndis802_11PowerModeCAM});
    // The address of CafeOpen itself, showing that the selected row was the one joined.
    QCOMPARE(j[9].input, bssid({0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}));
    QVERIFY(pane.card.associated());
    QCOMPARE(pane.linkText("LinkState"), QStringLiteral("Connected"));
    QCOMPARE(pane.linkText("NetworkName"), QStringLiteral("CafeOpen"));
    // The join must leave nothing behind: no waiting task and no pending redraw.
    QVERIFY(TaskQueue::isEmpty());
    QCOMPARE(G_bRescan, NO);
}

void JoinNetworkTest::openAdHocIsJoinedBySsidWithoutFrequency() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("PlayroomAdhoc"));
    pane.survey.OnConnect();

    QCOMPARE(pane.oids(), adHoc({}));
    const auto& j = pane.journal();
    QCOMPARE(word(j[1]), ULONG{Ndis802_11IBSS});
    // Both requests carry the same number, so only isSet shows that the configuration is read
    // first and written second.
    QVERIFY(!j[8].isSet);
    QVERIFY(j[9].isSet);
    // The whole 32-byte configuration record, read and sent back.
    QCOMPARE(j[8].inputLength, std::size_t{32});
    QCOMPARE(j[8].capacity, 32u);
    QCOMPARE(j[9].inputLength, std::size_t{32});
    // The connect path passes no frequency for a cell, so the configuration is written back with 0
    // here.
    QCOMPARE(decoded<NDIS_802_11_CONFIGURATION>(j[9]).DSConfig, 0u);
    // The configuration query's byte count does not become the next sets' count.
    expectSetsWithCountZero(j);
    const auto ssid = decoded<NDIS_802_11_SSID>(j[10]);
    // Four bytes of length and the full 32-byte name field, although the name has only 13
    // characters.
    QCOMPARE(j[10].input.size(), std::size_t{36});
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(ssid.Ssid), static_cast<int>(ssid.SsidLength)),
             QByteArray("PlayroomAdhoc"));
}

void JoinNetworkTest::wepKeysOneAndThreeWithKeyThreeTransmitting() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("HomeWEP64"));
    pane.responder.expectSheet([](QDialog& dialog) {
        QCOMPARE(dialog.findChild<QComboBox*>("AuthenType")->currentIndex(), 0);
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentText(), QStringLiteral("WEP"));
        typeInto(dialog, "WEPKey1Text", "1A2B3C4D5E");
        // Entry 1 switches this key to text input, so the five characters typed next are used as
        // five bytes. Key 1 stays on hexadecimal, where ten digits give five bytes.
        choose(dialog, "WEPKey3Combo", 1);
        typeInto(dialog, "WEPKey3Text", "abcde");
        check(dialog, "WEPKey3Radio");
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();

    QCOMPARE(pane.responder.sheetTitles, std::vector<QString>{"WEPSettingWindow"});
    // Keys 1 and 3 are added and the empty slots 2 and 4 removed, in slot order.
    QCOMPARE(pane.oids(), withKey(kInfrastructureOpen, {OID_802_11_ADD_KEY, OID_802_11_REMOVE_KEY, OID_802_11_ADD_KEY,
                                                        OID_802_11_REMOVE_KEY}));
    const auto& j = pane.journal();
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11WEPEnabled});
    const auto key1 = decoded<NDIS_802_11_KEY>(j[8]);
    // Index 0 without the top bit: key 1 is stored but does not transmit, because the radio button
    // chose key 3.
    QCOMPARE(key1.KeyIndex, 0u);
    QCOMPARE(key1.Length, 44u);
    QCOMPARE(j[8].input[28], std::byte{0x1A});
    QCOMPARE(decoded<NDIS_802_11_REMOVE_KEY>(j[9]).KeyIndex, 1u);
    const auto key3 = decoded<NDIS_802_11_KEY>(j[10]);
    // Key 3 has index 2 on the wire, and the top bit marks it as the transmit key.
    QCOMPARE(key3.KeyIndex, 0x80000002u);
    QCOMPARE(j[10].input[28], std::byte{'a'});
    QCOMPARE(decoded<NDIS_802_11_REMOVE_KEY>(j[11]).KeyIndex, 3u);
    QCOMPARE(j[11].input.size(), std::size_t{16});
}

void JoinNetworkTest::sharedKeyWepNetworkAssociates() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("OfficeWEP128"));
    pane.responder.expectSheet([](QDialog& dialog) {
        choose(dialog, "AuthenType", 1);
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentText(), QStringLiteral("WEP"));
        // Twenty-six hexadecimal digits make 13 bytes of material, hence the 52-byte block checked
        // below, against 44 for five bytes.
        typeInto(dialog, "WEPKey2Text", "0102030405060708090a0b0c0d");
        check(dialog, "WEPKey2Radio");
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();
    QVERIFY(pane.responder.alerts.empty());
    // Only slot 2 is filled, so the add stands second among three removals and the key block is
    // entry 9 of the journal.
    QCOMPARE(pane.oids(), withKey(kInfrastructureOpen, {OID_802_11_REMOVE_KEY, OID_802_11_ADD_KEY,
                                                        OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY}));
    const auto& j = pane.journal();
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeShared});
    QCOMPARE(decoded<NDIS_802_11_KEY>(j[9]).KeyIndex, 0x80000001u);
    QCOMPARE(decoded<NDIS_802_11_KEY>(j[9]).Length, 52u);
    QVERIFY(pane.card.associated());
    QCOMPARE(pane.linkText("NetworkName"), QStringLiteral("OfficeWEP128"));
}

void JoinNetworkTest::wpaPskTkipSendsElevenRequestsAndShowsTheLink() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("LabWPA-TKIP"));
    pane.responder.expectSheet(typePsk("tkip passphrase", 2, 0));
    pane.survey.OnConnect();

    QCOMPARE(pane.oids(), withKey(kInfrastructureOpen, {OID_PRIV_ADD_WPA_KEY}));
    const auto& j = pane.journal();
    QCOMPARE(j.size(), std::size_t{11});
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeWPAPSK});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11Encryption2Enabled});
    QCOMPARE(word(j[7]), 100u);
    QCOMPARE(j[8].input.size(), std::size_t{71});
    const auto header = decoded<NDIS_802_11_KEY>(j[8]);
    QCOMPARE(header.Length, 71u);
    QCOMPARE(header.KeyIndex, 0x80000000u);
    QCOMPARE(header.KeyLength, 32u);
    // The typed passphrase must have been turned into the 32-byte key before it reached the card.
    QCOMPARE(hexOf(keyMaterial(j[8])), hexOf(expectedPsk("tkip passphrase", "LabWPA-TKIP")));
    QCOMPARE(j[10].input, bssid({0x02, 0x00, 0x5E, 0x10, 0x00, 0x04}));
    expectSetsWithCountZero(j);

    QVERIFY(pane.card.associated());
    QCOMPARE(pane.linkText("LinkState"), QStringLiteral("Connected"));
    QCOMPARE(pane.linkText("NetworkName"), QStringLiteral("LabWPA-TKIP"));
    QVERIFY(pane.linkText("Channel").startsWith(QStringLiteral("3 ")));
    const int row = pane.apList().currentIndex().row();
    auto* signal = pane.linkView->findChild<QProgressBar*>("SignalStrength");
    QVERIFY(signal != nullptr);
    // Checked first so that the comparison with the table cannot pass on two zeros.
    QVERIFY(signal->value() > 0);
    QCOMPARE(signal->value(), pane.cell(row, "Signal").toInt());
}

void JoinNetworkTest::wpaPskAesPresetsAesAndAssociates() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("LabWPA-AES"));
    // The dialog must come up with AES already chosen, from what the scan list says about this
    // network. The script does not touch that choice.
    pane.responder.expectSheet(typePsk("aes passphrase", 2, 1));
    pane.survey.OnConnect();
    const auto& j = pane.journal();
    QCOMPARE(j.size(), std::size_t{11});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11Encryption3Enabled});
    QVERIFY(pane.card.associated());
    QCOMPARE(pane.linkText("LinkState"), QStringLiteral("Connected"));
}

void JoinNetworkTest::sixtyFourHexDigitsAreUsedAsTheKey() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("LabWPA-AES"));
    const auto key = expectedPsk("aes passphrase", "LabWPA-AES");
    // The derived key is typed in as 64 upper-case digits. It must reach the card as those same
    // bytes; had it gone through the derivation like a passphrase, the key would differ and the
    // card would not associate.
    pane.responder.expectSheet(typePsk(hexOf(key).toUpper(), 2, 1));
    pane.survey.OnConnect();
    QCOMPARE(pane.journal().size(), std::size_t{11});
    QCOMPARE(hexOf(keyMaterial(pane.journal()[8])), hexOf(key));
    QVERIFY(pane.card.associated());
}

void JoinNetworkTest::hiddenNetworkAsksTheNameFirstAndJoinsBySsid() {
    SurveyPane pane;
    pane.bringUp();
    // The row has to be found by address, since its name column is empty.
    const int row = pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07"));
    QVERIFY(row >= 0);
    QCOMPARE(pane.cell(row, "SSID"), QString());
    pane.apList().selectRow(row);
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "HiddenSSIDText", "HiddenLab");
        click(dialog, "HiddenSSIDOK");
    });
    // Scripts are used in the order they were queued: the name dialog comes first, because the key
    // needs the name.
    pane.responder.expectSheet(typePsk("hidden secret", 2, 0));
    pane.survey.OnConnect();

    QCOMPARE(pane.responder.sheetTitles, (std::vector<QString>{"HiddenSSIDWindow", "WEPSettingWindow"}));
    std::vector<ULONG> expected = withKey(kInfrastructureOpen, {OID_PRIV_ADD_WPA_KEY});
    // With a hidden network the typed name is the target, in place of the address.
    expected.back() = OID_802_11_SSID;
    QCOMPARE(pane.oids(), expected);
    const auto& j = pane.journal();
    const auto ssid = decoded<NDIS_802_11_SSID>(j[10]);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(ssid.Ssid), static_cast<int>(ssid.SsidLength)),
             QByteArray("HiddenLab"));
    // The key is derived from the name typed in the first dialog, not from the empty name in the
    // scan list.
    QCOMPARE(hexOf(keyMaterial(j[8])), hexOf(expectedPsk("hidden secret", "HiddenLab")));
    QVERIFY(pane.card.associated());
    QCOMPARE(QString::fromStdString(pane.card.associatedSsid()), QStringLiteral("HiddenLab"));
}

void JoinNetworkTest::wpaNoneInAnAdHocCell() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("SecureAdhoc"));
    // The dialog shows the same authentication row as for an access point. The mode becomes
    // WPA-None on the wire because the network is an ad hoc cell.
    pane.responder.expectSheet(typePsk("adhoc passphrase", 2, 0));
    pane.survey.OnConnect();
    QCOMPARE(pane.oids(), adHoc({OID_PRIV_ADD_WPA_KEY}));
    const auto& j = pane.journal();
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeWPANone});
    QCOMPARE(hexOf(keyMaterial(j[8])), hexOf(expectedPsk("adhoc passphrase", "SecureAdhoc")));
}

void JoinNetworkTest::wpaNoneInAutomaticModeIsJoinedByBssid() {
    SurveyPane pane;
    pane.bringUp();
    // A cell in automatic mode, as a driver may report one: rewrite one entry's mode.
    auto list = G_pBssidList.bytes();
    // Works on a copy, since renew() below hands out the list's buffer for new contents.
    std::vector<std::byte> copy(list.begin(), list.end());
    BssidListCursor cursor(copy);
    // The cursor yields entries but not their place in the copy, so the offset is tracked
    // alongside, starting after the list header.
    std::size_t offset = BssidListCursor::kHeaderBytes;
    while (auto entry = cursor.next()) {
        if (SsidBytes(entry->fixed.Ssid) == "LabWPA-TKIP") {
            const ULONG automatic = Ndis802_11AutoUnknown;
            std::memcpy(copy.data() + offset + offsetof(NDIS_WLAN_BSSID_EX, InfrastructureMode), &automatic, 4);
        }
        // Moves on only after the entry was patched. Entries differ in length, so the step is the
        // entry's own size.
        offset += entry->bytes.size();
    }
    auto target = G_pBssidList.renew();
    std::copy(copy.begin(), copy.end(), target.begin());
    // The table still shows the list as fetched, so it is rebuilt from the changed one before a
    // row is selected.
    pane.survey.RefreshAPList(nullptr);

    QVERIFY(pane.select("LabWPA-TKIP"));
    pane.responder.expectSheet(typePsk("tkip passphrase", 2, 0));
    pane.survey.OnConnect();
    // Automatic mode mixes the two paths: WPA-None as for a cell, but the power mode and the BSSID
    // target as for an access point.
    QCOMPARE(pane.oids(), withKey(kInfrastructureOpen, {OID_PRIV_ADD_WPA_KEY}));
    QCOMPARE(word(pane.journal()[1]), ULONG{Ndis802_11AutoUnknown});
    QCOMPARE(word(pane.journal()[5]), ULONG{Ndis802_11AuthModeWPANone});
    QCOMPARE(pane.journal()[10].input, bssid({0x02, 0x00, 0x5E, 0x10, 0x00, 0x04}));
}

void JoinNetworkTest::wpaWith8021XDoesNothing() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("CorpWPA"));
    QCOMPARE(pane.cell(pane.apList().currentIndex().row(), "Authentication"), QStringLiteral("WPA"));
    pane.survey.OnConnect();
    // This kind of network is listed but connecting to it has no effect: no dialog, no alert and
    // no request.
    QVERIFY(pane.responder.sheetTitles.empty());
    QVERIFY(pane.responder.alerts.empty());
    QVERIFY(pane.journal().empty());
}

void JoinNetworkTest::wrongPassphraseLeavesTheLinkDisconnected() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("LabWPA-TKIP"));
    pane.responder.expectSheet(typePsk("not the passphrase", 2, 0));
    pane.survey.OnConnect();
    // All eleven requests go out as usual. The wrong key only shows in the card not associating.
    QCOMPARE(pane.journal().size(), std::size_t{11});
    QVERIFY(!pane.card.associated());
    QCOMPARE(pane.linkText("LinkState"), QStringLiteral("Disconnected"));
}

void JoinNetworkTest::doubleClickDoesWhatConnectDoes() {
    SurveyPane pane;
    // The window has to be exposed before any row geometry is taken, otherwise the clicks would
    // have no real place to land.
    QVERIFY(showOnScreen(pane, QSize(800, 500)));
    pane.bringUp();
    QVERIFY(pane.select("CafeOpen"));
    QTableView& table = pane.apList();
    const QRect cell = table.visualRect(table.currentIndex());
    // A row scrolled out of view would have its centre outside the viewport, and the clicks would
    // miss it.
    QVERIFY2(table.viewport()->rect().contains(cell.center()), "the row is on screen");
    // A double click as the window system delivers it: press and release, then the double click.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(pane.oids(), kInfrastructureOpen);
    QCOMPARE(pane.journal()[9].input, bssid({0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}));
}

void JoinNetworkTest::doubleClickBelowTheRowsSaysNothingIsSelected() {
    SurveyPane pane;
    // Taller than in the previous test, to leave empty space under the last row.
    QVERIFY(showOnScreen(pane, QSize(800, 900)));
    pane.bringUp();
    QVERIFY(pane.select("CafeOpen"));
    QTableView& table = pane.apList();
    const QRect last = table.visualRect(table.model()->index(pane.rowCount() - 1, 0));
    // One row height under the last row, at the same horizontal position, so the point is inside
    // the viewport but on no row.
    const QPoint below(last.center().x(), last.bottom() + last.height());
    QVERIFY2(table.viewport()->rect().contains(below), "there is room below the last row");
    QVERIFY(!table.indexAt(below).isValid());

    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, below);
    // CafeOpen was selected before, yet the click on empty space must not join it: one alert and
    // no request.
    QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
    QCOMPARE(pane.responder.alerts[0].message, std::string("No seleted item"));
    QCOMPARE(pane.responder.alerts[0].informative, std::string("Please select an item to connect to."));
    QCOMPARE(pane.survey.currentSelectedItem(), 0);
    QVERIFY(pane.journal().empty());
    QVERIFY(pane.responder.sheetTitles.empty());
}

void JoinNetworkTest::linkPageKeepsTheCountersOfTheLinkStatusRecord() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("CafeOpen"));
    pane.survey.OnConnect();
    QVERIFY(pane.card.associated());
    // While the link is up each look at the counters shows more traffic, so the
    // page's reading lies strictly between a look before and one after it.
    auto look = [&pane] {
        QW_802_11_LINK_STATUS status{};
        ULONG count = 0;
        pane.adapter.QueryRecord(OID_PRIV_LINK_STATUS, status, &count);
        return status;
    };
    const QW_802_11_LINK_STATUS before = look();
    pane.link.awakeFromNib();  // the page loading now reads the counters
    const QW_802_11_LINK_STATUS after = look();
    // Strict on both sides: a page that had kept its earlier reading, or read nothing, would fall
    // outside the two looks.
    QVERIFY(before.TxByteCount < pane.link.txCount() && pane.link.txCount() < after.TxByteCount);
    QVERIFY(before.RxByteCount < pane.link.rxCount() && pane.link.rxCount() < after.RxByteCount);
    QVERIFY(after.TxByteCount != after.RxByteCount);  // so the two cannot be swapped unseen
}

void JoinNetworkTest::hiddenOpenNetworkAsksOnlyForTheName() {
    SurveyPane pane(quietEnvironment());
    pane.bringUp();
    const int row = pane.rowOf("BSSID", QStringLiteral("02-00-5E-20-00-01"));
    QVERIFY(row >= 0);
    pane.apList().selectRow(row);
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "HiddenSSIDText", "QuietOpen");
        click(dialog, "HiddenSSIDOK");
    });
    pane.survey.OnConnect();

    // Open security is known from the scan list, so the name is the only thing left to ask for.
    QCOMPARE(pane.responder.sheetTitles, std::vector<QString>{"HiddenSSIDWindow"});  // no security dialog
    std::vector<ULONG> expected = kInfrastructureOpen;
    expected.back() = OID_802_11_SSID;  // joined by the typed name
    QCOMPARE(pane.oids(), expected);
    const auto& j = pane.journal();
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11WEPDisabled});
    QCOMPARE(nameOf(j[9]), QStringLiteral("QuietOpen"));
    QVERIFY(pane.card.associated());
    QCOMPARE(QString::fromStdString(pane.card.associatedSsid()), QStringLiteral("QuietOpen"));
}

void JoinNetworkTest::wepNetworkConfirmedWithOpenSystemAndNone() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("HomeWEP64"));
    pane.responder.expectSheet([](QDialog& dialog) {
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentText(), QStringLiteral("WEP"));
        // Row 0 under open system turns encryption off, which overrides the WEP taken from the
        // scan list.
        choose(dialog, "EncryType", 0);
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentText(), QStringLiteral("NONE"));
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();

    QVERIFY(pane.responder.alerts.empty());
    QCOMPARE(pane.oids(), kInfrastructureOpen);  // open system without encryption: no key request
    const auto& j = pane.journal();
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11WEPDisabled});
    // The selected network remains the target although its security settings were changed in the
    // dialog.
    QCOMPARE(j[9].input, bssid({0x02, 0x00, 0x5E, 0x10, 0x00, 0x02}));
}

void JoinNetworkTest::wepNetworkSwitchedToWpaPskInTheDialog() {
    SurveyPane pane;
    pane.bringUp();
    QVERIFY(pane.select("HomeWEP64"));
    pane.responder.expectSheet([](QDialog& dialog) {
        choose(dialog, "AuthenType", 2);
        // Changing the authentication also refills the encryption choices, with TKIP chosen first
        // in place of WEP.
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentText(), QStringLiteral("TKIP"));
        typeInto(dialog, "WPAPreSharedKey", "switched passphrase");
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();

    QCOMPARE(pane.oids(), withKey(kInfrastructureOpen, {OID_PRIV_ADD_WPA_KEY}));
    const auto& j = pane.journal();
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeWPAPSK});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11Encryption2Enabled});
    // The name used for the derivation is still that of the selected network.
    QCOMPARE(hexOf(keyMaterial(j[8])), hexOf(expectedPsk("switched passphrase", "HomeWEP64")));
    QCOMPARE(j[10].input, bssid({0x02, 0x00, 0x5E, 0x10, 0x00, 0x02}));
    QVERIFY(!pane.card.associated());  // the network wants WEP
}

void JoinNetworkTest::adHocWepCellIsJoinedBySsidWithItsKey() {
    SurveyPane pane(quietEnvironment());
    pane.bringUp();
    QVERIFY(pane.select("WepAdhoc"));
    pane.responder.expectSheet([](QDialog& dialog) {
        QCOMPARE(dialog.findChild<QComboBox*>("AuthenType")->currentIndex(), 0);
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentText(), QStringLiteral("WEP"));
        typeInto(dialog, "WEPKey1Text", "0A1B2C3D4E");
        click(dialog, "WEPSettingOK");
    });
    pane.survey.OnConnect();

    // Fifteen requests: eight settings, four key slots, the configuration query and set, and the
    // name. That puts the configuration set at 13 and the name at 14.
    QCOMPARE(pane.oids(),
             adHoc({OID_802_11_ADD_KEY, OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY, OID_802_11_REMOVE_KEY}));
    const auto& j = pane.journal();
    QCOMPARE(word(j[1]), ULONG{Ndis802_11IBSS});
    QCOMPARE(word(j[5]), ULONG{Ndis802_11AuthModeOpen});
    QCOMPARE(word(j[6]), ULONG{Ndis802_11WEPEnabled});
    const auto key1 = decoded<NDIS_802_11_KEY>(j[8]);
    // The script never touched a transmit button, so key 1 carries the transmit bit by default.
    QCOMPARE(key1.KeyIndex, 0x80000000u);
    QCOMPARE(key1.KeyLength, 5u);
    QCOMPARE(j[8].input[28], std::byte{0x0A});
    QCOMPARE(decoded<NDIS_802_11_CONFIGURATION>(j[13]).DSConfig, 0u);
    QCOMPARE(nameOf(j[14]), QStringLiteral("WepAdhoc"));
    expectSetsWithCountZero(j);
    // The typed digits equal the key given for this cell in the environment, so the card accepts
    // the join.
    QVERIFY(pane.card.associated());
    QCOMPARE(QString::fromStdString(pane.card.associatedSsid()), QStringLiteral("WepAdhoc"));
}

// The open networks of demo.json that the kinds above leave out: a name of the
// full 32 bytes, two access points sharing one name, a 5 GHz channel.
void JoinNetworkTest::openNetworksAreJoinedByTheirOwnAccessPoint_data() {
    QTest::addColumn<QString>("bssidText");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("channelKnown"); // a channel outside the table shows its frequency alone
    // Twenty-six letters and six digits fill the name field completely, leaving no room for a
    // terminator.
    QTest::newRow("thirty-two byte name") << "02-00-5E-10-00-0B"
                                          << "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" << true;
    // This row and the next share a name, so only the address can tell which access point was
    // joined.
    QTest::newRow("first of two Campus") << "02-00-5E-10-00-0C"
                                         << "Campus" << true;
    QTest::newRow("second of two Campus") << "02-00-5E-10-00-0D"
                                          << "Campus" << true;
    // Channel 165 lies at 5000 + 5 * 165 = 5825 MHz, which the link page shows as 5.825 GHz
    // without a channel number.
    QTest::newRow("channel 165") << "02-00-5E-10-00-0E"
                                 << "Ch165Net" << false;
}

void JoinNetworkTest::openNetworksAreJoinedByTheirOwnAccessPoint() {
    QFETCH(QString, bssidText);
    QFETCH(QString, name);
    QFETCH(bool, channelKnown);
    SurveyPane pane;
    pane.bringUp();
    // Searching by address, not by name, since a name search could not tell the two Campus rows
    // apart.
    const int row = pane.rowOf("BSSID", bssidText);
    QVERIFY(row >= 0);
    QCOMPARE(pane.cell(row, "SSID"), name);
    pane.apList().selectRow(row);
    pane.survey.OnConnect();

    QVERIFY(pane.responder.sheetTitles.empty());
    QCOMPARE(pane.oids(), kInfrastructureOpen);
    const auto& target = pane.journal().back().input;
    QCOMPARE(target.size(), std::size_t{6});
    // The last octet is enough: it is what sets the four test addresses apart, for example 0C and
    // 0D for the two Campus access points.
    QCOMPARE(
        QStringLiteral("%1").arg(std::to_integer<unsigned>(target[5]), 2, 16, QLatin1Char('0')).toUpper(),
        bssidText.right(2));
    QVERIFY(pane.card.associated());
    QCOMPARE(QString::fromStdString(pane.card.associatedSsid()), name);
    QCOMPARE(pane.linkText("NetworkName"), name);
    if (!channelKnown) {
        QCOMPARE(pane.linkText("Channel"), QStringLiteral("5.825 GHz"));
    }
}

// Whatever the debug switch says, neither typed key text nor the key bytes made
// from it appear in any line written while joining.
void JoinNetworkTest::keysNeverReachTheLog() {
    std::vector<std::string> lines;
    // Installed before the pane exists, so lines from bringing it up are captured along with those
    // of the joins.
    qwlog::setSinkForTests([&lines](std::string_view line) { lines.emplace_back(line); });
    {
        // The pane lives in an inner scope and is destroyed while the sink is still in place, so
        // lines written while it closes are checked too.
        SurveyPane pane;
        pane.bringUp();
        QVERIFY(pane.select("LabWPA-TKIP"));
        pane.responder.expectSheet(typePsk("tkip passphrase", 2, 0));
        pane.survey.OnConnect();
        QVERIFY(pane.card.associated());

        // A second join on the same pane covers WEP, whose key travels in a different request than
        // the WPA key.
        QVERIFY(pane.select("HomeWEP64"));
        pane.responder.expectSheet([](QDialog& dialog) {
            typeInto(dialog, "WEPKey1Text", "1A2B3C4D5E");
            click(dialog, "WEPSettingOK");
        });
        pane.survey.OnConnect();
        QVERIFY(pane.card.associated());
    }
    qwlog::setSinkForTests({});
    // With no captured lines the search below would find nothing and prove nothing.
    QVERIFY(!lines.empty());

    // Its first 16 digits, the first eight bytes of the key, are searched for, so a line that
    // prints only the start of the key is caught as well.
    const QString pmk = hexOf(expectedPsk("tkip passphrase", "LabWPA-TKIP"));
    // Key bytes however a line might print them: as hex digits, in either case,
    // with or without separators.
    const QStringList secrets = {QStringLiteral("tkip passphrase"), pmk.left(16),
                                 QStringLiteral("1a2b3c4d5e"), QStringLiteral("1a 2b 3c 4d 5e"),
                                 QStringLiteral("1a-2b-3c-4d-5e")};
    for (const std::string& line : lines) {
        // Lines are lowered to match the secrets, which are all written in lower case; the WEP
        // digits were typed in upper case.
        const QString text = QString::fromStdString(line).toLower();
        for (const QString& secret : secrets) {
            QVERIFY2(!text.contains(secret), line.c_str());
        }
    }
}

// Supplies main() with a GUI application object, which the widgets need, and runs the slots. The
// moc include after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(JoinNetworkTest)
#include "JoinNetworkTest.moc"
