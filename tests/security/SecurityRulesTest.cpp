// The security rules on real widgets, in a window laid out like the two security
// windows (the outlets found by object name).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "platform/toolkit/ScriptedResponder.h"
#include "security/SecurityRules.h"
#include "state/SharedState.h"

namespace {

// A window with the security outlets, loaded as the windows load theirs:
// open system, first encryption entry, hexadecimal keys, key 1 transmitting.
class SecurityWindow {
public:
    SecurityWindow() {
        auto* layout = new QVBoxLayout(&root);
        auto* auth = addChild<QComboBox>("AuthenType", layout);
        auth->addItems({"Open System", "Shared Key", "WPA-PSK"});
        addChild<QComboBox>("EncryType", layout);
        // The names run from WEPKey1 to WEPKey4, while the outlet arrays count from 0, so
        // WEPKey3Text is WEPKeyText[2].
        for (int k = 1; k <= 4; ++k) {
            const QString key = QStringLiteral("WEPKey%1").arg(k);
            addChild<QComboBox>(key + "Combo", layout)->addItems({"Hexadecimal", "ASCII"});
            addChild<QLineEdit>(key + "Text", layout);
            addChild<QRadioButton>(key + "Radio", layout);
        }
        addChild<QLineEdit>("WPAPreSharedKey", layout);
        // The outlets are looked up by object name, so the widgets must exist and be named before
        // this line. That is also why rules is an optional: it can only be built once the window
        // is complete.
        rules.emplace(SecurityOutlets::find(root));
        const auto& o = rules->outlets();
        o.AuthenType->setCurrentIndex(0);
        o.EncryType->setCurrentIndex(0);
        for (QComboBox* type : o.WEPKeyCombo) {
            type->setCurrentIndex(0);
        }
        o.WEPKeyRadio[0]->setChecked(true);
        // The family flag is set before the handler runs, since the handler compares families to
        // decide whether the choice is reset. 0 is the WEP family, 1 the WPA family.
        rules->selFlag = 0;
        rules->OnSelchangeAuthType();
    }

    // The order in which callers preset a combination.
    void preset(int auth, int encryption) {
        // Authentication goes first because its handler may replace the encryption entries and
        // reset the choice; an encryption index set earlier could be lost. The setters run no
        // rules, so each one is followed by its handler.
        rules->setAuthenTypeCombo(auth);
        rules->OnSelchangeAuthType();
        rules->setEncryTypeCombo(encryption);
        rules->OnSelchangeEncryptionType();
    }

    const SecurityOutlets& o() const { return rules->outlets(); }

    QStringList encryptionEntries() const {
        // Entries are collected in the order shown, so a comparison also catches duplicates and a
        // wrong order.
        QStringList entries;
        for (int i = 0; i < o().EncryType->count(); ++i) {
            entries << o().EncryType->itemText(i);
        }
        return entries;
    }

    // Declared before rules so that it is destroyed after it; the rules hold pointers to widgets
    // that root owns.
    QWidget root;
    std::optional<SecurityRules> rules;

private:
    template <class W>
    W* addChild(const QString& name, QVBoxLayout* layout) {
        // The parent owns the widget and deletes it, so nothing here has to free it.
        auto* widget = new W(&root);
        widget->setObjectName(name);
        layout->addWidget(widget);
        return widget;
    }
};

}  // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which it calls around every
// test and every data row. A slot whose name ends in _data supplies the rows for the slot it is
// named after.
class SecurityRulesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { responder = std::make_unique<toolkit::ScriptedResponder>(); }
    void cleanup() {
        // The responder is replaced for each run, so alert counts start at zero, and the shared
        // state is reset so that a value set by one test does not reach the next.
        responder.reset();
        ResetSharedStateForTests();
    }

    void loadingOffersTheWepEntriesWithEveryKeyControlOff() {
        // The constructor alone brings the window to Open System with NONE, a combination that
        // uses no key at all, so both kinds of key field must be off.
        SecurityWindow w;
        QCOMPARE(w.encryptionEntries(), QStringList({"NONE", "WEP"}));
        QCOMPARE(w.rules->getEncryTypeCombo(), 0);
        QVERIFY(!w.o().WPAPreSharedKey->isEnabled());
        for (std::size_t i = 0; i < 4; ++i) {
            QVERIFY(!w.o().WEPKeyRadio[i]->isEnabled());
            QVERIFY(!w.o().WEPKeyCombo[i]->isEnabled());
            QVERIFY(!w.o().WEPKeyText[i]->isEnabled());
        }
    }

    void switchingFamiliesResetsTheChoiceAndNeverDuplicatesEntries() {
        SecurityWindow w;
        struct Step {
            int auth;
            std::optional<int> chooseEncryption;
            QStringList entries;
            int selected;
            int family;
        };
        const QStringList wep{"NONE", "WEP"};
        const QStringList wpa{"TKIP", "AES"};
        // The steps run on one window, each starting where the last one ended. WEP chosen under
        // Open System (index 1) survives the move to Shared Key because the family stays the same;
        // the move to WPA-PSK resets the choice to 0. AES, chosen next, survives a repeated
        // WPA-PSK, and the return to Open System resets it again.
        for (const Step& s : {Step{0, 1, wep, 1, 0}, Step{1, std::nullopt, wep, 1, 0}, Step{2, std::nullopt, wpa, 0, 1},
                              Step{2, 1, wpa, 1, 1}, Step{2, std::nullopt, wpa, 1, 1}, Step{0, std::nullopt, wep, 0, 0},
                              Step{1, std::nullopt, wep, 0, 0}, Step{2, std::nullopt, wpa, 0, 1}}) {
            // The index is set on the widget itself and the handler called afterwards, because no
            // signal is connected to the rules in this window.
            w.o().AuthenType->setCurrentIndex(s.auth);
            w.rules->OnSelchangeAuthType();
            if (s.chooseEncryption) {
                w.o().EncryType->setCurrentIndex(*s.chooseEncryption);
                w.rules->OnSelchangeEncryptionType();
            }
            QCOMPARE(w.encryptionEntries(), s.entries);
            QCOMPARE(w.rules->getEncryTypeCombo(), s.selected);
            QCOMPARE(w.rules->selFlag, s.family);
        }
    }

    void theWpaEntriesFollowTheCardsCapability_data() {
        QTest::addColumn<int>("capability");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("AES") << int{Ndis802_11Encryption3Enabled} << QStringList({"TKIP", "AES"});
        QTest::newRow("TKIP only") << int{Ndis802_11Encryption2Enabled} << QStringList({"TKIP"});
        // A card limited to WEP leaves the WPA list empty, yet WPA-PSK can still be selected.
        QTest::newRow("WEP only") << int{Ndis802_11Encryption1Enabled} << QStringList();
    }
    void theWpaEntriesFollowTheCardsCapability() {
        QFETCH(int, capability);
        QFETCH(QStringList, entries);
        // The capability must be in place before the preset, because the switch to WPA-PSK builds
        // the entry list from it.
        G_encryCapa = static_cast<NDIS_802_11_WEP_STATUS>(capability);
        SecurityWindow w;
        w.preset(2, 0);
        QCOMPARE(w.encryptionEntries(), entries);
        // The pre-shared key field depends on the authentication alone, so it is enabled even when
        // the list is empty.
        QVERIFY(w.o().WPAPreSharedKey->isEnabled());
    }

    void controlEnablingFollowsTheCombination_data() {
        QTest::addColumn<int>("auth");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("preSharedKey");
        QTest::addColumn<bool>("wepKeys");
        QTest::newRow("open, NONE") << 0 << 0 << false << false;
        QTest::newRow("open, WEP") << 0 << 1 << false << true;
        // Shared Key needs the WEP keys whatever the encryption entry says, so NONE enables them
        // here but not under Open System.
        QTest::newRow("shared, NONE") << 1 << 0 << false << true;
        QTest::newRow("shared, WEP") << 1 << 1 << false << true;
        QTest::newRow("WPA, TKIP") << 2 << 0 << true << false;
        QTest::newRow("WPA, AES") << 2 << 1 << true << false;
    }
    void controlEnablingFollowsTheCombination() {
        QFETCH(int, auth);
        QFETCH(int, encryption);
        QFETCH(bool, preSharedKey);
        QFETCH(bool, wepKeys);
        SecurityWindow w;
        // Start from the opposite of what is expected, so every control must move.
        w.preset(wepKeys ? 2 : 1, 0);
        // This second preset must undo the first. For open with WEP the window comes from WPA-PSK,
        // so the pre-shared key field has to go off and the twelve WEP controls have to come on.
        w.preset(auth, encryption);
        QCOMPARE(w.o().WPAPreSharedKey->isEnabled(), preSharedKey);
        for (std::size_t i = 0; i < 4; ++i) {
            QCOMPARE(w.o().WEPKeyRadio[i]->isEnabled(), wepKeys);
            QCOMPARE(w.o().WEPKeyCombo[i]->isEnabled(), wepKeys);
            QCOMPARE(w.o().WEPKeyText[i]->isEnabled(), wepKeys);
        }
    }

    void noAuthenticationSelectedLeavesEverythingAsItWas() {
        SecurityWindow w;
        w.preset(1, 1);
        // With index -1 the handler has no family to apply, so the list, the choice, the flag and
        // the enabled fields must all stay as Shared Key with WEP left them.
        w.o().AuthenType->setCurrentIndex(-1);
        w.rules->OnSelchangeAuthType();
        QCOMPARE(w.encryptionEntries(), QStringList({"NONE", "WEP"}));
        QCOMPARE(w.rules->getEncryTypeCombo(), 1);
        QCOMPARE(w.rules->selFlag, 0);
        QVERIFY(w.o().WEPKeyText[0]->isEnabled());
    }

    void presettingSelectsWithoutSignalsOrRules() {
        SecurityWindow w;
        // The spies are set up after loading, so only signals sent from here on are counted.
        QSignalSpy authChanged(w.o().AuthenType, &QComboBox::currentIndexChanged);
        QSignalSpy encryptionChanged(w.o().EncryType, &QComboBox::currentIndexChanged);
        w.rules->setAuthenTypeCombo(2);
        w.rules->setEncryTypeCombo(1);
        QCOMPARE(w.rules->getAuthenTypeCombo(), 2);
        // WPA-PSK is selected by now, but the list still holds the WEP entries: the setter changes
        // the index and leaves the rules to the handler.
        QCOMPARE(w.encryptionEntries(), QStringList({"NONE", "WEP"}));
        QVERIFY(!w.o().WPAPreSharedKey->isEnabled());
        w.rules->OnSelchangeAuthType();
        // Checked after the handler too, which swaps the whole list, so replacing the entries must
        // not send a change signal either.
        QCOMPARE(authChanged.count(), 0);
        QCOMPARE(encryptionChanged.count(), 0);
    }

    void verifyKeyShowsTheFirstFault_data() {
        QTest::addColumn<int>("auth");
        QTest::addColumn<int>("encryption");
        // Counts from 0, while the alerts number the keys from 1: transmit 1 with an empty key
        // gives an alert about key 2.
        QTest::addColumn<int>("transmit");  // 0..3
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("preSharedKey");
        QTest::addColumn<QString>("alert");  // empty when VerifyKey says YES

        const QList<int> hex{0, 0, 0, 0};
        const QString hex10 = "0123456789";
        const QString hex26 = "0123456789abcdefABCDEF0123";
        auto hexAlert = [](int k) {
            return QStringLiteral("Invalid WEP key %1 length. WEP should be 10 or 26 hexadecimal digits.").arg(k);
        };
        auto asciiAlert = [](int k) {
            return QStringLiteral("Invalid WEP key %1 length. WEP should be 5 or 13 ASCII characters.").arg(k);
        };
        const QString shortPsk = "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters.";
        const QString notHexPsk =
            "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 64 hexadecimal digital.";
        const QString tooLongPsk = "A passphrase has 8 to 63 characters; 64 characters must all be hexadecimal digits";
        const QString notPrintablePsk =
            "Invalid WPA Pre-Shared key. WPA-PSK passphrase should use printable ASCII characters.";
        // None of these has a valid length in either type, so a row that passes with them shows
        // that the keys were not looked at.
        const QStringList junk{"x", "yy", "zzz", "w"};

        QTest::newRow("open NONE checks nothing") << 0 << 0 << 0 << hex << junk << "" << "";
        QTest::newRow("shared NONE checks the keys") << 1 << 0 << 0 << hex << junk << "" << hexAlert(1);
        QTest::newRow("open WEP checks the keys") << 0 << 1 << 0 << hex << junk << "" << hexAlert(1);
        // Being empty is a fault only for the selected key; the next row leaves the other three
        // empty and passes.
        QTest::newRow("selected key 2 empty")
            << 1 << 1 << 1 << hex << QStringList({hex10, "", hex26, hex10}) << "" << hexAlert(2);
        QTest::newRow("others may be empty")
            << 1 << 1 << 1 << hex << QStringList({"", hex10, "", ""}) << "" << "";
        QTest::newRow("key 3 by its own ASCII type")
            << 1 << 1 << 1 << QList<int>({0, 0, 1, 0}) << QStringList({hex10, hex10, "seven77", ""}) << ""
            << asciiAlert(3);
        // Each key is judged by its own type. Ten digits are a valid hexadecimal key, but key 3 is
        // set to ASCII, where only 5 or 13 characters will do.
        QTest::newRow("ten hex digits are no ASCII key")
            << 0 << 1 << 0 << QList<int>({0, 1, 1, 0}) << QStringList({hex10, "abcde", hex10, ""}) << ""
            << asciiAlert(3);
        QTest::newRow("mixed types all valid")
            << 0 << 1 << 0 << QList<int>({0, 1, 1, 0}) << QStringList({hex26, "abcde", "thirteen char", hex10})
            << "" << "";
        // Keys 1 and 4 are both bad. Key 4 transmits, so it is judged before the others and its
        // alert is the one shown.
        QTest::newRow("selected key judged first")
            << 1 << 1 << 3 << hex << QStringList({"bad", hex10, hex10, "bad"}) << "" << hexAlert(4);
        QTest::newRow("hex key with a G") << 1 << 1 << 0 << hex << QStringList({"012345678G", "", "", ""}) << ""
                                          << "WEP key 1 is not hexadecimal";
        QTest::newRow("hex key 2 with a G behind a valid key 1")
            << 1 << 1 << 0 << hex << QStringList({hex10, "012345678G", "", ""}) << "" << "WEP key 2 is not hexadecimal";
        // Six characters including a G break two rules; the length is tested first, so the alert
        // is about the length.
        QTest::newRow("short hex key with a G is judged by its length")
            << 1 << 1 << 0 << hex << QStringList({"01234G", "", "", ""}) << "" << hexAlert(1);
        // With no authentication selected the encryption entry decides, and WEP is enough to have
        // the keys checked.
        QTest::newRow("no authentication but WEP checks the keys")
            << -1 << 1 << 0 << hex << junk << "" << hexAlert(1);
        // The text is five characters but six bytes in UTF-8, because the last letter takes two,
        // so it misses the length of 5.
        QTest::newRow("ASCII length counts bytes")
            << 1 << 1 << 0 << QList<int>({1, 0, 0, 0}) << QStringList({QString::fromUtf8("abcd\xc3\xa9"), "", "", ""})
            << "" << asciiAlert(1);
        // A key with no type chosen has no length rule to break, so any text passes.
        QTest::newRow("selected key without a type")
            << 1 << 1 << 0 << QList<int>({-1, 0, 0, 0}) << QStringList({"anything at all", "", "", ""}) << ""
            << "";
        QTest::newRow("WPA ignores the WEP keys") << 2 << 0 << 0 << hex << junk << "a passphrase" << "";
        QTest::newRow("WPA seven") << 2 << 0 << 0 << hex << junk << "1234567" << shortPsk;
        QTest::newRow("WPA eight") << 2 << 1 << 0 << hex << junk << "12345678" << "";
        QTest::newRow("WPA sixty-three") << 2 << 0 << 0 << hex << junk << QString(63, 'p') << "";
        QTest::newRow("WPA sixty-four hex") << 2 << 0 << 0 << hex << junk << QString(32, 'a') + QString(32, 'F')
                                            << "";
        QTest::newRow("WPA sixty-four with one G")
            << 2 << 0 << 0 << hex << junk << QString(63, 'a') + "G" << notHexPsk;
        QTest::newRow("WPA sixty-five") << 2 << 0 << 0 << hex << junk << QString(65, 'a') << tooLongPsk;
        QTest::newRow("WPA not ASCII")
            << 2 << 0 << 0 << hex << junk << QString::fromUtf8("caf\xc3\xa9 au lait") << notPrintablePsk;
    }
    void verifyKeyShowsTheFirstFault() {
        QFETCH(int, auth);
        QFETCH(int, encryption);
        QFETCH(int, transmit);
        QFETCH(QList<int>, types);
        QFETCH(QStringList, keys);
        QFETCH(QString, preSharedKey);
        QFETCH(QString, alert);
        SecurityWindow w;
        // The combination comes first, since it fills the encryption list and enables the fields;
        // the texts and types are put in afterwards.
        w.preset(auth, encryption);
        for (std::size_t i = 0; i < 4; ++i) {
            w.o().WEPKeyCombo[i]->setCurrentIndex(types[static_cast<qsizetype>(i)]);
            w.o().WEPKeyText[i]->setText(keys[static_cast<qsizetype>(i)]);
        }
        // The radio buttons share a parent and are exclusive by default, so checking one clears
        // the one checked while loading.
        w.o().WEPKeyRadio[static_cast<std::size_t>(transmit)]->setChecked(true);
        w.o().WPAPreSharedKey->setText(preSharedKey);

        const BOOL verdict = w.rules->VerifyKey();

        QCOMPARE(verdict, alert.isEmpty() ? YES : NO);
        if (alert.isEmpty()) {
            QCOMPARE(responder->alerts.size(), std::size_t{0});
        } else {
            // Exactly one alert is expected even when several fields are wrong: the junk keys hold
            // four faults, and the check stops at the first.
            QCOMPARE(responder->alerts.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(responder->alerts[0].message), alert);
            QCOMPARE(QString::fromStdString(responder->alerts[0].informative), QString());
        }
        // The window keeps the user's entries.
        QCOMPARE(w.o().WPAPreSharedKey->text(), preSharedKey);
        QCOMPARE(w.o().WEPKeyText[3]->text(), keys[3]);
    }

    void eachKeyFieldShowsWhatItAccepts() {
        SecurityWindow w;
        for (QLineEdit* key : w.o().WEPKeyText) {
            QCOMPARE(key->placeholderText(), QStringLiteral("5 or 13 characters, or 10 or 26 hexadecimal digits"));
        }
        QCOMPARE(w.o().WPAPreSharedKey->placeholderText(),
                 QStringLiteral("8 to 63 characters, or 64 hexadecimal digits"));
    }

    // After the warning the focus is on the field it refused, its text selected
    // so that typing replaces it.
    void aRefusalPutsTheFocusOnTheRefusedField() {
        SecurityWindow w;
        w.root.show();
        w.root.activateWindow();
        // Qt reports a focus widget only for an active window, so the focus checks below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w.root));
        // The preset enables the key fields; a disabled field cannot take the focus.
        w.preset(1, 1);
        w.o().WEPKeyText[0]->setText("0123456789");
        w.o().WEPKeyText[2]->setText("012345678G");
        // The focus starts on key 1, so finding it on key 3 proves that VerifyKey moved it. Key 1
        // is valid and key 2 is empty but not selected, which makes key 3 the first fault.
        w.o().WEPKeyText[0]->setFocus();
        QCOMPARE(w.rules->VerifyKey(), NO);
        QCOMPARE(responder->alerts.back().message, std::string("WEP key 3 is not hexadecimal"));
        QCOMPARE(QApplication::focusWidget(), w.o().WEPKeyText[2]);
        // Ten characters is the whole text of the field.
        QCOMPARE(w.o().WEPKeyText[2]->selectedText().size(), 10);

        w.preset(2, 0);
        w.o().WPAPreSharedKey->setText("short");
        QCOMPARE(w.rules->VerifyKey(), NO);
        QCOMPARE(QApplication::focusWidget(), w.o().WPAPreSharedKey);
    }

    void typingAKeyCountsItsCharacters() {
        SecurityWindow w;
        w.preset(1, 1);
        // Simulated key presses go through the field as a user's typing would, unlike setText in
        // the other tests.
        QTest::keyClicks(w.o().WEPKeyText[0], "0123456789");
        QCOMPARE(w.rules->VerifyKey(), YES);
        QTest::keyClick(w.o().WEPKeyText[0], Qt::Key_Backspace);
        // One character less leaves nine, which is no valid length. The earlier check passed
        // without an alert, so the count below is one.
        QCOMPARE(w.rules->VerifyKey(), NO);
        QCOMPARE(responder->alerts.size(), std::size_t{1});
    }

    void convertingTheKeysFillsMaterialAndLengths() {
        SecurityWindow w;
        // Shared Key converts the keys even with NONE selected, in line with the rule that enables
        // their fields.
        w.preset(1, 0);
        for (auto& material : w.rules->KeyMaterial) {
            // The filler makes it visible which bytes the conversion writes and which it leaves
            // alone.
            material.fill(0xEE);
        }
        w.o().WEPKeyText[0]->setText("0123456789abcdefABCDEF0123");
        w.o().WEPKeyText[1]->setText("");
        w.o().WEPKeyCombo[2]->setCurrentIndex(1);
        w.o().WEPKeyText[2]->setText("Hello");
        w.o().WEPKeyCombo[3]->setCurrentIndex(-1);
        w.o().WEPKeyText[3]->setText(QString(40, 'B'));

        w.rules->ConvertKeys();

        using Material = std::array<UCHAR, 14>;
        // 26 digits give 13 bytes, the empty text gives 0, "Hello" gives 5, and the 40 letters
        // without a type are taken as characters and cut to 13.
        QCOMPARE(w.rules->KeyLen, (std::array<UCHAR, 4>{13, 0, 5, 13}));
        QCOMPARE(w.rules->KeyMaterial[0],
                 (Material{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xab, 0xcd, 0xef, 0x01, 0x23, 0}));
        // An empty key clears the whole block, so no filler is left in it.
        QCOMPARE(w.rules->KeyMaterial[1], Material{});
        // A short key writes its five bytes and a terminator; the eight bytes behind them keep
        // what was there.
        QCOMPARE(w.rules->KeyMaterial[2],
                 (Material{'H', 'e', 'l', 'l', 'o', 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
        QCOMPARE(w.rules->KeyMaterial[3],
                 (Material{'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 'B', 0}));
    }

    void keysAreLeftAloneWhenWepIsNotInUse() {
        // Open System with NONE and WPA-PSK with TKIP are both combinations in which the WEP
        // fields are disabled.
        for (auto [auth, encryption] : {std::pair{0, 0}, std::pair{2, 0}}) {
            SecurityWindow w;
            w.preset(auth, encryption);
            // The values are made up so that a conversion would show: the ten digits entered below
            // would turn the first length into 5 and the others into 0.
            w.rules->KeyLen = {1, 2, 3, 4};
            w.rules->KeyMaterial[0].fill(0x11);
            w.o().WEPKeyText[0]->setText("0123456789");
            w.rules->ConvertKeys();
            QCOMPARE(w.rules->KeyLen, (std::array<UCHAR, 4>{1, 2, 3, 4}));
            QCOMPARE(w.rules->KeyMaterial[0][0], UCHAR{0x11});
        }
    }

    void theTransmitKeyIsTheFirstRadioOn() {
        SecurityWindow w;
        w.preset(0, 1);
        for (std::size_t k = 0; k < 4; ++k) {
            // The preset has enabled the buttons; a click on a disabled one would do nothing.
            w.o().WEPKeyRadio[k]->click();
            QCOMPARE(w.rules->TransmitKeyIndex(), static_cast<int>(k));
        }
        for (QRadioButton* radio : w.o().WEPKeyRadio) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusivity has to be turned off before the button can be cleared.
            radio->setAutoExclusive(false);
            radio->setChecked(false);
        }
        // With no button on, the first key is the fallback, so the result remains a valid index.
        QCOMPARE(w.rules->TransmitKeyIndex(), 0);
    }

    void rulesWorkInsideATabPageAndSkipMissingOutlets() {
        // The editor keeps its controls on a tab page; a window may also lack some.
        QTabWidget window;
        auto* page = new QWidget;
        // The tab widget takes over the page and the controls on it. They are not direct children
        // of the window, so the lookup has to search deeper levels.
        window.addTab(page, "Security");
        auto* auth = new QComboBox(page);
        auth->setObjectName("AuthenType");
        auth->addItems({"Open System", "Shared Key", "WPA-PSK"});
        auto* encryption = new QComboBox(page);
        encryption->setObjectName("EncryType");
        auto* keyType = new QComboBox(page);
        keyType->setObjectName("WEPKey1Combo");
        keyType->addItems({"Hexadecimal", "ASCII"});
        auto* keyText = new QLineEdit(page);
        keyText->setObjectName("WEPKey1Text");
        SecurityRules rules(SecurityOutlets::find(window));
        // Only four controls exist here. Everything below must work with the other outlets
        // missing, among them the radio buttons and the pre-shared key field.
        QCOMPARE(rules.outlets().WEPKeyText[0], keyText);

        rules.setAuthenTypeCombo(1);
        rules.OnSelchangeAuthType();
        QCOMPARE(encryption->count(), 2);
        QVERIFY(keyText->isEnabled());
        keyText->setText("0123456789");
        // Key 1 is judged although there is no radio button to select it, and the three absent key
        // fields raise no fault.
        QCOMPARE(rules.VerifyKey(), YES);
        rules.ConvertKeys();
        // Ten digits give five bytes; keys without a field get length 0.
        QCOMPARE(rules.KeyLen, (std::array<UCHAR, 4>{5, 0, 0, 0}));
        QCOMPARE(rules.TransmitKeyIndex(), 0);

        rules.setAuthenTypeCombo(2);
        rules.OnSelchangeAuthType();
        // Without a pre-shared key field the text counts as empty, so the user gets the alert for
        // a short key.
        QCOMPARE(rules.VerifyKey(), NO);
        QCOMPARE(responder->alerts.size(), std::size_t{1});
        QCOMPARE(responder->alerts[0].message,
                 std::string("Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 characters."));
    }

    void keyFieldsAreMaskedAndCannotBeCopied() {
        SecurityWindow w;
        w.preset(2, 0);
        // A known clipboard text is placed first, so the comparison at the end shows whether any
        // of the copies got through.
        QApplication::clipboard()->setText("before");
        for (QLineEdit* field : {w.o().WPAPreSharedKey, w.o().WEPKeyText[0], w.o().WEPKeyText[3]}) {
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            field->setText("secret passphrase");
            field->selectAll();
            // QLineEdit copies nothing unless its echo mode is Normal, so selecting the text and
            // copying it must leave the clipboard as it was.
            field->copy();
            QVERIFY(field->displayText() != field->text());
        }
        QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    }

private:
    // Receives the alerts that VerifyKey raises, so tests can read their number and text and no
    // dialog waits for an answer.
    std::unique_ptr<toolkit::ScriptedResponder> responder;
};

// The macro supplies main with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(SecurityRulesTest)
#include "SecurityRulesTest.moc"
