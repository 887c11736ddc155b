// The advanced page in the real pane against the in-process emulated card,
// with HOME in a temporary folder: what Apply sends (asserted on the card's
// journal) and saves, Cancel, and the radio switch.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "PaneFixture.h"
#include "TempHome.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"
#include "pages/advanced/AdvanceController.h"
#include "pages/advanced/AdvancedSettingsFile.h"
#include "platform/prefs/PropertyList.h"
#include "state/SharedState.h"

using namespace std::chrono_literals;

namespace {

// The newline belongs to it, because logged() compares whole entries of logLines.
const char* const kStaConfigError = "StaConfig ERROR\n";

// The pane with its preferences in a home folder of its own. The file may be
// written, and the card prepared, before the pane wakes.
class AdvancedPane final {
public:
    // The folder must exist before writeSettings() runs, since std::ofstream opens files but does
    // not create folders.
    AdvancedPane() { std::filesystem::create_directories(home.preferences()); }

    // Wakes the pane, then drops the requests and log lines that waking caused, so that a test
    // sees only what its own steps bring about. A settings file or a card property that the page
    // should find at start-up must be in place before this call.
    void start() {
        fixture.pane().awakeContents();
        fixture.card().clearJournal();
        fixture.logLines.clear();
    }

    // The page's widgets are looked up below this view, so a widget of the same name on another
    // page is not picked up. The names must be the object names used by the page, since the result
    // is dereferenced at once.
    QWidget& view() { return *fixture.pane().findChild<QWidget*>(QStringLiteral("AdvancedView")); }
    QComboBox& list(const char* name) { return *view().findChild<QComboBox*>(QLatin1String(name)); }
    QCheckBox& box(const char* name) { return *view().findChild<QCheckBox*>(QLatin1String(name)); }
    QAbstractButton& button(const char* name) { return *view().findChild<QAbstractButton*>(QLatin1String(name)); }
    AdvanceController& page() { return *fixture.pane().contents().find<AdvanceController>("AdvancePage"); }

    // As a person picks an entry: the list changes and says it was chosen.
    void choose(const char* name, int index) {
        QComboBox& combo = list(name);
        combo.setCurrentIndex(index);
        // Changing the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so it is sent by hand. It also goes out when the index stays the same, and that
        // lets a test choose the current entry again.
        emit combo.activated(index);
    }
    QStringList entries(const char* name) {
        QStringList out;
        for (int i = 0; i < list(name).count(); ++i) {
            out << list(name).itemText(i);
        }
        return out;
    }
    // These two are not opposites: if only one of the buttons were enabled, both would return
    // false, so a test catches a half-updated pair.
    bool buttonsEnabled() { return button("Apply").isEnabled() && button("Cancel").isEnabled(); }
    bool buttonsDisabled() { return !button("Apply").isEnabled() && !button("Cancel").isEnabled(); }

    // The requests since the journal was cleared, as "Q oid" and "S oid".
    std::vector<std::pair<bool, ULONG>> requests() {
        // The journal's order is kept, so comparing the result checks the sequence of requests as
        // well as their number.
        std::vector<std::pair<bool, ULONG>> out;
        for (const auto& entry : fixture.card().journal()) {
            out.emplace_back(entry.isSet, entry.oid());
        }
        return out;
    }
    // Gives the input bytes of each set of this oid, oldest first; queries of the same oid are
    // left out.
    std::vector<std::vector<std::byte>> sets(ULONG oid) {
        std::vector<std::vector<std::byte>> out;
        for (const auto& entry : fixture.card().journal()) {
            if (entry.isSet && entry.oid() == oid) {
                out.push_back(entry.input);
            }
        }
        return out;
    }
    template <DriverRecord T>
    T lastSet(ULONG oid) {
        // Reads the record from the start of the newest set. With no such set it gives a zeroed
        // record, so it takes a count from sets() to tell a record sent as zero from one that was
        // not sent.
        const auto all = sets(oid);
        return all.empty() ? T{} : readRecordPrefix<T>(all.back());
    }

    std::string settingsPath() const { return home.preferences("AdvancedProfileSetting.plist").string(); }
    // The array around the elements is written here, so callers pass only what goes inside it.
    // Call it before start(), because the page reads its file when it wakes.
    void writeSettings(const std::string& elements) {
        std::ofstream(settingsPath()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>"
                                      << elements << "</array>\n</plist>\n";
    }
    // Loads the file afresh from disk, independent of what the page holds in memory, so it shows
    // what Apply really stored.
    AdvancedSettingsFile savedSettings() const {
        AdvancedSettingsFile file(settingsPath());
        file.Load();
        return file;
    }
    bool logged(const std::string& line) const {
        return std::find(fixture.logLines.begin(), fixture.logLines.end(), line) != fixture.logLines.end();
    }

    // This set goes through the pane's own adapter to the emulated card, so it lands in the
    // journal like one of the page's. Clear the journal afterwards when counting what the page
    // sends.
    void setDriverStaConfig(QW_802_11_STA_CONFIG config) {
        ULONG count = 0;
        fixture.pane().contents().adapter().SetRecord(OID_PRIV_STA_CONFIG, config, &count);
    }

    // Members are destroyed in reverse order, so the pane is also gone before its home folder
    // object is.
    testsupport::TempHome home;  // before the pane: the page finds its file when it wakes
    panetest::PaneFixture fixture;
};

using Request = std::pair<bool, ULONG>;
// Short names for the first half of a Request, matching isSet in the journal, so that expected
// sequences read as a list of queries and sets.
constexpr bool Q = false;
constexpr bool S = true;

// Bytes not given stay zero, so rates({11}) is 11 followed by zeros, the form of a single chosen
// rate. The list must not be longer than the record, as std::copy does not check.
DesiredRatesRecord rates(std::initializer_list<UCHAR> bytes) {
    DesiredRatesRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

}  // namespace

// Lets the record travel through the test tables: addColumn and QFETCH keep their values by Qt
// meta type. The macro specialises a Qt template, so it has to stand outside the unnamed namespace
// and before the first use of the column.
Q_DECLARE_METATYPE(DesiredRatesRecord)

class AdvancedPageTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a
    // test: it fills the table for the slot of the same name without the ending, which then runs
    // once for each row.
    void withoutAFileShowsDefaultsAndTheFirstApplyCreatesIt();
    void applySendsTheRatesRecordOfModeAndRate_data();
    void applySendsTheRatesRecordOfModeAndRate();
    void choosing80211bWhile54MbpsIsSelectedFallsBackToAuto();
    void theRateIsKeptByIndexFromMixedTo80211a();
    void aCardWithout80211aGetsAndSavesTheMixedMode_data();
    void aCardWithout80211aGetsAndSavesTheMixedMode();
    void applyingTwiceSendsModeAndConfigurationOnlyWhenTheDriverDiffers();
    void theStationConfigurationKeepsTheDriversOwnFields_data();
    void theStationConfigurationKeepsTheDriversOwnFields();
    void everySetGoesOutWithACountWordOfZero();
    void aFailingOrShortStationConfigurationQuerySkipsItsSet_data();
    void aFailingOrShortStationConfigurationQuerySkipsItsSet();
    void aFailingPhyModeQuerySendsTheMode();
    void aFileWithTwoElementsIsShownAndKeepsItsSecond();
    void cancelShowsTheSavedSettingsOrKeepsTheChangesWithoutAFile();
    void aFailedSaveIsShownAndTheAppliedSettingsStay();
    void theRadioSwitchActsAtOnceAndItsTitleNamesTheNextClick();
    void aRadioFoundOffAtStartUpIsOfferedToBeSwitchedOn();
};

void AdvancedPageTest::withoutAFileShowsDefaultsAndTheFirstApplyCreatesIt() {
    AdvancedPane pane;
    pane.start();
    QCOMPARE(pane.list("WirelessMode").currentIndex(), 0);
    QCOMPARE(pane.list("TXrate").count(), 13);
    QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("Auto"));
    QCOMPARE(pane.list("BGprotection").currentIndex(), 0);
    QVERIFY(pane.list("BGprotection").isEnabled());
    QVERIFY(!pane.box("EnableTXburst").isChecked());
    QVERIFY(!pane.box("AdhocModeUseOFDMrate").isChecked());
    QVERIFY(pane.buttonsDisabled());
    QVERIFY(pane.requests().empty());  // loading the page sends nothing
    QVERIFY(!std::filesystem::exists(pane.settingsPath()));

    pane.button("Apply").click();  // disabled: nothing happens
    QVERIFY(pane.requests().empty());

    // One changed box is enough to enable both buttons. Apply first asks for the mode and the
    // station configuration and sets each only where the answer differs from the page, so a query
    // comes before each of these two sets; the rates are sent without asking.
    pane.box("EnableTXburst").click();
    QVERIFY(pane.buttonsEnabled());
    pane.button("Apply").click();
    QVERIFY(pane.buttonsDisabled());
    // The card started in a/b/g mixed mode, so the mode is sent; burst changed
    // the station configuration.
    QCOMPARE(pane.requests(), (std::vector<Request>{{Q, OID_PRIV_PHY_MODE}, {S, OID_PRIV_PHY_MODE},
                                                    {Q, OID_PRIV_STA_CONFIG}, {S, OID_PRIV_STA_CONFIG},
                                                    {S, OID_802_11_DESIRED_RATES}}));
    QCOMPARE(pane.lastSet<ULONG>(OID_PRIV_PHY_MODE), ULONG{PHY_11BG_MIXED});
    QCOMPARE(pane.lastSet<DesiredRatesRecord>(OID_802_11_DESIRED_RATES), rates({108, 96, 72, 48, 22, 11, 4, 2}));
    QCOMPARE(G_enumWirelessMode, PHY_11BG_MIXED);

    // The file must hold a single record with its values stored as strings, numbers and switches
    // alike, so the burst is the text 1. Its mode must be 0600, readable and writable by the owner
    // only.
    const auto saved = pane.savedSettings();
    QCOMPARE(saved.records().size(), std::size_t{1});
    const prefs::Dict* record = saved.records()[0].asDict();
    QVERIFY(record != nullptr);
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"Tx Rate", "0"}, {"BG Protection", "0"}, {"Tx Burst", "1"}, {"Ad Hoc Use OFDM", "0"},
             {"Wireless Mode", "0"}}) {
        QVERIFY2(record->findString(key) != nullptr && *record->findString(key) == value, key);
    }
    QCOMPARE(std::filesystem::status(pane.settingsPath()).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A rate's byte is twice its speed in Mbps: 5.5 gives 11, 54 gives 108 and 9 gives 18. The same
// index means different speeds by mode, so each row also names the title that must be shown.
void AdvancedPageTest::applySendsTheRatesRecordOfModeAndRate_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("title");
    QTest::addColumn<DesiredRatesRecord>("record");
    QTest::newRow("b/g mixed, Auto") << 0 << 0 << "Auto" << rates({108, 96, 72, 48, 22, 11, 4, 2});
    QTest::newRow("b/g mixed, 5.5 Mbps") << 0 << 3 << "5.5 Mbps" << rates({11});
    QTest::newRow("b/g mixed, 54 Mbps") << 0 << 12 << "54 Mbps" << rates({108});
    QTest::newRow("b, Auto") << 1 << 0 << "Auto" << rates({22, 11, 4, 2});
    QTest::newRow("b, 2") << 1 << 2 << "2" << rates({4});
    QTest::newRow("a, Auto") << 2 << 0 << "Auto" << rates({108, 96, 72, 48, 36, 24, 18, 12});
    QTest::newRow("a, 6 Mbps") << 2 << 1 << "6 Mbps" << rates({12});
    QTest::newRow("a/b/g mixed, 9 Mbps") << 3 << 6 << "9 Mbps" << rates({18});
}

void AdvancedPageTest::applySendsTheRatesRecordOfModeAndRate() {
    QFETCH(int, mode);
    QFETCH(int, rate);
    QFETCH(QString, title);
    QFETCH(DesiredRatesRecord, record);
    AdvancedPane pane;
    pane.start();
    // The mode has to be chosen first, because choosing it refills the rate list. The other way
    // round, the rate would be picked from the old mode's list and might be moved to Auto.
    pane.choose("WirelessMode", mode);
    pane.choose("TXrate", rate);
    QCOMPARE(pane.list("TXrate").currentText(), title);
    pane.button("Apply").click();
    QCOMPARE(pane.sets(OID_802_11_DESIRED_RATES).size(), std::size_t{1});
    QCOMPARE(pane.lastSet<DesiredRatesRecord>(OID_802_11_DESIRED_RATES), record);
    // The comparison works because the mode's enum values are the same numbers as the positions in
    // the WirelessMode list, from 0 for b/g mixed to 3 for a/b/g mixed.
    QCOMPARE(static_cast<int>(G_enumWirelessMode), mode);
    // The rates are the last thing Apply sends, so the journal's last entry is that set, and its
    // result shows whether the card accepted the record.
    QCOMPARE(pane.fixture.card().journal().back().result, iokit::kIOReturnSuccess);  // the card took it
    const auto saved = pane.savedSettings().ReadRecord();
    QCOMPARE(saved.nWirelessMode, mode);
    QCOMPARE(saved.nTxRate, rate);
}

void AdvancedPageTest::choosing80211bWhile54MbpsIsSelectedFallsBackToAuto() {
    AdvancedPane pane;
    pane.start();
    // Protection is set to 2 before the mode changes, so the test can tell the value shown from
    // the value sent. Index 12 is then far past the b list, whose last index is 4, and the page
    // must fall back to 0, Auto.
    pane.choose("BGprotection", 2);
    pane.choose("TXrate", 12);
    QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("54 Mbps"));
    pane.choose("WirelessMode", 1);
    QCOMPARE(pane.entries("TXrate"), (QStringList{"Auto", "1", "2", "5.5 Mbps", "11 Mbps"}));
    QCOMPARE(pane.list("TXrate").currentIndex(), 0);
    QVERIFY(!pane.list("BGprotection").isEnabled());
    QCOMPARE(pane.list("BGprotection").currentIndex(), 2);  // shown as it was, sent as 0
    QVERIFY(pane.buttonsEnabled());

    pane.button("Apply").click();
    QCOMPARE(pane.lastSet<QW_802_11_STA_CONFIG>(OID_PRIV_STA_CONFIG).UseBGProtection, 0U);
    // The file gets the values that were sent, not those shown: protection 0 although the disabled
    // list still stands at 2.
    const auto saved = pane.savedSettings().ReadRecord();
    QCOMPARE(saved.nBGProtection, 0);
    QCOMPARE(saved.nTxRate, 0);

    // Nothing about the list may stick from the b mode: it is refilled and protection can be
    // chosen again.
    pane.choose("WirelessMode", 0);  // back to b/g: the list has its thirteen entries again
    QCOMPARE(pane.list("TXrate").count(), 13);
    QVERIFY(pane.list("BGprotection").isEnabled());
}

void AdvancedPageTest::theRateIsKeptByIndexFromMixedTo80211a() {
    AdvancedPane pane;
    pane.start();
    // What is kept is the position, not the speed. Index 7 is 12 Mbps in the mixed list and 48
    // Mbps in the a list; as 7 is within that list's last index of 8, there is no fall back to
    // Auto, and the byte sent is 96.
    pane.choose("TXrate", 7);
    QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("12 Mbps"));
    pane.choose("WirelessMode", 2);
    QCOMPARE(pane.list("TXrate").count(), 9);
    QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("48 Mbps"));
    pane.button("Apply").click();
    QCOMPARE(pane.lastSet<DesiredRatesRecord>(OID_802_11_DESIRED_RATES), rates({96}));
    QCOMPARE(pane.lastSet<ULONG>(OID_PRIV_PHY_MODE), ULONG{PHY_11A});
}

void AdvancedPageTest::aCardWithout80211aGetsAndSavesTheMixedMode_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("802.11a only") << 2;
    QTest::newRow("802.11a/b/g mixed") << 3;
}

void AdvancedPageTest::aCardWithout80211aGetsAndSavesTheMixedMode() {
    QFETCH(int, mode);
    AdvancedPane pane;
    // Must come before start(): the pane finds out while waking whether the card can do 802.11a,
    // and G_bSupportAMode is checked right after it.
    pane.fixture.card().setSupports5GHz(false);
    pane.start();
    QCOMPARE(G_bSupportAMode, NO);
    pane.fixture.setPhyMode(PHY_11B);  // so that sending the mixed mode shows
    pane.fixture.card().clearJournal();
    pane.choose("WirelessMode", mode);
    // Index 3 is 12 Mbps in the a list but 5.5 Mbps in the mixed lists. When Apply replaces the
    // mode with b/g mixed, the index stays and the speed follows the new list, so the byte sent is
    // 11 and not 24.
    pane.choose("TXrate", 3);
    pane.button("Apply").click();
    QCOMPARE(pane.sets(OID_PRIV_PHY_MODE).size(), std::size_t{1});
    QCOMPARE(pane.lastSet<ULONG>(OID_PRIV_PHY_MODE), ULONG{PHY_11BG_MIXED});
    QCOMPARE(G_enumWirelessMode, PHY_11BG_MIXED);
    QCOMPARE(pane.savedSettings().ReadRecord().nWirelessMode, 0);
    // The page shows what the card now uses: the mixed mode, with the rate of index 3.
    QCOMPARE(pane.list("WirelessMode").currentIndex(), 0);
    QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("5.5 Mbps"));
    QCOMPARE(pane.lastSet<DesiredRatesRecord>(OID_802_11_DESIRED_RATES), rates({11}));
}

// The first Apply brings the driver's mode and station configuration in line with the page. The
// second finds both equal and leaves out their sets.
void AdvancedPageTest::applyingTwiceSendsModeAndConfigurationOnlyWhenTheDriverDiffers() {
    AdvancedPane pane;
    pane.start();
    pane.choose("WirelessMode", 1);
    pane.box("AdhocModeUseOFDMrate").click();
    pane.button("Apply").click();
    QCOMPARE(pane.sets(OID_PRIV_PHY_MODE).size(), std::size_t{1});
    QCOMPARE(pane.sets(OID_PRIV_STA_CONFIG).size(), std::size_t{1});

    pane.fixture.card().clearJournal();
    pane.choose("WirelessMode", 1);  // the same again: a change as far as the buttons know
    QVERIFY(pane.buttonsEnabled());
    pane.button("Apply").click();
    // Both queries still go out, since the decision rests on the driver's present state and not on
    // what the page last sent. The rates are not compared with anything and are sent again.
    QCOMPARE(pane.requests(), (std::vector<Request>{{Q, OID_PRIV_PHY_MODE}, {Q, OID_PRIV_STA_CONFIG},
                                                    {S, OID_802_11_DESIRED_RATES}}));
    QCOMPARE(pane.lastSet<DesiredRatesRecord>(OID_802_11_DESIRED_RATES), rates({22, 11, 4, 2}));
}

void AdvancedPageTest::theStationConfigurationKeepsTheDriversOwnFields_data() {
    QTest::addColumn<bool>("radioSwitchOn");
    QTest::addColumn<bool>("eepromError");
    // The two rows give the radio switch and the error flag opposite values, so a page that filled
    // in a constant for either would fail one of them.
    QTest::newRow("radio switch on") << true << false;
    QTest::newRow("radio switch off, EEPROM error") << false << true;
}

void AdvancedPageTest::theStationConfigurationKeepsTheDriversOwnFields() {
    QFETCH(bool, radioSwitchOn);
    QFETCH(bool, eepromError);
    AdvancedPane pane;
    pane.start();
    QW_802_11_STA_CONFIG before{};
    // The driver starts with values that differ from what the page will send, which shows field by
    // field who decides. This goes through the adapter and the card's switches, so the journal is
    // cleared afterwards and the one set counted below is the page's.
    before.EnableTurboRate = 1;
    before.UseShortSlotTime = 1;
    before.Rsv1 = 0x1234;
    pane.setDriverStaConfig(before);
    pane.fixture.card().setHardwareRadio(radioSwitchOn);
    pane.fixture.card().setEepromError(eepromError);
    pane.fixture.card().clearJournal();

    pane.choose("BGprotection", 2);
    pane.box("EnableTXburst").click();
    pane.box("AdhocModeUseOFDMrate").click();
    pane.button("Apply").click();
    QCOMPARE(pane.sets(OID_PRIV_STA_CONFIG).size(), std::size_t{1});
    const auto sent = pane.lastSet<QW_802_11_STA_CONFIG>(OID_PRIV_STA_CONFIG);
    // The page decides five fields. Three come from its controls, while turbo rate and short slot
    // time go out as 0 even though the driver had them at 1. The remaining fields are carried over
    // from the driver's answer.
    QCOMPARE(sent.EnableTxBurst, 1U);
    QCOMPARE(sent.EnableTurboRate, 0U);
    QCOMPARE(sent.UseBGProtection, 2U);
    QCOMPARE(sent.UseShortSlotTime, 0U);
    QCOMPARE(sent.UseOfdmRatesIn11gAdhoc, 1U);
    QCOMPARE(sent.HwRadioStatus, radioSwitchOn ? 1U : 0U);  // as the driver said
    QCOMPARE(sent.Rsv1, 0x1234U);                          // as the driver said
    QCOMPARE(sent.SystemErrorBitmap, eepromError ? 1U : 0U);  // as the driver said
}

void AdvancedPageTest::everySetGoesOutWithACountWordOfZero() {
    AdvancedPane pane;
    pane.start();
    pane.choose("WirelessMode", 1);  // the card is in a/b/g mixed mode: the mode is set
    pane.box("EnableTXburst").click();  // and the station configuration
    pane.button("Apply").click();
    pane.button("RadioOnOff").click();
    std::vector<ULONG> sets;
    // Switching the radio also starts a scan, which is a set too, so only the four oids of this
    // page are collected. Their order is checked at the end: the three of Apply first, then the
    // radio.
    for (const auto& entry : pane.fixture.card().journal()) {
        const ULONG oid = entry.oid();
        if (entry.isSet && (oid == OID_PRIV_PHY_MODE || oid == OID_PRIV_STA_CONFIG ||
                            oid == OID_802_11_DESIRED_RATES || oid == OID_PRIV_RADIO)) {
            sets.push_back(oid);
            QCOMPARE(entry.capacity, ULONG{0});  // the caller's count word, started at 0
        }
    }
    QCOMPARE(sets, (std::vector<ULONG>{OID_PRIV_PHY_MODE, OID_PRIV_STA_CONFIG, OID_802_11_DESIRED_RATES,
                                       OID_PRIV_RADIO}));
}

void AdvancedPageTest::aFailingOrShortStationConfigurationQuerySkipsItsSet_data() {
    QTest::addColumn<bool>("fail");
    QTest::newRow("failing") << true;
    QTest::newRow("28 of 32 bytes") << false;
}

// The configuration to send is built on the driver's answer, so without a complete answer there is
// nothing to start from and the set is left out. An answer 4 bytes short counts as a failure just
// like an error. The steps around it are not held up: mode and rates are sent and the file is
// saved.
void AdvancedPageTest::aFailingOrShortStationConfigurationQuerySkipsItsSet() {
    QFETCH(bool, fail);
    AdvancedPane pane;
    pane.start();
    if (fail) {
        pane.fixture.card().failOid(OID_PRIV_STA_CONFIG);
    } else {
        pane.fixture.card().shortenOid(OID_PRIV_STA_CONFIG, 28);
    }
    pane.box("EnableTXburst").click();
    pane.button("Apply").click();
    QCOMPARE(pane.requests(), (std::vector<Request>{{Q, OID_PRIV_PHY_MODE}, {S, OID_PRIV_PHY_MODE},
                                                    {Q, OID_PRIV_STA_CONFIG}, {S, OID_802_11_DESIRED_RATES}}));
    QVERIFY(pane.logged(kStaConfigError));
    QCOMPARE(pane.savedSettings().ReadRecord().bTXBurst, YES);  // saved all the same
    QVERIFY(pane.buttonsDisabled());
}

void AdvancedPageTest::aFailingPhyModeQuerySendsTheMode() {
    AdvancedPane pane;
    pane.start();
    // PHY_11BG_MIXED has the value 0, so an empty answer left in a zeroed variable would look like
    // this very mode. A page that did not check the answer's size would think that the mode was
    // set already and send nothing.
    pane.fixture.setPhyMode(PHY_11BG_MIXED);  // the card already has it...
    pane.fixture.card().shortenOid(OID_PRIV_PHY_MODE, 0);  // ...but does not say so
    pane.fixture.card().clearJournal();
    pane.box("EnableTXburst").click();
    pane.button("Apply").click();
    QCOMPARE(pane.sets(OID_PRIV_PHY_MODE).size(), std::size_t{1});
    QCOMPARE(pane.lastSet<ULONG>(OID_PRIV_PHY_MODE), ULONG{PHY_11BG_MIXED});

    // The short answer is removed first, so that this half tests the failing query alone. Clicking
    // the burst box again is just the change that enables Apply, and the station configuration is
    // still answered, so its error must not be logged.
    pane.fixture.card().clearFaults();
    pane.fixture.card().failOid(OID_PRIV_PHY_MODE);
    pane.fixture.card().clearJournal();
    pane.box("EnableTXburst").click();
    pane.button("Apply").click();
    QCOMPARE(pane.sets(OID_PRIV_PHY_MODE).size(), std::size_t{1});
    QVERIFY(!pane.logged(kStaConfigError));
}

void AdvancedPageTest::aFileWithTwoElementsIsShownAndKeepsItsSecond() {
    AdvancedPane pane;
    pane.writeSettings("<dict><key>Tx Rate</key><string>3</string><key>BG Protection</key><string>1</string>"
                       "<key>Tx Burst</key><string>1</string><key>Ad Hoc Use OFDM</key><string>0</string>"
                       "<key>Wireless Mode</key><string>1</string></dict>"
                       "<dict><key>Second</key><string>element</string></dict>");
    // The file is there before the pane wakes, so its values appear in the controls. Showing them
    // is not a change: the buttons stay disabled and nothing is sent to the card.
    pane.start();
    QCOMPARE(pane.list("WirelessMode").currentIndex(), 1);
    QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("5.5 Mbps"));
    QVERIFY(pane.box("EnableTXburst").isChecked());
    QVERIFY(!pane.box("AdhocModeUseOFDMrate").isChecked());
    QVERIFY(pane.buttonsDisabled());
    QVERIFY(pane.requests().empty());

    pane.choose("TXrate", 4);
    pane.button("Apply").click();
    const auto saved = pane.savedSettings();
    QCOMPARE(saved.records().size(), std::size_t{2});
    // Only the rate was changed, yet protection is saved as 0 where the file had 1, because
    // 802.11b has no protection setting. The values are in the order rate, mode, protection,
    // burst, OFDM.
    QCOMPARE(saved.ReadRecord(), (AdvancedSettings{4, 1, 0, YES, NO}));
    const prefs::Dict* second = saved.records()[1].asDict();
    QVERIFY(second != nullptr && second->findString("Second") != nullptr);
    QCOMPARE(*second->findString("Second"), std::string("element"));
}

void AdvancedPageTest::cancelShowsTheSavedSettingsOrKeepsTheChangesWithoutAFile() {
    {
        AdvancedPane pane;
        // Without a file there are no saved settings to return to. Cancel then leaves the controls
        // as they are and only disables the buttons; it neither sends anything nor creates the
        // file.
        pane.start();
        pane.choose("WirelessMode", 2);
        pane.choose("TXrate", 5);
        pane.box("EnableTXburst").click();
        pane.button("Cancel").click();
        QVERIFY(pane.buttonsDisabled());
        QCOMPARE(pane.list("WirelessMode").currentIndex(), 2);
        QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("24 Mbps"));
        QVERIFY(pane.box("EnableTXburst").isChecked());
        QVERIFY(pane.requests().empty());
        QVERIFY(!std::filesystem::exists(pane.settingsPath()));
    }
    {
        AdvancedPane pane;
        pane.writeSettings("<dict><key>Tx Rate</key><string>2</string><key>Wireless Mode</key><string>3</string>"
                           "<key>Ad Hoc Use OFDM</key><string>1</string></dict>");
        pane.start();
        // The mode goes from a/b/g to b, which shortens the rate list to five and disables
        // protection. Cancel has to undo both along with the values: thirteen entries, index 2 at
        // 2 Mbps again, and protection enabled.
        pane.choose("WirelessMode", 1);
        pane.choose("TXrate", 4);
        pane.box("AdhocModeUseOFDMrate").click();
        pane.button("Cancel").click();
        QVERIFY(pane.buttonsDisabled());
        QCOMPARE(pane.list("WirelessMode").currentIndex(), 3);
        QCOMPARE(pane.list("TXrate").count(), 13);
        QCOMPARE(pane.list("TXrate").currentText(), QStringLiteral("2 Mbps"));
        QVERIFY(pane.list("BGprotection").isEnabled());
        QVERIFY(pane.box("AdhocModeUseOFDMrate").isChecked());
        QVERIFY(pane.requests().empty());
    }
}

void AdvancedPageTest::aFailedSaveIsShownAndTheAppliedSettingsStay() {
    AdvancedPane pane;
    pane.start();
    // A folder takes the file's name after the page has looked for the file, so start-up goes
    // normally and only the save fails.
    std::filesystem::create_directories(std::filesystem::path(pane.settingsPath()) / "in-the-way");
    pane.choose("WirelessMode", 1);
    pane.button("Apply").click();
    // There must be exactly one alert, and its text names the file's path. The card has already
    // taken the settings by then, so the page keeps showing them instead of going back.
    QCOMPARE(pane.fixture.responder().alerts.size(), std::size_t{1});
    const auto& alert = pane.fixture.responder().alerts.front();
    QCOMPARE(alert.message, std::string("The advanced settings could not be saved."));
    QVERIFY(alert.informative.find(pane.settingsPath()) != std::string::npos);
    QCOMPARE(pane.list("WirelessMode").currentIndex(), 1);
    QCOMPARE(pane.list("TXrate").count(), 5);
    QCOMPARE(pane.lastSet<ULONG>(OID_PRIV_PHY_MODE), ULONG{PHY_11B});  // the card has them
}

void AdvancedPageTest::theRadioSwitchActsAtOnceAndItsTitleNamesTheNextClick() {
    AdvancedPane pane;
    pane.start();
    auto& radio = pane.button("RadioOnOff");
    auto* picture = pane.view().findChild<QLabel*>(QStringLiteral("RadioSwitchPic"));
    QCOMPARE(radio.text(), QStringLiteral("Radio Off"));
    QVERIFY(!picture->isHidden());
    // The radio starts switched on with networks listed. Without this check, the zero rows
    // expected after switching off would prove nothing.
    QVERIFY(pane.fixture.surveyRows() > 0);
    // Reset by hand here and in each round, so that finding YES afterwards shows that this click
    // set it.
    G_bRescan = NO;

    const std::vector<Request> switchRequests{{S, OID_PRIV_RADIO},
                                              {S, OID_802_11_BSSID_LIST_SCAN},
                                              {Q, OID_802_11_BSSID_LIST},
                                              {Q, OID_PRIV_BSSID_LIST_NEXT}};
    // Off, on and off again, so that each direction is tried, and switching off also after a
    // switch back on. No Apply is clicked: each click sends its request at once.
    for (const UCHAR state : {UCHAR{0}, UCHAR{1}, UCHAR{0}}) {
        pane.fixture.card().clearJournal();
        pane.fixture.responder().waits.clear();
        radio.click();
        QCOMPARE(G_bRadio, static_cast<BOOL>(state));
        QCOMPARE(radio.text(), state != 0 ? QStringLiteral("Radio Off") : QStringLiteral("Radio On"));
        QCOMPARE(picture->isHidden(), state == 0);
        auto requests = pane.requests();
        // Only the first four requests are compared: the radio, then a scan and the start of
        // reading its list. What follows is cut off. If fewer than four went out, the shorter list
        // fails the comparison.
        requests.resize(std::min(requests.size(), switchRequests.size()));
        QCOMPARE(requests, switchRequests);
        // The radio record is four bytes with the state in the first and zeros in the rest.
        QCOMPARE(pane.sets(OID_PRIV_RADIO).front(),
                 (std::vector<std::byte>{std::byte{state}, std::byte{0}, std::byte{0}, std::byte{0}}));
        // Each click asks for one wait of three seconds. It is read from the responder's record,
        // which is emptied at the top of each round.
        QCOMPARE(pane.fixture.responder().waits, std::vector<std::chrono::milliseconds>{3000ms});
        QCOMPARE(G_bRescan, YES);
        G_bRescan = NO;
        if (state == 0) {
            QCOMPARE(pane.fixture.surveyRows(), 0);  // nothing is heard with the radio off
        } else {
            QVERIFY(pane.fixture.surveyRows() > 0);
        }
    }
}

void AdvancedPageTest::aRadioFoundOffAtStartUpIsOfferedToBeSwitchedOn() {
    AdvancedPane pane;
    {
        // Switches the card's radio off through an access object of its own, before the pane
        // wakes, as if it had been left off earlier. The block ends that object's life before
        // start().
        std::array<UCHAR, 4> off{};
        ULONG count = 0;
        QW7100Access access;
        access.SetRecord(OID_PRIV_RADIO, off, &count);
    }
    pane.start();
    QCOMPARE(G_bRadio, NO);
    QCOMPARE(pane.fixture.surveyRows(), 0);
    auto& tabs = pane.fixture.pane().tabView();
    // The page has to be on screen here, so the pane is shown and its tab selected. QTRY_COMPARE
    // keeps the event loop running until the title changes or its time is up, so the update need
    // not happen at once.
    pane.fixture.pane().show();
    tabs.setCurrentWidget(tabs.findChild<QWidget*>(QStringLiteral("EnvSetting")));
    auto& radio = pane.button("RadioOnOff");
    auto* picture = pane.view().findChild<QLabel*>(QStringLiteral("RadioSwitchPic"));
    QTRY_COMPARE(radio.text(), QStringLiteral("Radio On"));
    QVERIFY(picture->isHidden());

    radio.click();
    QCOMPARE(G_bRadio, YES);
    // start() cleared the journal, so the set that switched the radio off is not in it unless sent
    // later, and the first one found is the click's. Its first byte is 1, for on.
    QCOMPARE(pane.sets(OID_PRIV_RADIO).front().front(), std::byte{1});
    QCOMPARE(radio.text(), QStringLiteral("Radio Off"));
    QVERIFY(!picture->isHidden());
    QVERIFY(pane.fixture.surveyRows() > 0);
}

// Supplies main() with an application object, which widgets need before they can be created. The
// .moc file is included because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(AdvancedPageTest)
#include "AdvancedPageTest.moc"
