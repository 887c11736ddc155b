// The survey page and its two dialogs used without a mouse and through a
// screen reader: the focus chain, Enter on a row, the dialogs' first focus and
// title, accessible names, buddy labels and mnemonics.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "SurveyPane.h"
#include "WidgetChecks.h"
#include "records/Oids.h"
#include "pages/survey/AccessPointTableModel.h"

using namespace surveytest;

namespace {

// Puts the page on screen at a fixed size and activates its window, because keyboard focus and key
// events follow the active window. A failed check here ends this helper alone; the calling test
// carries on with the failure recorded.
void showSurvey(SurveyPane& pane) {
    pane.surveyView->resize(900, 420);
    pane.mainWindow.resize(900, 420);
    QVERIFY(widgetchecks::activate(pane.mainWindow));
}

// QDialog::focusWidget names the child that has the focus, or would get it once the window is
// active, so the answer does not depend on the window manager. With no such child the result is an
// empty string, and the caller's comparison fails instead of following a null pointer.
QString focusedName(const QDialog& dialog) {
    return dialog.focusWidget() != nullptr ? dialog.focusWidget()->objectName() : QString();
}

}  // namespace

// Each test builds its own SurveyPane and drives the page through it. Qt Test runs the private
// slots one by one, and a slot ending in _data supplies the rows for the test of the same name.
class SurveyAccessTest final : public QObject {
    Q_OBJECT

private slots:
    void tabLeavesTheListAndReachesEveryButton();
    void enterOnARowSendsWhatConnectSends_data();
    void enterOnARowSendsWhatConnectSends();
    void enterWithoutASelectionDoesNothing();
    void arrowKeysMoveTheSelection();
    void securityDialogOpensOnTheKeyInUseAndNamesTheNetwork();
    void hiddenNetworkDialogOpensOnItsNameField();
    void dialogsWalkTheirWholeFocusChain();
    void everyControlIsNamedForScreenReaders();
    void mnemonicsDoNotClash();
};

void SurveyAccessTest::tabLeavesTheListAndReachesEveryButton() {
    SurveyPane pane;
    pane.bringUp();
    showSurvey(pane);
    QVERIFY(pane.select("CafeOpen"));  // Connect and Add to Profile are enabled now
    // Collected after the selection, because a disabled button cannot take the focus and would be
    // absent from the chain.
    const QList<QWidget*> controls = widgetchecks::focusableControls(pane.view());
    // The List/Channels toggle above the list comes first (one stop: the arrow
    // keys move between its two buttons), then the list.
    QCOMPARE(controls.front(), pane.view().findChild<QWidget*>(QStringLiteral("ShowList")));
    // Index 1 puts the list directly behind the toggle at index 0, with no other stop between
    // them.
    QCOMPARE(controls.indexOf(&pane.apList()), 1);
    // The toggle, the list and at least one button. With fewer controls the chain check below
    // would have next to nothing to walk and could pass without proving much.
    QVERIFY(controls.size() >= 3);
    const QStringList problems = widgetchecks::focusChainProblems(controls);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Qt has separate codes for the main Return key and the keypad's Enter, so each gets a row. The
// code travels as an int and is cast back to Qt::Key when the key is sent.
void SurveyAccessTest::enterOnARowSendsWhatConnectSends_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

// The Connect button supplies the expected result: its requests are recorded first, then the key
// press must produce the same series with the same final input. That way a change in how a network
// is joined does not need to be repeated here.
void SurveyAccessTest::enterOnARowSendsWhatConnectSends() {
    QFETCH(int, key);
    SurveyPane pane;
    pane.bringUp();
    showSurvey(pane);

    QVERIFY(pane.select("CafeOpen"));
    auto* connect = pane.view().findChild<QAbstractButton*>(QStringLiteral("Connect"));
    QTest::mouseClick(connect, Qt::LeftButton);
    // Stored by value, because the journal behind it is cleared before the second attempt.
    const std::vector<ULONG> byButton = pane.oids();
    QVERIFY(!byButton.empty());
    QCOMPARE(byButton.back(), OID_802_11_BSSID);
    // A copy as well: `const auto` drops any reference, so the bytes outlive clearJournal().
    const auto buttonTarget = pane.journal().back().input;

    // Without this the second reading would hold the button's requests followed by the key's, and
    // could not equal the first.
    pane.card.clearJournal();
    QVERIFY(pane.select("CafeOpen"));
    pane.apList().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&pane.apList(), static_cast<Qt::Key>(key));
    QCOMPARE(pane.oids(), byButton);
    QCOMPARE(pane.journal().back().input, buttonTarget);
    // An alert here would mean that Enter had taken the path for a missing selection instead of
    // connecting.
    QVERIFY(pane.responder.alerts.empty());
}

// Enter on the list stays silent when no row is selected. A direct OnConnect call in the same
// state shows an alert, so the key must not simply be passed on to it.
void SurveyAccessTest::enterWithoutASelectionDoesNothing() {
    SurveyPane pane;
    pane.bringUp();
    showSurvey(pane);
    pane.apList().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&pane.apList(), Qt::Key_Return);
    QVERIFY(pane.journal().empty());
    QVERIFY(pane.responder.alerts.empty());
}

void SurveyAccessTest::arrowKeysMoveTheSelection() {
    SurveyPane pane;
    pane.bringUp();
    showSurvey(pane);
    pane.apList().setFocus(Qt::TabFocusReason);
    // Selected after the focus is set, so the starting row is the one chosen here. The network
    // needs a row below it for the Down key to have somewhere to go.
    QVERIFY(pane.select("CafeOpen"));
    const int first = pane.apList().currentIndex().row();
    QTest::keyClick(&pane.apList(), Qt::Key_Down);
    // One selected row means that the selection moved along with the current row and was not
    // extended over both.
    QCOMPARE(pane.apList().selectionModel()->selectedRows().size(), 1);
    QCOMPARE(pane.apList().selectionModel()->selectedRows().front().row(), first + 1);
}

// OnConnect opens the dialog and the handler registered beforehand works it, so the observations
// are stored in locals and compared after OnConnect has returned. Each dialog is cancelled, which
// ends the attempt before anything is joined.
void SurveyAccessTest::securityDialogOpensOnTheKeyInUseAndNamesTheNetwork() {
    SurveyPane pane;
    pane.bringUp();
    QString focused;
    QString title;
    // Reads the focus before it clicks, since a click may move it. The same lambda serves several
    // dialogs and overwrites both strings each time, so they must be compared before the next
    // OnConnect.
    const auto look = [&](QDialog& dialog) {
        focused = focusedName(dialog);
        title = dialog.windowTitle();
        click(dialog, "WEPSettingCancel");
    };

    pane.responder.expectSheet(look);
    QVERIFY(pane.select("LabWPA-AES"));
    pane.survey.OnConnect();
    QCOMPARE(focused, QStringLiteral("WPAPreSharedKey"));
    QCOMPARE(title, QStringLiteral("Security settings for LabWPA-AES"));

    pane.responder.expectSheet(look);
    QVERIFY(pane.select("HomeWEP64"));
    pane.survey.OnConnect();
    QCOMPARE(focused, QStringLiteral("WEPKey1Text"));
    QCOMPARE(title, QStringLiteral("Security settings for HomeWEP64"));

    // The transmit key chosen last time is the one in use next time.
    pane.responder.expectSheet([&](QDialog& dialog) {
        // The choice of key 3 has to survive although the dialog is cancelled; the next opening
        // must then focus the text field of key 3 and not that of key 1.
        check(dialog, "WEPKey3Radio");
        click(dialog, "WEPSettingCancel");
    });
    QVERIFY(pane.select("OfficeWEP128"));
    pane.survey.OnConnect();
    pane.responder.expectSheet(look);
    QVERIFY(pane.select("OfficeWEP128"));
    pane.survey.OnConnect();
    QCOMPARE(focused, QStringLiteral("WEPKey3Text"));

    // A hidden WPA network is named by what was typed for it.
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "HiddenSSIDText", QStringLiteral("HiddenLab"));
        click(dialog, "HiddenSSIDOK");
    });
    // Handlers are used up in the order they are registered: the name dialog comes first, and the
    // security dialog follows once the name is confirmed.
    pane.responder.expectSheet(look);
    // Found by its address, because a hidden network's SSID cell is empty and cannot be searched
    // for.
    pane.apList().selectRow(pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07")));
    pane.survey.OnConnect();
    QCOMPARE(title, QStringLiteral("Security settings for HiddenLab"));
    QCOMPARE(focused, QStringLiteral("WPAPreSharedKey"));
}

// Goes through the name dialog twice and cancels it both times. The first pass leaves a name in
// the field, and the second must find that name fully selected, so that typing replaces it.
void SurveyAccessTest::hiddenNetworkDialogOpensOnItsNameField() {
    SurveyPane pane;
    pane.bringUp();
    QString focused;
    QString selected;
    for (int attempt = 0; attempt < 2; ++attempt) {
        pane.responder.expectSheet([&](QDialog& dialog) {
            focused = focusedName(dialog);
            // Must be read before typeInto, which changes the field and with it the selection.
            selected = dialog.findChild<QLineEdit*>(QStringLiteral("HiddenSSIDText"))->selectedText();
            typeInto(dialog, "HiddenSSIDText", QStringLiteral("HiddenLab"));
            click(dialog, "HiddenSSIDCancel");
        });
        pane.apList().selectRow(pane.rowOf("BSSID", QStringLiteral("02-00-5E-10-00-07")));
        pane.survey.OnConnect();
        QCOMPARE(focused, QStringLiteral("HiddenSSIDText"));
    }
    QCOMPARE(selected, QStringLiteral("HiddenLab"));  // last time's name, ready to be typed over
}

void SurveyAccessTest::dialogsWalkTheirWholeFocusChain() {
    SurveyPane pane;
    // Each setting brings a different group of fields into use, so the chain is collected anew for
    // each one after the change handler has run.
    for (const int authentication : {0, 2}) {  // WEP keys in use, then the pre-shared key
        pane.security.setAuthenTypeCombo(authentication);
        pane.security.OnSelchangeAuthType();
        QVERIFY(widgetchecks::activate(*pane.securityWindow));
        const QStringList problems =
            widgetchecks::focusChainProblems(widgetchecks::focusableControls(*pane.securityWindow));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        pane.securityWindow->hide();
    }
    // OK is enabled, and in the chain, once there is a name.
    pane.hiddenWindow->findChild<QLineEdit*>("HiddenSSIDText")->setText(QStringLiteral("HiddenLab"));
    QVERIFY(widgetchecks::activate(*pane.hiddenWindow));
    const QList<QWidget*> controls = widgetchecks::focusableControls(*pane.hiddenWindow);
    // An exact count catches a control that drops out as well as one that slips in. If OK were
    // still disabled, the count would be 2.
    QCOMPARE(controls.size(), 3);  // the name, Cancel, OK
    const QStringList problems = widgetchecks::focusChainProblems(controls);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void SurveyAccessTest::everyControlIsNamedForScreenReaders() {
    SurveyPane pane;
    // The casts give the braced list a single element type; the three windows are held through
    // different pointer types.
    for (const QWidget* root : {static_cast<const QWidget*>(pane.surveyView),
                                static_cast<const QWidget*>(pane.securityWindow),
                                static_cast<const QWidget*>(pane.hiddenWindow)}) {
        // The three kinds of problem are gathered before the check, so that one failure lists
        // everything wrong in a window, with the window's object name in front.
        QStringList problems = widgetchecks::unnamedControls(*root);
        problems << widgetchecks::controlsWithoutBuddy(*root);
        problems << widgetchecks::maskedFieldsNotAnnouncedAsPasswords(*root);
        QVERIFY2(problems.isEmpty(), qPrintable(root->objectName() + QStringLiteral(": ") +
                                                problems.join(QStringLiteral("; "))));
    }
    QCOMPARE(pane.apList().accessibleName(), QStringLiteral("Network list"));
    // The lookup is dereferenced at once, so the field name passed in must exist in the security
    // dialog.
    const auto named = [&](const char* field) {
        return pane.securityWindow->findChild<QWidget*>(QLatin1String(field))->accessibleName();
    };
    QCOMPARE(named("WEPKey1Text"), QStringLiteral("WEP key 1"));
    QCOMPARE(named("WEPKey4Combo"), QStringLiteral("Key 4 type"));
    QCOMPARE(named("WPAPreSharedKey"), QStringLiteral("WPA pre-shared key"));
    QCOMPARE(named("AuthenType"), QStringLiteral("Authentication"));
    // What the accessibility bus reads for a combo box is its buddy label's name.
    auto* label = pane.securityWindow->findChild<QLabel*>(QStringLiteral("WEPKey2ComboLabel"));
    QCOMPARE(label->buddy()->objectName(), QStringLiteral("WEPKey2Combo"));
    QCOMPARE(label->accessibleName(), QStringLiteral("Key 2 type"));
}

void SurveyAccessTest::mnemonicsDoNotClash() {
    SurveyPane pane;
    for (const QWidget* root : {static_cast<const QWidget*>(pane.surveyView),
                                static_cast<const QWidget*>(pane.securityWindow),
                                static_cast<const QWidget*>(pane.hiddenWindow)}) {
        // Each window is checked by itself, because an Alt letter has to be unique within one
        // window and may be used again in another.
        const QStringList clashes = widgetchecks::mnemonicClashes({root});
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
    }
    // text() returns the caption with its ampersand, so this pins the mnemonic as well as the
    // wording: Alt+R here and Alt+C for the next button.
    QCOMPARE(pane.view().findChild<QAbstractButton*>(QStringLiteral("StartScan"))->text(), QStringLiteral("&Rescan"));
    QCOMPARE(pane.view().findChild<QAbstractButton*>(QStringLiteral("Connect"))->text(), QStringLiteral("&Connect"));
}

QTEST_MAIN(SurveyAccessTest)
#include "SurveyAccessTest.moc"
