// The command line's joins against the emulated card, each compared with the
// pane's: the survey page and its dialogs answered as a person would, then the
// command line with the same choice on a fresh card; the card must have
// received the same requests with the same bytes.
#include <QLabel>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "CliRunner.h"
#include "PaneFixture.h"
#include "SurveyPane.h"
#include "TempHome.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/profiles/ProfileController.h"
#include "records/Oids.h"

using namespace clitest;
namespace fs = std::filesystem;

namespace {

// The order is kept, so comparing two of these lists also compares the order in which the card
// received the requests.
QStringList listOf(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& line : lines) {
        out << QString::fromStdString(line);
    }
    return out;
}

// The way back for the test tables: their columns hold Qt string lists, while the runner takes
// standard strings.
std::vector<std::string> wordsOf(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& word : list) {
        out.push_back(word.toStdString());
    }
    return out;
}

// The stream is a temporary, so the text is written and the file closed before the mode changes;
// with read permission alone it could no longer be opened for writing. Setting the mode replaces
// all the bits, so the user's umask has no influence on the result.
fs::path privateFile(const fs::path& folder, const std::string& text, fs::perms mode) {
    const fs::path path = folder / "key.txt";
    std::ofstream(path) << text;
    fs::permissions(path, mode);
    return path;
}

}  // namespace

// The two tests that go with a table of joins or refusals run once for each row, each time with a
// new home and card, so no row sees a link or a stored file left by the one before.
class CliJoinTest final : public QObject {
    Q_OBJECT

private slots:
    void joinsSendWhatThePaneSends_data();
    void joinsSendWhatThePaneSends();
    void keyFromAPrivateFileJoins();
    void keyFileOthersCanReadIsRefused_data();
    void keyFileOthersCanReadIsRefused();
    void wrongKeyFailsAfterThePanesDeadline();
    void dialogRefusalsComeAsText_data();
    void dialogRefusalsComeAsText();
    void newAdHocCellIsTheActivationOfSuchAProfile();
    void joinByTheCommandLineShowsOnThePanesLinkPage();
};

// A row describes one join twice: the columns up to the key say what a person would pick in the
// pane, and the words say the same to the command line. An empty key means that no key dialog is
// expected.
void CliJoinTest::joinsSendWhatThePaneSends_data() {
    QTest::addColumn<QString>("column");  // how the pane's row is picked
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("hiddenName");
    QTest::addColumn<int>("auth");        // the dialog's authentication, -1 as preset
    QTest::addColumn<int>("keyField");    // 1 to 4 for a WEP key, 0 for the pre-shared key
    QTest::addColumn<int>("keyType");     // -1 as preset
    QTest::addColumn<int>("transmit");    // 0 as preset
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("open") << "SSID" << "CafeOpen" << "" << -1 << 0 << -1 << 0 << "" << QStringList{"connect", "CafeOpen"};
    QTest::newRow("WEP-64, open system") << "SSID" << "HomeWEP64" << "" << -1 << 1 << -1 << 0 << "1A2B3C4D5E"
                                         << QStringList{"connect", "HomeWEP64"};
    // The pane is told both to fill in key 2 and to send with it, while the command only gets the
    // key number. The row therefore holds the rule that the transmit key follows the key number
    // unless it is given.
    QTest::newRow("WEP-128, shared key 2") << "SSID" << "OfficeWEP128" << "" << 1 << 2 << -1 << 2
                                           << "0102030405060708090a0b0c0d"
                                           << QStringList{"connect", "OfficeWEP128", "--auth", "shared",
                                                          "--key-number", "2"};
    // Here the transmit key is named outright, and the key number is written with an equals sign,
    // so both ways of giving a value to an option are covered.
    QTest::newRow("WEP, ASCII key 3 sent with key 3")
        << "SSID" << "HomeWEP64" << "" << -1 << 3 << 1 << 3 << "abcde"
        << QStringList{"connect", "HomeWEP64", "--key-number=3", "--key-type", "ascii", "--transmit-key", "3"};
    QTest::newRow("WPA-PSK TKIP") << "SSID" << "LabWPA-TKIP" << "" << -1 << 0 << -1 << 0 << "tkip passphrase"
                                  << QStringList{"connect", "LabWPA-TKIP"};
    // The address may be typed with colons and in lower case, although the pane shows it with
    // dashes and capitals. The row further down without any separators must work as well.
    QTest::newRow("WPA-PSK AES, by BSSID") << "SSID" << "LabWPA-AES" << "" << -1 << 0 << -1 << 0 << "aes passphrase"
                                           << QStringList{"connect", "02:00:5e:10:00:05"};
    // A hidden network shows no name to pick it by, so the pane's row is found by its address and
    // the name is typed into a first dialog before the key.
    QTest::newRow("hidden WPA-PSK") << "BSSID" << "02-00-5E-10-00-07" << "HiddenLab" << -1 << 0 << -1 << 0
                                    << "hidden secret" << QStringList{"connect", "--hidden", "HiddenLab"};
    QTest::newRow("open ad hoc") << "SSID" << "PlayroomAdhoc" << "" << -1 << 0 << -1 << 0 << ""
                                 << QStringList{"connect", "PlayroomAdhoc"};
    QTest::newRow("WPA-None ad hoc") << "SSID" << "SecureAdhoc" << "" << -1 << 0 << -1 << 0 << "adhoc passphrase"
                                     << QStringList{"connect", "SecureAdhoc"};
    // 26 letters and 6 digits make 32 bytes, the longest name that 802.11 allows, so a terminating
    // zero that needed room would show here.
    QTest::newRow("32-byte name") << "SSID" << "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" << "" << -1 << 0 << -1 << 0 << ""
                                  << QStringList{"connect", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"};
    QTest::newRow("the weaker of two access points, by BSSID")
        << "BSSID" << "02-00-5E-10-00-0C" << "" << -1 << 0 << -1 << 0 << "" << QStringList{"connect", "02005E10000C"};
    // Given only a name that two access points share, the command has to choose the stronger one,
    // the same row that is picked by address in the pane.
    QTest::newRow("the stronger of two access points, by name")
        << "BSSID" << "02-00-5E-10-00-0D" << "" << -1 << 0 << -1 << 0 << "" << QStringList{"connect", "Campus"};
}

// The pane's join is played first and its requests kept, then the command runs on a card of its
// own. The pane also sets the expected outcome, so a row whose join does not succeed there must
// fail in the command too.
void CliJoinTest::joinsSendWhatThePaneSends() {
    QFETCH(QString, column);
    QFETCH(QString, network);
    QFETCH(QString, hiddenName);
    QFETCH(int, auth);
    QFETCH(int, keyField);
    QFETCH(int, keyType);
    QFETCH(int, transmit);
    QFETCH(QString, key);
    QFETCH(QStringList, words);

    QStringList paneRequests;
    bool paneJoined = false;
    {
        surveytest::SurveyPane pane;
        pane.bringUp();
        const int row = pane.rowOf(column.toLatin1().constData(), network);
        // A missing row gives a negative number; stopping here names the network, where selecting
        // it would only lead to a confusing failure later.
        QVERIFY2(row >= 0, qPrintable(network));
        pane.apList().selectRow(row);
        if (!hiddenName.isEmpty()) {
            // The answers are queued in the order in which the dialogs open: the hidden name
            // first, the key second. Both have to be in place before OnConnect, which runs the
            // dialogs to their end.
            pane.responder.expectSheet([hiddenName](QDialog& d) {
                surveytest::typeInto(d, "HiddenSSIDText", hiddenName);
                surveytest::click(d, "HiddenSSIDOK");
            });
        }
        if (!key.isEmpty()) {
            pane.responder.expectSheet([=](QDialog& d) {
                // A negative number leaves the dialog's own preset alone, so these rows also cover
                // what the dialog fills in from the scan.
                if (auth >= 0) {
                    surveytest::choose(d, "AuthenType", auth);
                }
                if (keyField == 0) {
                    surveytest::typeInto(d, "WPAPreSharedKey", key);
                } else {
                    const QByteArray n = QByteArray::number(keyField);
                    if (keyType >= 0) {
                        surveytest::choose(d, "WEPKey" + n + "Combo", keyType);
                    }
                    surveytest::typeInto(d, "WEPKey" + n + "Text", key);
                }
                if (transmit > 0) {
                    surveytest::check(d, "WEPKey" + QByteArray::number(transmit) + "Radio");
                }
                surveytest::click(d, "WEPSettingOK");
            });
        }
        pane.survey.OnConnect();
        QCOMPARE(pane.responder.sheetsLeftOpen, 0);
        QVERIFY(pane.responder.alerts.empty());
        paneRequests = listOf(joinRequests(pane.journal()));
        // The pane's join is all the pane sent.
        QCOMPARE(paneRequests.size(), static_cast<qsizetype>(pane.journal().size()));
        paneJoined = pane.card.associated();
    }

    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    // A line is supplied even for open networks, where it is empty.
    const CliResult result = cli.run(wordsOf(words), key.toStdString() + "\n");
    QCOMPARE(listOf(joinRequests(card.card.journal())), paneRequests);
    // Two empty lists would also be equal, so the comparison above proves something only when the
    // pane did send requests.
    QVERIFY(!paneRequests.isEmpty());
    // Joined exactly when the pane's join joined, and said so.
    QCOMPARE(card.card.associated(), paneJoined);
    QCOMPARE(result.code, paneJoined ? 0 : 1);
    if (paneJoined) {
        // The command must name the network and not repeat what was typed: after a join by address
        // the expected name comes from the card. For a hidden network it is the name that was
        // entered.
        QCOMPARE(result.out, "Connected to " + (hiddenName.isEmpty() ? card.card.associatedSsid() : hiddenName.toStdString()) + "\n");
        QVERIFY2(result.err.empty(), result.err.c_str());
    }
    // Nothing of the key is ever written out.
    if (!key.isEmpty()) {
        QVERIFY(result.out.find(key.toStdString()) == std::string::npos);
        QVERIFY(result.err.find(key.toStdString()) == std::string::npos);
    }
}

void CliJoinTest::keyFromAPrivateFileJoins() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    // The file can be read by its owner and by nobody else. Its second line shows that only the
    // first one is taken as the key.
    const fs::path file = privateFile(home.folder(), "tkip passphrase\nthe rest is not read\n", fs::perms::owner_read);
    const CliResult fromFile = cli.run({"connect", "LabWPA-TKIP", "--key-file", file.string()});
    QCOMPARE(fromFile.code, 0);
    QCOMPARE(fromFile.out, std::string("Connected to LabWPA-TKIP\n"));
    const auto fileJoin = joinRequests(card.card.journal());

    // Emptied so that the second join is compared with the first on its own.
    card.card.clearJournal();
    // A line ended in the Windows way must give the same key. A carriage return left at the end
    // would change the passphrase, and with it the requests.
    const CliResult fromInput = cli.run({"connect", "LabWPA-TKIP"}, "tkip passphrase\r\n");
    QCOMPARE(fromInput.code, 0);
    QCOMPARE(listOf(joinRequests(card.card.journal())), listOf(fileJoin));
}

void CliJoinTest::keyFileOthersCanReadIsRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("said");
    // Each mode is 0600 with a single bit added, 040, 04 or 020, so every row shows that its one
    // bit is enough to refuse the file.
    QTest::newRow("group may read") << 0640 << "can be read or changed by others (mode 0640)";
    QTest::newRow("anyone may read") << 0604 << "can be read or changed by others (mode 0604)";
    QTest::newRow("group may write") << 0620 << "can be read or changed by others (mode 0620)";
}

void CliJoinTest::keyFileOthersCanReadIsRefused() {
    QFETCH(int, mode);
    QFETCH(QString, said);
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    const fs::path file = privateFile(home.folder(), "tkip passphrase\n", static_cast<fs::perms>(mode));
    // The passphrase in the file is the right one for this network, so the mode alone can be the
    // reason for the refusal.
    const CliResult result = cli.run({"connect", "LabWPA-TKIP", "--key-file", file.string()});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.find(said.toStdString()) != std::string::npos, result.err.c_str());
    QCOMPARE(std::count(result.err.begin(), result.err.end(), '\n'), 1L);
    QVERIFY(!anySet(card.card.journal(), OID_802_11_DISASSOCIATE));

    // A link to a private file is no private file either.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // The file was just given mode 0600, which leaves the link as the only thing that can be
    // refused.
    fs::create_symlink(file, home.folder() / "link.txt");
    const CliResult linked = cli.run({"connect", "LabWPA-TKIP", "--key-file", (home.folder() / "link.txt").string()});
    QCOMPARE(linked.code, 1);
    QVERIFY(!anySet(card.card.journal(), OID_802_11_DISASSOCIATE));
}

void CliJoinTest::wrongKeyFailsAfterThePanesDeadline() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    // With 18 characters this passes as a passphrase, so it is not turned away early like a short
    // one but has to fail at the network.
    const CliResult result = cli.run({"connect", "LabWPA-TKIP"}, "not the passphrase\n");
    QCOMPARE(result.code, 1);
    QVERIFY(result.out.empty());
    QCOMPARE(result.err, std::string("tevaro7100-cli: Could not join LabWPA-TKIP: the network did not accept the key\n"));
    QVERIFY(!card.card.associated());
    // The link was looked at every two seconds until the pane's ten seconds were up.
    QCOMPARE(cli.waits, std::vector<std::chrono::milliseconds>(5, std::chrono::milliseconds(2000)));
    // The key did reach the card, which tells this failure apart from a refusal made before the
    // join.
    QVERIFY(anySet(card.card.journal(), OID_PRIV_ADD_WPA_KEY));
}

// Each row must be refused before the card is asked to join. The first ones use the wording of the
// pane's dialogs, the later ones cover networks for which no key could help.
void CliJoinTest::dialogRefusalsComeAsText_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("said");
    QTest::newRow("short passphrase")
        << QStringList{"connect", "LabWPA-TKIP"} << "short"
        << "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters.";
    QTest::newRow("WEP key of the wrong length")
        << QStringList{"connect", "HomeWEP64"} << "1A2B3C"
        << "Invalid WEP key 1 length. WEP should be 10 or 26 hexadecimal digits.";
    // Six characters are neither 5 nor 13. The same count of hexadecimal digits fails in the row
    // above, but with the other message, so the key type has to reach the length check.
    QTest::newRow("ASCII WEP key of the wrong length")
        << QStringList{"connect", "HomeWEP64", "--key-type", "ascii"} << "abcdef"
        << "Invalid WEP key 1 length. WEP should be 5 or 13 ASCII characters.";
    // The key on standard input goes to number 1, as no other is given. Number 2 is then chosen
    // for sending but has no text, so the message is about key 2.
    QTest::newRow("transmit key left empty")
        << QStringList{"connect", "HomeWEP64", "--transmit-key", "2"} << "1A2B3C4D5E"
        << "Invalid WEP key 2 length. WEP should be 10 or 26 hexadecimal digits.";
    // 26 letters and 7 digits make 33 bytes, one more than allowed.
    QTest::newRow("hidden name over 32 bytes")
        << QStringList{"connect", "--hidden", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"} << "hidden secret"
        << "Invalid SSID length. SSID should be 32 characters or fewer.";
    // The key is a null string here, unlike the empty ones below. The test turns null into no
    // input at all and an empty string into an empty line.
    QTest::newRow("no key at all") << QStringList{"connect", "LabWPA-AES"} << QString()
                                   << "no key on standard input";
    QTest::newRow("802.1X") << QStringList{"connect", "CorpWPA"} << ""
                            << "CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do";
    QTest::newRow("WPA2 only") << QStringList{"connect", "ModernRSN"} << ""
                               << "ModernRSN offers WPA2 only, and this card cannot join WPA2-only networks";
    QTest::newRow("not in the scan") << QStringList{"connect", "Nowhere"} << "" << "Nowhere is not in the last scan";
}

void CliJoinTest::dialogRefusalsComeAsText() {
    QFETCH(QStringList, words);
    QFETCH(QString, key);
    QFETCH(QString, said);
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    const CliResult result = cli.run(wordsOf(words), key.isNull() ? std::string() : key.toStdString() + "\n");
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.starts_with("tevaro7100-cli: " + said.toStdString()), result.err.c_str());
    QCOMPARE(std::count(result.err.begin(), result.err.end(), '\n'), 1L);
    QVERIFY(!anySet(card.card.journal(), OID_802_11_DISASSOCIATE));
}

void CliJoinTest::newAdHocCellIsTheActivationOfSuchAProfile() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    const CliResult result = cli.run({"connect", "NewCell", "--adhoc", "--channel", "6"});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.out, std::string("Connected to NewCell\n"));
    const auto& journal = card.card.journal();
    const auto requests = joinRequests(journal);
    // An empty list has no last entry, so this has to be checked before the next line reads it.
    QVERIFY(!requests.empty());
    // Joined by name, on channel 6's frequency, open.
    QVERIFY(requests.back().starts_with("OID_802_11_SSID set"));
    const auto configuration = std::ranges::find_if(journal, [](const emu::JournalEntry& e) {
        return e.isSet && e.oid() == OID_802_11_CONFIGURATION;
    });
    QVERIFY(configuration != journal.end());
    ULONG frequency = 0;
    // The frequency follows three other 4-byte fields, which puts it at offset 12. It is copied
    // out because the request is a plain run of bytes that need not be aligned for a ULONG.
    std::memcpy(&frequency, configuration->input.data() + 12, sizeof frequency);
    // The value is in kHz: 2412000 for channel 1 and 5000 more for each of the five steps up to
    // channel 6.
    QCOMPARE(frequency, ULONG{2437000});

    // Wrong use: a channel outside the list, --adhoc without a channel.
    QCOMPARE(cli.run({"connect", "NewCell", "--adhoc", "--channel", "15"}).code, 2);
    QCOMPARE(cli.run({"connect", "NewCell", "--adhoc"}).code, 2);
    // A channel is also wrong without --adhoc, as the two options only make sense together.
    QCOMPARE(cli.run({"connect", "NewCell", "--channel", "3"}).code, 2);
}

// Unlike the other tests, the command and the pane work on one card here, the one that the fixture
// sets up. The pane has to notice a join that it did not make itself.
void CliJoinTest::joinByTheCommandLineShowsOnThePanesLinkPage() {
    testsupport::TempHome home;
    panetest::PaneFixture fixture(demoEnvironment());
    fixture.pane().awakeContents();
    RecordingSleeper sleeper;
    CliRunner cli;
    const CliResult result = cli.run({"connect", "LabWPA-AES"}, "aes passphrase\n");
    QCOMPARE(result.code, 0);
    // The page's timer is called by hand, so the test need not wait for it to run out before the
    // new link is shown.
    fixture.linkPage().OnTimer();
    QCOMPARE(fixture.linkText("NetworkName"), QStringLiteral("LabWPA-AES"));
    QCOMPARE(fixture.linkText("BSSID"), QStringLiteral("02-00-5E-10-00-05"));
    QCOMPARE(fixture.pane().statusText(), QStringLiteral("Connected to LabWPA-AES"));

    // A profile stored by the command line is in the pane's list at its next load.
    const CliResult added = cli.run({"profiles", "add", "--from-scan", "CafeOpen", "--name", "Cafe"});
    QCOMPARE(added.code, 0);
    auto* page = fixture.pane().contents().find<ProfileController>("ProfilePage");
    QVERIFY(page != nullptr);
    page->RefreshProfileList();
    auto* profiles = fixture.pane().findChild<QTableView*>("profileList");
    QVERIFY(profiles != nullptr);
    // The home is new, so the profile that the command just stored is the only one the pane can
    // find.
    QCOMPARE(profiles->model()->rowCount(), 1);
    // Storing a profile in between must not have touched the link, so status still names the
    // joined network.
    const CliResult status = cli.run({"status"});
    QVERIFY2(status.out.find("LabWPA-AES") != std::string::npos, status.out.c_str());
}

QTEST_MAIN(CliJoinTest)
#include "CliJoinTest.moc"
