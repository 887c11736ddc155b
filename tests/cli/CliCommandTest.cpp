// The command line's other commands end to end: profiles on the same stores as
// the pane (files compared with the pane's own), JSON answers read by a JSON
// parser, the advanced settings and the radio, wrong use and help.
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRunner.h"
#include "PaneFixture.h"
#include "SurveyPane.h"
#include "TempHome.h"
#include "pages/advanced/AdvancedSettings.h"
#include "pages/advanced/AdvancedSettingsFile.h"
#include "pages/profiles/ProfileRecord.h"
#include "pages/profiles/ProfileStore.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/prefs/Paths.h"
#include "platform/prefs/UserDefaults.h"
#include "records/Oids.h"
#include "state/SharedState.h"

using namespace clitest;
using nlohmann::json;
namespace fs = std::filesystem;
namespace k = profilekeys;

namespace {

// The file is read as raw bytes, so two property lists can be compared exactly. A path that cannot
// be opened gives an empty string and no error, which is why a caller that compares two files must
// first check that one of them has any text.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mask keeps the nine read, write and execute bits. A missing file reports unknown
// permissions, which the mask turns into 0777, so a comparison with 0600 also fails when the file
// was never written.
unsigned modeOf(const fs::path& path) { return static_cast<unsigned>(fs::status(path).permissions()) & 0777U; }

// Text that does not parse is logged here together with the parser's message, because the caller
// only gets a null value back and could no longer show what the command really printed.
json parsed(const CliResult& result) {
    try {
        return json::parse(result.out);
    } catch (const json::exception& e) {
        qWarning("not JSON (%s): %s", e.what(), result.out.c_str());
        return json();
    }
}

// QCOMPARE on two string lists names the first index that differs and prints both entries, so a
// mismatch between long request lists can be read straight from the test log.
QStringList listOf(const std::vector<std::string>& lines) {
    QStringList out;
    for (const auto& line : lines) {
        out << QString::fromStdString(line);
    }
    return out;
}

}  // namespace

// Qt Test runs the private slots one by one in the order declared, and a slot ending in _data
// fills the table for the slot of the same name without the ending. The class has no members: each
// test builds the home, card and runner it needs on its own stack, so they are gone again when the
// test returns.
class CliCommandTest final : public QObject {
    Q_OBJECT

private slots:
    void addFromScanWritesWhatThePaneWrites();
    void profilesListActivateAndDelete();
    void failedSaveIsOneLineAndExitOne();
    void aProfileThatCannotBeAppliedSendsAndRecordsNothing();
    void anAdHocWpaNetworkIsStoredWithItsPreSharedKey();
    void everyReadingCommandAnswersInJson();
    void scanListsStrongestFirstWithTheSurveysTexts();
    void advancedSetSendsThePagesRequestsAndSaves();
    void radioSwitchesAndEmptiesTheList();
    void withoutACardTheReasonIsGiven();
    void wrongUseExitsTwoWithOneLine_data();
    void wrongUseExitsTwoWithOneLine();
    void helpForTheProgramAndEachCommand();
};

// The same network and key are stored twice, first through the pane's survey page and its dialog,
// then by the command in a second, empty home. Both files must come out byte for byte the same, so
// a change in how either side fills in a profile shows up here.
void CliCommandTest::addFromScanWritesWhatThePaneWrites() {
    // Declared outside the block because the pane's home lives only inside it; the text has to be
    // copied out before the second home is made.
    std::string paneFile;
    {
        testsupport::TempHome home;
        panetest::PaneFixture fixture(demoEnvironment());
        fixture.pane().awakeContents();
        auto* survey = fixture.pane().contents().find<SiteSurveyController>("SiteSurveyPage");
        auto* apList = fixture.pane().findChild<QTableView*>("ApList");
        // The row is looked up by its text in the first column, so the test does not depend on the
        // order in which the survey lists the networks.
        for (int row = 0; row < apList->model()->rowCount(); ++row) {
            if (apList->model()->index(row, 0).data().toString() == "HomeWEP64") {
                apList->selectRow(row);
            }
        }
        // The answer to the dialog has to be registered before OnAddToProfile is called, since the
        // sheet is opened and closed within that call. The count checked afterwards shows that no
        // sheet was left waiting for an answer.
        fixture.responder().expectSheet([](QDialog& d) {
            surveytest::typeInto(d, "WEPKey1Text", "1A2B3C4D5E");
            surveytest::click(d, "ProfileEditorOK");
        });
        survey->OnAddToProfile();
        QCOMPARE(fixture.responder().sheetsLeftOpen, 0);
        paneFile = fileText(home.preferences("Profile.plist"));
    }
    QVERIFY(!paneFile.empty());

    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    // The second argument is what the command reads from standard input. The key comes that way,
    // ended by a newline, and is not one of the words.
    const CliResult added = cli.run({"profiles", "add", "--from-scan", "HomeWEP64"}, "1A2B3C4D5E\n");
    QCOMPARE(added.code, 0);
    QCOMPARE(added.out, std::string("Added profile PROF1 for HomeWEP64\n"));
    QCOMPARE(fileText(home.preferences("Profile.plist")), paneFile);
    // Both files are checked because the profile list is written twice, to its own file and as a
    // copy in the user defaults. Either one left readable by others would give the stored settings
    // away.
    QCOMPARE(modeOf(home.preferences("Profile.plist")), 0600U);
    QCOMPARE(modeOf(home.preferences("com.tevaro.Tevaro7100.plist")), 0600U);
    // Adding sends nothing to the card.
    QVERIFY(!anySet(card.card.journal(), OID_802_11_DISASSOCIATE));
    // A second one of the same name is refused; without a name it is the next PROFn.
    QCOMPARE(cli.run({"profiles", "add", "--from-scan", "CafeOpen", "--name", "PROF1"}).code, 1);
    QCOMPARE(cli.run({"profiles", "add", "--from-scan", "CafeOpen"}).out, std::string("Added profile PROF2 for CafeOpen\n"));
    // Two profiles, PROF1 and PROF2, also prove that the refused add in between stored nothing.
    QCOMPARE(profilestore::LoadProfileList().size(), std::size_t{2});
}

// Three stages work on one home: the command line adds, lists and activates, the pane then
// activates the same stored profile, and a fresh command line deletes it. Each stage has its own
// card, and the first two are closed off in blocks so that one card is gone before the next is set
// up.
void CliCommandTest::profilesListActivateAndDelete() {
    testsupport::TempHome home;
    std::vector<std::string> cliActivation;
    {
        CliCard card;
        CliRunner cli;
        // Lab has to be added first. The JSON checks read it at index 0, and the pane stage later
        // selects row 0 to activate the same profile.
        QCOMPARE(cli.run({"profiles", "add", "--from-scan", "LabWPA-TKIP", "--name", "Lab"}, "tkip passphrase\n").code, 0);
        QCOMPARE(cli.run({"profiles", "add", "--from-scan", "CafeOpen"}).code, 0);
        // Taken before activation, so that the later comparison can show the stored list was not
        // rewritten.
        const std::string profileFile = fileText(home.preferences("Profile.plist"));

        CliResult listed = cli.run({"profiles", "list"});
        QCOMPARE(listed.code, 0);
        // Each column is as wide as its longest entry plus two spaces: PROF1 has 5 characters, so
        // the name column takes 7, and LabWPA-TKIP has 11, so the SSID column takes 13. A row that
        // is not active ends right after its encryption, without trailing spaces.
        QCOMPARE(listed.out, std::string("Name   SSID         Network Type    Authentication  Encryption  Active\n"
                                         "Lab    LabWPA-TKIP  Infrastructure  WPA-PSK         TKIP\n"
                                         "PROF1  CafeOpen     Infrastructure  Open System     NONE\n"));

        // The adds above ran against the same card, so the journal is emptied to leave only what
        // activation sends.
        card.card.clearJournal();
        const CliResult activated = cli.run({"profiles", "activate", "Lab"});
        QCOMPARE(activated.code, 0);
        QCOMPARE(activated.out, std::string("Connected to LabWPA-TKIP\n"));
        // Kept as text beyond this block, because the card and its journal end with it and the
        // pane's requests are compared later.
        cliActivation = joinRequests(card.card.journal());
        // Activating writes the active profile only.
        QCOMPARE(fileText(home.preferences("Profile.plist")), profileFile);
        QCOMPARE(modeOf(home.preferences("ActiveProfileSetting.plist")), 0600U);
        // The active list holds the one activated profile and not a copy of all of them; PROF1
        // must not appear in it.
        const ProfileList active = profilestore::LoadActiveProfileList();
        QCOMPARE(active.size(), std::size_t{1});
        QCOMPARE(TextOf(active.front(), k::ActiveProfileFlag), std::string("YES"));
        QCOMPARE(TextOf(active.front(), k::ProfileName), std::string("Lab"));

        const json list = parsed(cli.run({"profiles", "list", "--json"}));
        QCOMPARE(list["profiles"].size(), std::size_t{2});
        QCOMPARE(list["profiles"][0]["name"].get<std::string>(), std::string("Lab"));
        QCOMPARE(list["profiles"][0]["active"].get<bool>(), true);
        QCOMPARE(list["profiles"][1]["active"].get<bool>(), false);
        // The encryption heading has 10 characters and is the widest entry in its column, so the
        // column takes 12 and TKIP is followed by 8 spaces before the yes.
        QVERIFY(cli.run({"profiles", "list"}).out.find("TKIP        yes\n") != std::string::npos);
    }

    // The pane's activation of the same stored profile sends the same requests.
    fs::remove(home.preferences("ActiveProfileSetting.plist"));
    {
        panetest::PaneFixture fixture(demoEnvironment());
        fixture.pane().awakeContents();
        // Bringing the pane up may send requests of its own. They are dropped here so that the
        // comparison covers the activation alone.
        fixture.card().clearJournal();
        auto* table = fixture.pane().findChild<QTableView*>("profileList");
        table->selectRow(0);
        // Return in the profile table activates the selected row, which is Lab as the first one
        // added.
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(listOf(joinRequests(fixture.card().journal())), listOf(cliActivation));
    }

    CliCard card;
    CliRunner cli;
    const CliResult deleted = cli.run({"profiles", "delete", "Lab"});
    QCOMPARE(deleted.code, 0);
    const ProfileList left = profilestore::LoadProfileList();
    QCOMPARE(left.size(), std::size_t{1});
    QCOMPARE(TextOf(left.front(), k::ProfileName), std::string("PROF1"));
    QCOMPARE(modeOf(home.preferences("Profile.plist")), 0600U);
    // The raw text is searched as well as the parsed list, so a remnant of the deleted profile
    // anywhere in the file would be found.
    QVERIFY(fileText(home.preferences("Profile.plist")).find("LabWPA-TKIP") == std::string::npos);
    const CliResult gone = cli.run({"profiles", "show", "Lab"});
    QCOMPARE(gone.code, 1);
    QVERIFY(gone.err.starts_with("tevaro7100-cli: there is no profile named 'Lab'"));
    // A name that is not stored gives 1 and not 2: the words themselves are well formed, and only
    // the lookup fails.
    QCOMPARE(cli.run({"profiles", "delete", "Lab"}).code, 1);
    QCOMPARE(cli.run({"profiles", "activate", "Lab"}).code, 1);
}

void CliCommandTest::failedSaveIsOneLineAndExitOne() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    // A plain file stands where the settings folder would have to be, so the folder cannot be
    // created, whatever rights the user running the test has. The temporary stream is closed at
    // the end of this statement, so the file is in place before the command runs.
    std::ofstream(home.folder() / "Library") << "not a folder";
    const CliResult added = cli.run({"profiles", "add", "--from-scan", "CafeOpen"});
    QCOMPARE(added.code, 1);
    // Nothing may be printed on standard output here, since a line saying the profile was added
    // would be untrue.
    QVERIFY(added.out.empty());
    QVERIFY2(added.err.starts_with("tevaro7100-cli: The profile settings could not be saved. Writing "),
             added.err.c_str());
    QCOMPARE(std::count(added.err.begin(), added.err.end(), '\n'), 1L);
    // The copy in the user defaults still holds it, as in the pane: activating
    // joins, and says that the active profile could not be recorded.
    const CliResult activated = cli.run({"profiles", "activate", "PROF1"});
    // Output and exit code report different things: the join went through, so the success line is
    // printed and the card is associated, while the record that could not be written turns the
    // exit code into 1.
    QCOMPARE(activated.code, 1);
    QVERIFY2(activated.err.find("ActiveProfileSetting.plist") != std::string::npos, activated.err.c_str());
    QCOMPARE(activated.out, std::string("Connected to CafeOpen\n"));
    QVERIFY(card.card.associated());
}

// As on the page: the reason in the page's words, nothing sent to the card, and
// the last good active profile left as it was.
void CliCommandTest::aProfileThatCannotBeAppliedSendsAndRecordsNothing() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    QCOMPARE(cli.run({"profiles", "add", "--from-scan", "LabWPA-TKIP", "--name", "Lab"}, "tkip passphrase\n").code, 0);
    ProfileList stored = profilestore::LoadProfileList();
    QCOMPARE(stored.size(), std::size_t{1});
    // A WPA pre-shared key is a passphrase of 8 to 63 characters or 64 hexadecimal digits, so 70
    // letters fit neither form. The value is put straight into the store, which leaves the check
    // to activation.
    stored.front().set(k::WpaPsk, prefs::Value(std::string(70, 'a')));
    // An empty answer means that the list was saved.
    QVERIFY(profilestore::SaveProfileList(stored).empty());
    card.card.clearJournal();

    const CliResult activated = cli.run({"profiles", "activate", "Lab"});
    QCOMPARE(activated.code, 1);
    QCOMPARE(activated.err,
             std::string("tevaro7100-cli: Profile \"Lab\" was not applied: its pre-shared key is not valid\n"));
    // The tests take a disassociate request as the sign that a join was begun, so its absence
    // shows that the key was checked before the card was touched.
    QVERIFY(!anySet(card.card.journal(), OID_802_11_DISASSOCIATE));
    // No profile had been activated in this home, so any file here would come from the refused
    // activation.
    QVERIFY(!fs::exists(home.preferences("ActiveProfileSetting.plist")));
}

// An ad hoc cell with WPA-None is kept as WPA with a pre-shared key, which
// activation turns into WPA-None again; never as an open cell of that name.
void CliCommandTest::anAdHocWpaNetworkIsStoredWithItsPreSharedKey() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    QCOMPARE(cli.run({"profiles", "add", "--from-scan", "SecureAdhoc", "--name", "Adhoc"}, "adhoc passphrase\n").code, 0);
    const ProfileList stored = profilestore::LoadProfileList();
    QCOMPARE(stored.size(), std::size_t{1});
    QCOMPARE(TextOf(stored.front(), k::AuthenticationType), std::string("2"));
    QCOMPARE(TextOf(stored.front(), k::NetworkType), std::string("0"));
    // The passphrase is stored as it was typed, without the newline that ended it on standard
    // input.
    QCOMPARE(TextOf(stored.front(), k::WpaPsk), std::string("adhoc passphrase"));
    const CliResult activated = cli.run({"profiles", "activate", "Adhoc"});
    QCOMPARE(activated.code, 0);
    QCOMPARE(activated.out, std::string("Connected to SecureAdhoc\n"));
}

// The card is joined and one profile stored first, so that each reading command has something to
// report. The profile is only stored and never activated; the link that status reports comes from
// the connect command.
void CliCommandTest::everyReadingCommandAnswersInJson() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    QCOMPARE(cli.run({"connect", "HomeWEP64"}, "1A2B3C4D5E\n").code, 0);
    QCOMPARE(cli.run({"profiles", "add", "--from-scan", "LabWPA-AES", "--name", "Lab"}, "aes passphrase\n").code, 0);

    const json status = parsed(cli.run({"status", "--json"}));
    QCOMPARE(status["state"].get<std::string>(), std::string("connected"));
    QCOMPARE(status["networkName"].get<std::string>(), std::string("HomeWEP64"));
    QCOMPARE(status["networkType"].get<std::string>(), std::string("Access Point"));
    QCOMPARE(status["bssid"].get<std::string>(), std::string("02-00-5E-10-00-02"));
    // The channel is text that carries the number and the frequency: channel 6 lies at 2412 + 5 x
    // 5 = 2437 MHz.
    QCOMPARE(status["channel"].get<std::string>(), std::string("6 (2.437 GHz)"));
    QCOMPARE(status["linkState"].get<std::string>(), std::string("Connected"));
    // Only the type is checked, as the strength itself is not something this test fixes. The text
    // form below stops before the number for the same reason.
    QVERIFY(status["signal"].is_number_integer());
    QCOMPARE(status["radio"].get<bool>(), true);
    // For people: the link page's labels, the values lined up.
    const std::string link = cli.run({"status"}).out;
    // The values start at column 18, set by the longest label: "Signal Strength:" has 16
    // characters and two spaces follow it.
    QVERIFY2(link.starts_with("Network Name:     HomeWEP64\nNetwork Type:     Access Point\n"
                               "BSSID:            02-00-5E-10-00-02\nChannel:          6 (2.437 GHz)\n"
                               "Link State:       Connected\nSignal Strength:  "),
             link.c_str());

    const json scan = parsed(cli.run({"scan", "--json"}));
    QCOMPARE(scan["networks"].size(), std::size_t{17});
    for (const auto& network : scan["networks"]) {
        for (const char* field : {"ssid", "bssid", "channel", "authentication", "encryption", "networkType"}) {
            QVERIFY2(network[field].is_string(), field);
        }
        QVERIFY(network["signal"].is_number_integer());
    }

    const json list = parsed(cli.run({"profiles", "list", "--json"}));
    QCOMPARE(list["profiles"][0]["ssid"].get<std::string>(), std::string("LabWPA-AES"));
    QCOMPARE(list["profiles"][0]["encryption"].get<std::string>(), std::string("AES"));

    // The raw result is kept beside the parsed one, because the search for the passphrase has to
    // cover all the output and not only the fields that are read here.
    const CliResult shownResult = cli.run({"profiles", "show", "Lab", "--json"});
    const json shown = parsed(shownResult);
    QCOMPARE(shown["authentication"].get<std::string>(), std::string("WPA-PSK"));
    QCOMPARE(shown["preSharedKeySet"].get<bool>(), true);
    // There is one flag for each of the four WEP keys, and all are false because the profile uses
    // a pre-shared key.
    QVERIFY(shown["wepKeysSet"] == json::array({false, false, false, false}));
    // The profile gives the address without separators, while status prints the same kind of
    // address with dashes.
    QCOMPARE(shown["bssid"].get<std::string>(), std::string("02005E100005"));
    // Shown never means the key itself, in either form.
    QVERIFY(shownResult.out.find("aes passphrase") == std::string::npos);
    QVERIFY(cli.run({"profiles", "show", "Lab"}).out.find("aes passphrase") == std::string::npos);

    const json advanced = parsed(cli.run({"advanced", "show", "--json"}));
    // Nothing has been saved in this home, so these are the defaults. The mode is given twice, as
    // the short word that the set command takes and as the text for people.
    QCOMPARE(advanced["mode"].get<std::string>(), std::string("bg"));
    QCOMPARE(advanced["wirelessMode"].get<std::string>(), std::string("802.11b/g mixed"));
    QCOMPARE(advanced["txRate"].get<std::string>(), std::string("Auto"));
    QCOMPARE(advanced["bgProtection"].get<std::string>(), std::string("Auto"));
    QCOMPARE(advanced["txBurst"].get<bool>(), false);
    QCOMPARE(advanced["adhocOfdm"].get<bool>(), false);
}

// Each network becomes one string with its seven texts in a fixed order, each followed by a bar.
// Both loops have to join the fields in the same order, or every row would differ.
void CliCommandTest::scanListsStrongestFirstWithTheSurveysTexts() {
    // The survey's own rows of the same card, as the pane shows them.
    std::vector<std::string> surveyRows;
    {
        surveytest::SurveyPane pane;
        pane.bringUp();
        for (int row = 0; row < pane.rowCount(); ++row) {
            QString line;
            for (const char* column : {"SSID", "BSSID", "Signal", "Channel", "Authentication", "Encryption", "NetworkType"}) {
                line += pane.cell(row, column) + "|";
            }
            surveyRows.push_back(line.toStdString());
        }
    }
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    const json scan = parsed(cli.run({"scan", "--rescan", "--json"}));
    QCOMPARE(card.sleeper.waits.size(), std::size_t{1});  // the scan was waited for as the pane waits
    std::vector<std::string> cliRows;
    // The start value lets a first signal of up to 101 pass. After that a row may equal the one
    // before but not exceed it: 80, 80, 60 is accepted and 60, 80 is not.
    int previous = 101;
    for (const auto& n : scan["networks"]) {
        const int signal = n["signal"].get<int>();
        QVERIFY(signal <= previous);
        previous = signal;
        cliRows.push_back(n["ssid"].get<std::string>() + "|" + n["bssid"].get<std::string>() + "|" +
                          std::to_string(signal) + "|" + n["channel"].get<std::string>() + "|" +
                          n["authentication"].get<std::string>() + "|" + n["encryption"].get<std::string>() + "|" +
                          n["networkType"].get<std::string>() + "|");
    }
    // Both scans of the seeded card: the same networks, each with the same texts.
    std::ranges::sort(surveyRows);
    std::ranges::sort(cliRows);
    // Sorted this way the lists are compared only by content. The order by strength has already
    // been checked on the command's own rows, before the sorting.
    QCOMPARE(listOf(cliRows), listOf(surveyRows));

    const CliResult human = cli.run({"scan"});
    QVERIFY(human.out.starts_with("SSID  "));
    QVERIFY(human.out.find("\x1b") == std::string::npos);  // no styling off a terminal
}

void CliCommandTest::advancedSetSendsThePagesRequestsAndSaves() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    const CliResult set = cli.run({"advanced", "set", "--mode", "b", "--rate", "11", "--tx-burst", "on"});
    QCOMPARE(set.code, 0);
    QVERIFY2(set.out.find("802.11b only") != std::string::npos, set.out.c_str());
    const auto& journal = card.card.journal();
    // The journal also holds queries, so only an entry that sets the value counts. The first one
    // found is taken.
    const auto rates = std::ranges::find_if(journal, [](const emu::JournalEntry& e) {
        return e.isSet && e.oid() == OID_802_11_DESIRED_RATES;
    });
    QVERIFY(rates != journal.end());
    // The rate is an index into the list that the mode offers. For 802.11b that is auto, 1, 2,
    // 5.5, 11, so counting from 0 the rate 11 is number 4. The same 4 must be in the saved record
    // below.
    const DesiredRatesRecord expected = DesiredRates(kModeB, 4);
    QVERIFY(std::memcmp(rates->input.data(), expected.data(), expected.size()) == 0);
    QVERIFY(anySet(journal, OID_PRIV_PHY_MODE));

    AdvancedSettingsFile file(prefs::ExpandTilde(kAdvancedSettingsFile));
    file.Load();
    QVERIFY(file.HasRecord());
    // The rate, the mode and the burst switch come from the command. The other two fields were not
    // named and must keep their defaults, automatic protection and no OFDM in ad hoc cells.
    QCOMPARE(file.ReadRecord(), (AdvancedSettings{4, kModeB, 0, YES, NO}));
    QCOMPARE(modeOf(file.path()), 0600U);

    // A rate the mode does not have is wrong use; nothing is sent or saved.
    card.card.clearJournal();
    const std::string before = fileText(file.path());
    // No mode is given, so the rate is judged against the saved one, 802.11b, which has no 54.
    // This step therefore needs the successful command before it.
    const CliResult wrong = cli.run({"advanced", "set", "--rate", "54"});
    QCOMPARE(wrong.code, 2);
    QVERIFY2(wrong.err.find("--rate for 802.11b only is auto, 1, 2, 5.5 or 11") != std::string::npos, wrong.err.c_str());
    // The whole journal must be empty, so the words have to be refused before the card is even
    // queried.
    QVERIFY(card.card.journal().empty());
    QCOMPARE(fileText(file.path()), before);
}

void CliCommandTest::radioSwitchesAndEmptiesTheList() {
    testsupport::TempHome home;
    CliCard card;
    CliRunner cli;
    QCOMPARE(cli.run({"radio", "off"}).out, std::string("Radio off\n"));
    const auto& journal = card.card.journal();
    const auto radio = std::ranges::find_if(journal, [](const emu::JournalEntry& e) {
        return e.isSet && e.oid() == OID_PRIV_RADIO;
    });
    QVERIFY(radio != journal.end());
    // The first byte of the request carries the switch, 0 for off. Reading it with a checked index
    // makes an empty request fail cleanly, and the cast lets a mismatch print as a number.
    QCOMPARE(static_cast<int>(radio->input.at(0)), 0);
    QCOMPARE(parsed(cli.run({"scan", "--json"}))["networks"].size(), std::size_t{0});
    QCOMPARE(parsed(cli.run({"status", "--json"}))["linkState"].get<std::string>(), std::string("Radio OFF"));
    // CafeOpen is open and needs no key, so the radio is the only thing that stands in the way of
    // this join.
    QCOMPARE(cli.run({"connect", "CafeOpen"}).code, 1);
    QCOMPARE(cli.run({"radio", "on"}).code, 0);
    // The networks are back without a rescan being asked for, the same 17 that the JSON test
    // counts.
    QCOMPARE(parsed(cli.run({"scan", "--json"}))["networks"].size(), std::size_t{17});
}

// No card is created, and the shared state is reset first so that nothing from an earlier test can
// stand in for one. Scan cannot do its work without a card and fails, but for status the missing
// card is itself the answer, so it exits with 0.
void CliCommandTest::withoutACardTheReasonIsGiven() {
    testsupport::TempHome home;
    ResetSharedStateForTests();
    CliRunner cli;
    const CliResult scan = cli.run({"scan"});
    QCOMPARE(scan.code, 1);
    QVERIFY2(scan.err.starts_with("tevaro7100-cli: No wireless card"), scan.err.c_str());
    const CliResult status = cli.run({"status", "--json"});
    QCOMPARE(status.code, 0);
    QCOMPARE(parsed(status)["driver"].get<std::string>(), std::string("No Wireless Driver Attached"));
    // Leaves no state from this run behind for the tests that follow.
    ResetSharedStateForTests();
}

// The second column holds the message without its surroundings; the test itself adds the program's
// name in front and the start of the hint behind it.
void CliCommandTest::wrongUseExitsTwoWithOneLine_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("said");
    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"join"} << "unknown command 'join'";
    QTest::newRow("unknown option") << QStringList{"scan", "--fast"} << "unknown option --fast";
    QTest::newRow("no network") << QStringList{"connect"} << "it takes NETWORK, not 0 arguments";
    QTest::newRow("two networks") << QStringList{"connect", "a", "b"} << "it takes NETWORK, not 2 arguments";
    // There is no option that takes the key itself, since the words of a running command can be
    // seen in the process list. The expected message repeats the option but not the word after it.
    QTest::newRow("a key on the command line") << QStringList{"connect", "x", "--key", "secret"} << "unknown option --key";
    QTest::newRow("value missing") << QStringList{"connect", "x", "--key-file"} << "--key-file needs a value";
    QTest::newRow("bad authentication") << QStringList{"connect", "HomeWEP64", "--auth", "wpa2"}
                                        << "--auth is open, shared or wpa-psk, not 'wpa2'";
    QTest::newRow("json on a command that reads nothing") << QStringList{"connect", "x", "--json"}
                                                           << "unknown option --json";
    QTest::newRow("profiles alone") << QStringList{"profiles"} << "profiles takes list, show, delete, activate or add";
    QTest::newRow("radio maybe") << QStringList{"radio", "maybe"} << "say 'on' or 'off', not 'maybe'";
    QTest::newRow("option twice") << QStringList{"scan", "--rescan", "--rescan"} << "--rescan is given more than once";
}

void CliCommandTest::wrongUseExitsTwoWithOneLine() {
    QFETCH(QStringList, words);
    QFETCH(QString, said);
    testsupport::TempHome home;
    // A working card is present, so that a refusal can only come from the words and not from
    // missing hardware.
    CliCard card;
    CliRunner cli;
    std::vector<std::string> list;
    for (const QString& word : words) {
        list.push_back(word.toStdString());
    }
    const CliResult result = cli.run(list);
    QCOMPARE(result.code, 2);
    QVERIFY(result.out.empty());
    // The check stops in the middle of the hint, so whatever follows the program's name there is
    // left open.
    QVERIFY2(result.err.starts_with("tevaro7100-cli: " + said.toStdString() + " (see 'tevaro7100-cli"),
             result.err.c_str());
    QCOMPARE(std::count(result.err.begin(), result.err.end(), '\n'), 1L);
    QVERIFY(!anySet(card.card.journal(), OID_802_11_DISASSOCIATE));
}

// Neither a home nor a card is set up, because help and version are expected to answer without
// them. Each command is asked for its own help and must also be listed in the program's general
// help.
void CliCommandTest::helpForTheProgramAndEachCommand() {
    CliRunner cli;
    const CliResult help = cli.run({"--help"});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.starts_with("usage: tevaro7100-cli"));
    // The macro is joined to the neighbouring texts by the compiler, so it has to expand to a
    // string literal.
    QCOMPARE(cli.run({"--version"}).out, std::string("tevaro7100-cli " QW_TEST_VERSION "\n"));
    // The first entry spells out its type because the element type of the list is deduced from it;
    // the plain braces after it could not supply one.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"status"}, {"scan"}, {"connect"}, {"radio"}, {"profiles", "list"},
          {"profiles", "show"}, {"profiles", "delete"}, {"profiles", "activate"}, {"profiles", "add"},
          {"advanced", "show"}, {"advanced", "set"}}) {
        std::vector<std::string> words = command;
        words.push_back("--help");
        const CliResult result = cli.run(words);
        std::string path;
        for (const auto& word : command) {
            path += " " + word;
        }
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.starts_with("usage: tevaro7100-cli" + path), result.out.c_str());
        // The path starts with a space, as in " profiles list", which fits directly behind the
        // program's name in the usage line. Here that space is cut off and two are put in front,
        // matching the indented entries of the general help.
        QVERIFY2(help.out.find("  " + path.substr(1)) != std::string::npos, path.c_str());
    }
}

// The macro supplies the main function, which makes this file a program of its own. The generated
// moc file has to be included after it because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(CliCommandTest)
#include "CliCommandTest.moc"
