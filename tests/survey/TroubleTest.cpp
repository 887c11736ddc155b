// When a join cannot go ahead: networks the card cannot join are refused with
// their reason and nothing is sent, whatever way the user chose them; and each
// dialog, run from the keyboard alone, shows its warning over itself, gives the
// focus back to the refused field and then sends the join.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "SurveyPane.h"
#include "records/Oids.h"

using namespace surveytest;

namespace {

// Dismisses the next warning with Enter, once it is up, after checking whom it
// belongs to; `owner` is what its parent was.
void dismissNextWarningWithEnter(QWidget** owner) {
    // The warning runs its own event loop and blocks whoever raised it, so this must be armed
    // before the key press that brings it up; the timer then fires inside that loop. If the active
    // modal widget is not a message box, `owner` stays as it was, and the caller's comparison
    // fails.
    QTimer::singleShot(0, [owner] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        *owner = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// Types into the focused widget as a keyboard would.
void typeHere(const QString& text) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClicks(focused, text);
}

// The key goes to the focused field, not to a button, so the dialog's own handling of Enter is
// what gets tested.
void pressEnter() {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
}

// Typing replaces the selection. With an empty text nothing is typed and the old content stays
// selected, so the caller must delete it.
void selectAllAndType(const QString& text) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused != nullptr);
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, text);
}

// The requests of a WPA-PSK join in the order the card must see them: disassociate first, then the
// settings and the key, and the BSSID last, once everything it depends on is in place.
const std::vector<ULONG> kWpaPskJoin = {
    OID_802_11_DISASSOCIATE,      OID_802_11_INFRASTRUCTURE_MODE, OID_PRIV_PREAMBLE,
    OID_802_11_RTS_THRESHOLD,     OID_802_11_FRAGMENTATION_THRESHOLD, OID_802_11_AUTHENTICATION_MODE,
    OID_802_11_ENCRYPTION_STATUS, OID_PRIV_TX_POWER,              OID_PRIV_ADD_WPA_KEY,
    OID_802_11_POWER_MODE,        OID_802_11_BSSID};

}  // namespace

// Each test builds its own SurveyPane, so list, journal and answers start afresh. A slot ending in
// _data supplies the rows for the slot of the same name.
class TroubleTest final : public QObject {
    Q_OBJECT

private slots:
    void networksTheCardCannotJoinAreRefusedWithTheirReason_data();
    void networksTheCardCannotJoinAreRefusedWithTheirReason();
    void aMixedNetworkIsJoinedAsWpa();
    void tryingAgainANetworkNoLongerListedSaysSo();
    void securityDialogFromTheKeyboardAlone_data();
    void securityDialogFromTheKeyboardAlone();
    void hiddenNameDialogFromTheKeyboardAlone();
};

void TroubleTest::networksTheCardCannotJoinAreRefusedWithTheirReason_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("mayBeAdded");  // Add to Profile takes it in as the profile page does
    QTest::newRow("WPA2-only PSK") << "ModernRSN"
                                   << "ModernRSN offers WPA2 only, and this card cannot join WPA2-only networks"
                                   << false;
    QTest::newRow("WPA2-only 802.1X") << "CorpWPA2"
                                      << "CorpWPA2 offers WPA2 only, and this card cannot join WPA2-only networks"
                                      << false;
    // The one row that can be added to a profile although joining it is refused.
    QTest::newRow("WPA 802.1X") << "CorpWPA"
                                << "CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do" << true;
}

// Counts refusals as they build up: the button gives 1, the double click 2, Enter 3. Add to
// Profile then either calls the handler and leaves 3, or refuses as well and makes 4.
void TroubleTest::networksTheCardCannotJoinAreRefusedWithTheirReason() {
    QFETCH(QString, ssid);
    QFETCH(QString, why);
    QFETCH(bool, mayBeAdded);
    SurveyPane pane;
    pane.mainWindow.resize(800, 900);
    pane.view().resize(800, 900);
    pane.mainWindow.show();
    pane.mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pane.mainWindow));
    pane.bringUp();
    // The spies start after bringUp, so they count only what the user's actions cause.
    QSignalSpy refused(&pane.survey, &SiteSurveyController::refused);
    QSignalSpy joins(&pane.survey, &SiteSurveyController::joinRequested);
    int added = 0;
    pane.survey.setAddToProfileHandler([&added](const SurveyedNetwork&) { ++added; });

    // The connect button, a double click and Enter on the row.
    QVERIFY(pane.select(ssid));
    QTest::mouseClick(pane.view().findChild<QAbstractButton*>("Connect"), Qt::LeftButton);
    QTableView& table = pane.apList();
    // visualRect is in viewport coordinates, and a row scrolled out of sight would put the click
    // outside the viewport, so the row is brought into view first.
    table.scrollTo(table.currentIndex());
    const QRect cell = table.visualRect(table.currentIndex());
    QVERIFY2(table.viewport()->rect().contains(cell.center()), "the row is on screen");
    // The single click makes this cell the pressed one; Qt's item views treat a double click on a
    // cell not pressed before as a plain press. The count of 2 below also shows that a single
    // click alone refuses nothing.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(refused.size(), 2);
    pane.apList().setFocus();
    QTest::keyClick(&pane.apList(), Qt::Key_Return);
    QCOMPARE(refused.size(), 3);
    // Each spy entry is one emission's argument list; the reason is its first argument.
    for (const auto& said : refused) {
        QCOMPARE(said.at(0).toString(), why);
    }
    QVERIFY(pane.journal().empty());
    QVERIFY(pane.responder.sheetTitles.empty());
    QVERIFY(pane.responder.alerts.empty());  // said on the status line, never alerted
    QCOMPARE(joins.size(), 0);

    QTest::mouseClick(pane.view().findChild<QAbstractButton*>("AddToProfile"), Qt::LeftButton);
    QCOMPARE(added, mayBeAdded ? 1 : 0);
    QCOMPARE(refused.size(), mayBeAdded ? 3 : 4);
    QVERIFY(pane.journal().empty());
}

void TroubleTest::aMixedNetworkIsJoinedAsWpa() {
    SurveyPane pane;
    pane.bringUp();
    QSignalSpy refused(&pane.survey, &SiteSurveyController::refused);
    // The answer is queued before OnConnect, because the dialog opens and is answered within that
    // call. Both combo boxes are checked before anything is typed, so their values come from the
    // network, not from the test.
    pane.responder.expectSheet([](QDialog& dialog) {
        QCOMPARE(dialog.findChild<QComboBox*>("AuthenType")->currentIndex(), 2);
        QCOMPARE(dialog.findChild<QComboBox*>("EncryType")->currentIndex(), 0);  // TKIP, from the WPA element
        typeInto(dialog, "WPAPreSharedKey", "mixed passphrase");
        click(dialog, "WEPSettingOK");
    });
    QVERIFY(pane.select("MixedWPA"));
    pane.survey.OnConnect();
    QCOMPARE(refused.size(), 0);
    // The whole sequence must match, so an extra, absent or reordered request fails here.
    QCOMPARE(pane.oids(), kWpaPskJoin);
    QVERIFY(pane.card.associated());
}

void TroubleTest::tryingAgainANetworkNoLongerListedSaysSo() {
    SurveyPane pane;
    pane.bringUp();
    QSignalSpy refused(&pane.survey, &SiteSurveyController::refused);
    // This address is not in the list, so the attempt must end with one refusal, before a dialog
    // opens or a request is sent.
    pane.survey.TryAgain(QStringLiteral("02-00-5E-99-99-99"));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toString(),
             QStringLiteral("The network is no longer in the list; scan again and choose it there"));
    QVERIFY(pane.journal().empty());
    QVERIFY(pane.responder.sheetTitles.empty());
    QVERIFY(pane.responder.alerts.empty());
}

// Each bad key breaks one rule: "tkip" has 4 characters where 8 are needed, 65 exceeds even the 64
// allowed for hexadecimal digits, and "1A2B3C4D5G" has the 10 characters of a 64-bit WEP key but
// ends in a G.
void TroubleTest::securityDialogFromTheKeyboardAlone_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("good");
    QTest::newRow("passphrase too short") << "LabWPA-TKIP" << "tkip"
                                          << "Invalid WPA Pre-Shared key. WPA-PSK used field should use more 8 "
                                             "characters."
                                          << "tkip passphrase";
    QTest::newRow("passphrase too long") << "LabWPA-TKIP" << QString(65, 'x')
                                         << "A passphrase has 8 to 63 characters; 64 characters must all be "
                                            "hexadecimal digits"
                                         << "tkip passphrase";
    QTest::newRow("WEP key not hexadecimal") << "HomeWEP64" << "1A2B3C4D5G" << "WEP key 1 is not hexadecimal"
                                             << "1A2B3C4D5E";
}

void TroubleTest::securityDialogFromTheKeyboardAlone() {
    QFETCH(QString, ssid);
    QFETCH(QString, bad);
    QFETCH(QString, warning);
    QFETCH(QString, good);
    SurveyPane pane;
    // Warnings appear as real message boxes, which the test needs in order to see their parent and
    // where the focus goes afterwards.
    pane.responder.showAlerts = true;
    pane.mainWindow.show();
    pane.bringUp();
    QWidget* owner = nullptr;
    QWidget* focusAfterWarning = nullptr;
    QWidget* keyField = nullptr;
    // The lambda runs during OnConnect, so capturing these locals by reference is sound. A failed
    // QVERIFY leaves only the lambda; the checks after OnConnect still run.
    pane.responder.expectSheet([&](QDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        keyField = QApplication::focusWidget();  // the dialog opens on the key in use
        QVERIFY(keyField != nullptr && dialog.isAncestorOf(keyField));
        typeHere(bad);
        // Armed first, since pressEnter returns only after the warning has been closed.
        dismissNextWarningWithEnter(&owner);
        pressEnter();
        QVERIFY(dialog.isVisible());  // refused: still open
        QVERIFY(QTest::qWaitForWindowActive(&dialog));  // the window system hands the focus back
        focusAfterWarning = QApplication::focusWidget();
        // The refused text is still in the field, so it is selected and overwritten; typing alone
        // would add to it.
        selectAllAndType(good);
        pressEnter();
    });
    QVERIFY(pane.select(ssid));
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.sheetsLeftOpen, 0);
    // Exactly one alert: the corrected key raised no second one.
    QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(pane.responder.alerts[0].message), warning);
    QCOMPARE(owner, static_cast<QWidget*>(pane.securityWindow));  // over the dialog, not the main window
    QCOMPARE(focusAfterWarning, keyField);
    QVERIFY(!pane.journal().empty());
    // A listed network is joined by its address, so the BSSID request ends the sequence.
    QCOMPARE(pane.oids().back(), ULONG{OID_802_11_BSSID});
    QVERIFY(pane.card.associated());
}

// Two dialogs follow each other within one OnConnect: the name is asked for first, then the
// security settings, and the answers are queued in that order.
void TroubleTest::hiddenNameDialogFromTheKeyboardAlone() {
    SurveyPane pane;
    pane.responder.showAlerts = true;
    pane.mainWindow.show();
    pane.bringUp();
    QWidget* owner = nullptr;
    QWidget* focusAfterWarning = nullptr;
    // Starts as true so that the check below fails if the dialog never opens.
    bool okWhileEmpty = true;
    pane.responder.expectSheet([&](QDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* ok = dialog.findChild<QAbstractButton*>("HiddenSSIDOK");
        selectAllAndType(QString());
        // The call above only selected the text; Delete is what empties the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        okWhileEmpty = ok->isEnabled();
        pressEnter();  // nothing to join: the dialog stays
        QVERIFY(dialog.isVisible());
        // An SSID holds at most 32 bytes, so 33 letters are one too many.
        typeHere(QString(33, 'n'));
        dismissNextWarningWithEnter(&owner);
        pressEnter();
        QVERIFY(dialog.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        focusAfterWarning = QApplication::focusWidget();
        selectAllAndType(QStringLiteral("HiddenLab"));
        pressEnter();
    });
    pane.responder.expectSheet([](QDialog& dialog) {
        typeInto(dialog, "WPAPreSharedKey", "hidden secret");
        click(dialog, "WEPSettingOK");
    });
    QVERIFY(pane.select(QString()));  // the hidden network's row shows no name
    pane.survey.OnConnect();
    QCOMPARE(pane.responder.sheetsLeftOpen, 0);
    QVERIFY(!okWhileEmpty);
    QCOMPARE(owner, static_cast<QWidget*>(pane.hiddenWindow));
    QCOMPARE(focusAfterWarning, pane.hiddenWindow->findChild<QWidget*>("HiddenSSIDText"));
    // Only the overlong name raised an alert; Enter on the empty field raised none.
    QCOMPARE(pane.responder.alerts.size(), std::size_t{1});
    // The name typed by the user identifies the network here, so the join ends with the SSID
    // request instead of the BSSID one.
    QCOMPARE(pane.oids().back(), ULONG{OID_802_11_SSID});
    QVERIFY(pane.card.associated());
}

// The Q_OBJECT class is defined in this source file and not in a header, so the code moc generates
// for it has to be included after it.
QTEST_MAIN(TroubleTest)
#include "TroubleTest.moc"
