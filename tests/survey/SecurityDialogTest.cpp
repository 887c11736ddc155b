// The security settings dialog on its own: what it hands to the survey page,
// what it keeps between uses, and that its key fields keep their secrets.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "SurveyPane.h"
#include "platform/toolkit/Sheets.h"

using namespace surveytest;

namespace {

// Runs the dialog as the connect action does: preset, clear, sheet.
int runDialog(SurveyPane& pane, int authen, int encry, toolkit::ScriptedResponder::SheetScript script) {
    // Each type is set and then its change handler called, authentication before encryption.
    // Clearing the text afterwards means every run starts with empty key fields, while the combos
    // and the transmit radio keep what an earlier run on the same pane left.
    pane.security.setAuthenTypeCombo(authen);
    pane.security.OnSelchangeAuthType();
    pane.security.setEncryTypeCombo(encry);
    pane.security.OnSelchangeEncryptionType();
    pane.security.clearText();
    // The script has to be queued before the sheet runs, since runSheet hands back the dialog's
    // result: 1 after an accepted OK, 0 after Cancel.
    pane.responder.expectSheet(std::move(script));
    return toolkit::runSheet(*pane.securityWindow);
}

// Takes the key number as the dialog shows it, 1 to 4, and copies only the bytes in use. With
// KeyLen {13, 0, 5, 0}, key 3 reads index 2 and gives five bytes; a length of 0 gives an empty
// vector.
std::vector<UCHAR> material(const ConnectSettings& s, int key) {
    const auto index = static_cast<std::size_t>(key - 1);
    return {s.KeyMaterial[index].begin(), s.KeyMaterial[index].begin() + s.KeyLen[index]};
}

}  // namespace

// Every slot builds its own pane, so settings carry over only between runs inside one slot.
class SecurityDialogTest final : public QObject {
    Q_OBJECT
private slots:
    void wpaHandsOverTheTextAndTheLastWepKeys();
    void wepKeysAreConvertedByTheirTypes();
    void transmitKeyIsTheFirstRadioOn();
    void refusedKeysHandNothingOver();
    void reopeningClearsKeysButKeepsTypesAndTransmitKey();
    void keyFieldsAreMaskedAndCannotBeCopied();
};

void SecurityDialogTest::wpaHandsOverTheTextAndTheLastWepKeys() {
    SurveyPane pane;
    const int code = runDialog(pane, 2, 0, [](QDialog& dialog) {
        typeInto(dialog, "WPAPreSharedKey", "a passphrase");
        click(dialog, "WEPSettingOK");
    });
    QCOMPARE(code, 1);
    const ConnectSettings& s = pane.survey.receivedSettings();
    QCOMPARE(s.AuthenType, 2);
    QCOMPARE(s.EncryType, 0);
    // Twelve characters with the space, no terminator counted.
    QCOMPARE(s.WPAPSKlen, 12);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.WPAPSK.data()), s.WPAPSKlen), QByteArray("a passphrase"));
    QCOMPARE(s.KeyLen, (std::array<UCHAR, 4>{}));  // never converted

    // This run leaves WEP key 1 behind. The WPA run after it types no WEP key, so the five bytes
    // checked at the end can only come from here.
    runDialog(pane, 0, 1, [](QDialog& dialog) {
        typeInto(dialog, "WEPKey1Text", "1A2B3C4D5E");
        click(dialog, "WEPSettingOK");
    });
    runDialog(pane, 2, 0, [](QDialog& dialog) {
        typeInto(dialog, "WPAPreSharedKey", "another passphrase");
        click(dialog, "WEPSettingOK");
    });
    QCOMPARE(pane.survey.receivedSettings().WPAPSKlen, 18);
    QCOMPARE(material(pane.survey.receivedSettings(), 1), (std::vector<UCHAR>{0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

void SecurityDialogTest::wepKeysAreConvertedByTheirTypes() {
    SurveyPane pane;
    runDialog(pane, 0, 1, [](QDialog& dialog) {
        // Key 1 stays at hexadecimal, where 26 digits make 13 bytes. Key 3 is switched to index 1,
        // which takes the characters as they are, so "hello" makes 5.
        typeInto(dialog, "WEPKey1Text", "0102030405060708090a0b0c0d");
        choose(dialog, "WEPKey3Combo", 1);
        typeInto(dialog, "WEPKey3Text", "hello");
        click(dialog, "WEPSettingOK");
    });
    const ConnectSettings& s = pane.survey.receivedSettings();
    QCOMPARE(s.KeyLen, (std::array<UCHAR, 4>{13, 0, 5, 0}));
    QCOMPARE(material(s, 1), (std::vector<UCHAR>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    QCOMPARE(material(s, 3), (std::vector<UCHAR>{'h', 'e', 'l', 'l', 'o'}));
    QCOMPARE(s.WPAPSKlen, 0);
}

void SecurityDialogTest::transmitKeyIsTheFirstRadioOn() {
    SurveyPane pane;
    runDialog(pane, 1, 1, [](QDialog& dialog) {
        typeInto(dialog, "WEPKey4Text", "abcdeabcde");
        check(dialog, "WEPKey4Radio");
        click(dialog, "WEPSettingOK");
    });
    // The index counts from zero, so the fourth radio gives 3.
    QCOMPARE(pane.survey.receivedSettings().SelKeyIndex, 3);
    QCOMPARE(pane.survey.receivedSettings().AuthenType, 1);
}

void SecurityDialogTest::refusedKeysHandNothingOver() {
    SurveyPane pane;
    const int code = runDialog(pane, 0, 1, [](QDialog& dialog) {
        // Three digits match neither accepted length, so OK raises the alert and leaves the sheet
        // open with its text. Cancel is then what ends the run.
        typeInto(dialog, "WEPKey1Text", "123");
        click(dialog, "WEPSettingOK");
        QVERIFY(dialog.isVisible());
        QCOMPARE(textOf(dialog, "WEPKey1Text"), QStringLiteral("123"));
        click(dialog, "WEPSettingCancel");
    });
    QCOMPARE(code, 0);
    QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
    QCOMPARE(pane.responder.alerts[0].message,
             std::string("Invalid WEP key 1 length. WEP should be 10 or 26 hexadecimal digits."));
    QCOMPARE(pane.survey.receivedSettings().KeyLen, (std::array<UCHAR, 4>{}));
    // The run was preset to encryption 1; a 0 here shows that the preset types were not handed
    // over either.
    QCOMPARE(pane.survey.receivedSettings().EncryType, 0);
}

void SecurityDialogTest::reopeningClearsKeysButKeepsTypesAndTransmitKey() {
    SurveyPane pane;
    runDialog(pane, 0, 1, [](QDialog& dialog) {
        choose(dialog, "WEPKey2Combo", 1);
        typeInto(dialog, "WEPKey2Text", "abcde");
        check(dialog, "WEPKey2Radio");
        click(dialog, "WEPSettingOK");
    });
    // Opened for WPA this time, so the WEP field must be disabled and the passphrase field
    // enabled, though the WEP choices are still held.
    runDialog(pane, 2, 0, [](QDialog& dialog) {
        for (const char* field : {"WEPKey1Text", "WEPKey2Text", "WEPKey3Text", "WEPKey4Text", "WPAPreSharedKey"}) {
            QVERIFY2(textOf(dialog, field).isEmpty(), field);
        }
        QCOMPARE(dialog.findChild<QComboBox*>("WEPKey2Combo")->currentIndex(), 1);
        QVERIFY(dialog.findChild<QRadioButton*>("WEPKey2Radio")->isChecked());
        QVERIFY(!dialog.findChild<QLineEdit*>("WEPKey2Text")->isEnabled());
        QVERIFY(dialog.findChild<QLineEdit*>("WPAPreSharedKey")->isEnabled());
        click(dialog, "WEPSettingCancel");
    });
    // Radio 2 as a zero-based index, still held after the second run was cancelled.
    QCOMPARE(pane.security.selFlag(), 1);
}

void SecurityDialogTest::keyFieldsAreMaskedAndCannotBeCopied() {
    SurveyPane pane;
    runDialog(pane, 0, 1, [](QDialog& dialog) {
        for (const char* name : {"WEPKey1Text", "WEPKey2Text", "WEPKey3Text", "WEPKey4Text", "WPAPreSharedKey"}) {
            auto* field = dialog.findChild<QLineEdit*>(QLatin1String(name));
            QVERIFY2(field->echoMode() == QLineEdit::Password, name);
        }
        auto* key = dialog.findChild<QLineEdit*>("WEPKey1Text");
        typeInto(dialog, "WEPKey1Text", "1A2B3C4D5E");
        // Without a selection, copy would do nothing in any echo mode and the check would prove
        // nothing.
        key->selectAll();
        // A known text goes in first, so that a copy that got through would show as a change.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        key->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        click(dialog, "WEPSettingCancel");
    });
}

QTEST_MAIN(SecurityDialogTest)
#include "SecurityDialogTest.moc"
