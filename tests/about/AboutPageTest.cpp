// The about page against the in-process emulated card: the card's EEPROM
// version and address, the driver's version from its information file under a
// root folder of the test's own, and what shows when either is missing.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "records/DriverBundle.h"
#include "adapter/QW7100Access.h"
#include "emulator/DriverInfoFile.h"
#include "emulator/EmulatedCard.h"
#include "pages/about/AboutController.h"
#include "pages/about/AboutInformation.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/log/Log.h"
#include "platform/toolkit/Nib.h"

namespace {

namespace fs = std::filesystem;

// `cardObject` is spliced in right after the networks array, so it must be empty or start with its
// own comma, as in `,"card":{...}`. When empty, the card keeps the emulator's defaults, which the
// tests below expect to include EEPROM version 1.5.
emu::Environment cardWith(const char* cardObject) {
    return emu::parseEnvironment(std::string(R"({"networks":[])") + cardObject + "}", "about-test");
}

// The page as the pane loads it, over a root folder of its own.
class AboutPage final {
public:
    // mkdtemp writes the unique name over the X characters in place, which is why the pattern is a
    // mutable string. Without a folder no test here could mean anything, so a failure aborts the
    // run.
    AboutPage() {
        std::string pattern = (fs::temp_directory_path() / "qw-about-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        // Set before load() so that the page looks for the driver's information file in this
        // folder and not in one installed on the machine.
        SetDriverRoot(root_);
        view_ = AboutController::createView(nullptr);
        nib_.addRoot(view_);
    }
    // The root setting outlives this object, so it is cleared before the folder goes; otherwise a
    // later test could look into a deleted folder. The view was created without a parent and is
    // deleted here.
    ~AboutPage() {
        SetDriverRoot({});
        delete view_;
        fs::remove_all(root_);
    }
    AboutPage(const AboutPage&) = delete;
    AboutPage& operator=(const AboutPage&) = delete;

    const fs::path& root() const { return root_; }
    fs::path infoFile() const { return root_ / kDriverInfoFile; }
    // Creates the folders above the file first, because an ofstream does not make them and would
    // fail without a word. The temporary stream closes at the end of the statement, so the
    // contents are on disk before load() reads them.
    void writeInfoFile(const std::string& contents) {
        fs::create_directories(infoFile().parent_path());
        std::ofstream(infoFile()) << contents;
    }

    // Kept apart from the constructor so that a test can first write the information file or
    // install a log sink. The outlets must be connected before awakeFromNib, which fills the
    // fields through them.
    void load() {
        controller_.connectOutlets(nib_, adapter_);
        controller_.awakeFromNib();
    }
    // `name` must be the object name of a line edit in the view: the pointer found is used without
    // a null check.
    QLineEdit& field(const char* name) { return *view_->findChild<QLineEdit*>(QLatin1String(name)); }
    QString text(const char* name) { return field(name).text(); }

private:
    fs::path root_;
    QWidget* view_ = nullptr;
    toolkit::Nib nib_;
    QW7100Access adapter_;
    AboutController controller_;
};

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

}  // namespace

class AboutPageTest final : public QObject {
    Q_OBJECT

private slots:
    void showsTheVersionsAndTheAddress_data();
    void showsTheVersionsAndTheAddress();
    void withoutACardShowsDashes();
    void aMissingOrBrokenInformationFileShowsNoDriverVersion_data();
    void aMissingOrBrokenInformationFileShowsNoDriverVersion();
    void theRootFolderComesFromTheOptionTheEnvironmentOrTheRegistry();
    void theTextsCanBeSelectedAndCopied();
    void asksTwoQueriesWithClearedBuffersOfTheirOwnSizes();
};

void AboutPageTest::showsTheVersionsAndTheAddress_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("eeprom");
    QTest::addColumn<QString>("mac");
    QTest::newRow("usual card") << "" << "1.5" << "02-1A-2B-3C-4D-FE";
    // The last two bytes are shown as decimal numbers joined by a dot: 02 and 10 (hex) give 2.16.
    QTest::newRow("EEPROM 00 00 02 10") << R"(,"card":{"mac":"02-00-5E-AA-BB-CC","eepromVersion":"00000210"})"
                                        << "2.16" << "02-00-5E-AA-BB-CC";
    // FF in byte 2 must come out as 255, which also rules out reading it as a signed byte; 0A
    // gives 10.
    QTest::newRow("bytes 0 and 1 not shown") << R"(,"card":{"eepromVersion":"FFFFFF0A"})" << "255.10"
                                             << "02-1A-2B-3C-4D-FE";
}

void AboutPageTest::showsTheVersionsAndTheAddress() {
    QFETCH(QString, card);
    QFETCH(QString, eeprom);
    QFETCH(QString, mac);
    emu::EmulatedCard emulated(cardWith(card.toUtf8().constData()));
    emulated.plugIn();
    AboutPage page;
    // Goes between construction and load(): the file needs the page's root folder, and the page
    // reads it while loading.
    QVERIFY(emu::installDriverInfo(page.root(), "3.0.7"));
    page.load();
    QCOMPARE(page.text("TevaroVersion"), QStringLiteral("1.0.0.0"));
    QCOMPARE(page.text("DriverVersion"), QStringLiteral("3.0.7"));
    QCOMPARE(page.text("EEPROMVersion"), eeprom);
    QCOMPARE(page.text("MacAddress"), mac);
    // Asked once, when the page loads.
    QCOMPARE(emulated.journal().size(), std::size_t{2});
}

// Zeros would read as facts about a card that is not there.
void AboutPageTest::withoutACardShowsDashes() {
    AboutPage page;
    page.load();
    QCOMPARE(page.text("TevaroVersion"), QStringLiteral("1.0.0.0"));
    // No information file was written under this root, so this field stays empty. The dash is kept
    // for values that the card did not give.
    QCOMPARE(page.text("DriverVersion"), QString());
    QCOMPARE(page.text("EEPROMVersion"), QStringLiteral("\u2014"));
    QCOMPARE(page.text("MacAddress"), QStringLiteral("\u2014"));
}

void AboutPageTest::aMissingOrBrokenInformationFileShowsNoDriverVersion_data() {
    // The optional tells "no file at all" from "a file of zero bytes", which an empty string alone
    // could not.
    QTest::addColumn<std::optional<std::string>>("contents");
    QTest::newRow("missing") << std::optional<std::string>();
    QTest::newRow("empty") << std::optional<std::string>("");
    // The dictionary is never closed, so this is not well-formed XML, although the key is in it.
    QTest::newRow("malformed") << std::optional<std::string>(plist("<dict><key>CFBundleShortVersionString</key>"));
    QTest::newRow("not a dictionary") << std::optional<std::string>(plist("<array><string>2.4.1</string></array>"));
    // CFBundleVersion does not stand in for the key that the page looks for.
    QTest::newRow("without the key")
        << std::optional<std::string>(plist("<dict><key>CFBundleVersion</key><string>2.4.1</string></dict>"));
    // The file parses and the key is there, but its value is a number; it is not turned into the
    // text "2.4".
    QTest::newRow("the key holds no text")
        << std::optional<std::string>(plist("<dict><key>CFBundleShortVersionString</key><real>2.4</real></dict>"));
}

void AboutPageTest::aMissingOrBrokenInformationFileShowsNoDriverVersion() {
    QFETCH(std::optional<std::string>, contents);
    emu::EmulatedCard emulated(cardWith(""));
    emulated.plugIn();
    AboutPage page;
    if (contents) {
        page.writeInfoFile(*contents);
    }
    page.load();
    QCOMPARE(page.text("DriverVersion"), QString());
    QCOMPARE(page.text("EEPROMVersion"), QStringLiteral("1.5"));  // the rest is shown all the same
}

void AboutPageTest::theRootFolderComesFromTheOptionTheEnvironmentOrTheRegistry() {
    // The option outranks the other two sources, so one left set would hide them. From here each
    // step adds a stronger source while the weaker ones stay in place, which shows the order:
    // option, environment, registry folder.
    SetDriverRoot({});
    // Copied into a string because the pointer from getenv may not survive the unsetenv and setenv
    // calls below.
    const std::optional<std::string> before =
        std::getenv(kDriverRootVariable) != nullptr ? std::optional<std::string>(std::getenv(kDriverRootVariable))
                                                    : std::nullopt;
    ::unsetenv(kDriverRootVariable);
    QCOMPARE(DriverRoot(), iokit::registryFolder() / "root");  // where the daemon installs by default
    ::setenv(kDriverRootVariable, "/from/the/environment", 1);
    QCOMPARE(DriverRoot(), fs::path("/from/the/environment"));
    SetDriverRoot("/from/the/option");
    QCOMPARE(DriverRoot(), fs::path("/from/the/option"));
    SetDriverRoot({});
    if (before) {
        ::setenv(kDriverRootVariable, before->c_str(), 1);
    } else {
        ::unsetenv(kDriverRootVariable);
    }
}

void AboutPageTest::theTextsCanBeSelectedAndCopied() {
    emu::EmulatedCard emulated(cardWith(""));
    emulated.plugIn();
    AboutPage page;
    page.load();
    QLineEdit& mac = page.field("MacAddress");
    QVERIFY(mac.isReadOnly());
    // A read-only field must still be reachable by keyboard, or its text could not be selected
    // without a mouse.
    QVERIFY(mac.focusPolicy() & Qt::TabFocus);
    QVERIFY(!mac.accessibleName().isEmpty());
    // copy() takes only the selected text, so the clipboard holds the whole address only after
    // this.
    mac.selectAll();
    mac.copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("02-1A-2B-3C-4D-FE"));
}

void AboutPageTest::asksTwoQueriesWithClearedBuffersOfTheirOwnSizes() {
    emu::EmulatedCard emulated(cardWith(""));
    emulated.plugIn();
    AboutPage page;
    std::vector<std::string> lines;
    // Other parts may log during the load as well, so only this page's lines are kept. The sink
    // refers to the local `lines` and is therefore removed right after load(), before any check
    // can leave the function.
    qwlog::setSinkForTests([&lines](std::string_view line) {
        if (line.find("AboutPageController") != std::string_view::npos) {
            lines.emplace_back(line);
        }
    });
    page.load();
    qwlog::setSinkForTests({});
    std::vector<std::string> expected;
    // With the debug switch off, `expected` stays empty and the comparison below demands silence.
    if constexpr (qwlog::kDebugSwitch) {
        expected.emplace_back("#### AboutPageController - GetAllInformation ####\n");
    }
    QCOMPARE(lines, expected);

    const auto& journal = emulated.journal();
    QCOMPARE(journal.size(), std::size_t{2});
    // In the order they are asked, each with the size of its own answer: 4 bytes of version, 6 of
    // address. A count left over from the first query would show up as a capacity of 4 in the
    // second.
    const std::pair<ULONG, std::size_t> queries[] = {{OID_PRIV_EEPROM_VERSION, 4}, {OID_802_3_CURRENT_ADDRESS, 6}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& [oid, size] = queries[i];
        QCOMPARE(journal[i].oid(), oid);
        QVERIFY(!journal[i].isSet);
        QCOMPARE(journal[i].inputLength, size);
        QCOMPARE(journal[i].capacity, static_cast<ULONG>(size));
        // A vector made with only a size holds zero bytes, so this one comparison checks both the
        // length and the clearing.
        QCOMPARE(journal[i].input, std::vector<std::byte>(size));  // cleared before it is asked
    }
}

// Creates the QApplication that the widgets and the clipboard need before any test function runs.
QTEST_MAIN(AboutPageTest)
#include "AboutPageTest.moc"
