// When a join goes wrong in the whole pane, against the emulated card of
// demo.json: the status line says what to check and offers Try again, which
// opens the security dialog again for a second, right attempt; networks the
// card cannot join are refused in words; the profile editor, run from the
// keyboard alone, brings the refused key's tab to the front; and the About
// page shows what the card gives once it is there.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "PaneFixture.h"
#include "SurveyPane.h"
#include "TempHome.h"
#include "pages/about/AboutController.h"
#include "pages/profiles/ProfileController.h"
#include "pages/profiles/ProfileStore.h"
#include "pages/survey/AccessPointTableModel.h"
#include "pages/survey/SiteSurveyController.h"
#include "shell/Tevaro7100Controller.h"

using panetest::PaneFixture;
using surveytest::check;
using surveytest::choose;
using surveytest::click;
using surveytest::textOf;
using surveytest::typeInto;
using namespace std::chrono_literals;

namespace {

QTableView& surveyList(PaneFixture& fixture) { return *fixture.pane().findChild<QTableView*>("ApList"); }

void selectNetwork(PaneFixture& fixture, const QString& ssid) {
    QTableView& list = surveyList(fixture);
    const QAbstractItemModel& model = *list.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, AccessPointTableModel::columnOf("SSID")).data().toString() == ssid) {
            list.selectRow(row);
            return;
        }
    }
    QFAIL(qPrintable(ssid));
}

SiteSurveyController& survey(PaneFixture& fixture) {
    return *fixture.pane().contents().find<SiteSurveyController>("SiteSurveyPage");
}

QAbstractButton& tryAgain(PaneFixture& fixture) {
    return *fixture.pane().findChild<QAbstractButton*>("TryAgain");
}

QString about(PaneFixture& fixture, const char* field) {
    return fixture.pane().findChild<QLineEdit*>(QLatin1String(field))->text();
}

}  // namespace

class TroubleEndToEndTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aWrongPassphraseIsSaidAndTriedAgain();
    void sharedKeyJoinedAsOpenSystemIsSaidAndTriedAgain();
    void networksTheCardCannotJoinAreSaidOnTheStatusLine();
    void profileEditorFromTheKeyboardAloneFindsTheRefusedKey();
    void profileEditorKeepsOKOffWithoutANetworkName();
    void aProfileWithAWrongKeySaysWhatToCheck();
    void aboutShowsDashesUntilTheCardIsPutBack();

private:
    void start();
    void advance(std::chrono::seconds by);

    std::unique_ptr<testsupport::TempHome> home;
    std::unique_ptr<PaneFixture> fixture;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
};

void TroubleEndToEndTest::init() {
    home = std::make_unique<testsupport::TempHome>();
    start();
}

void TroubleEndToEndTest::cleanup() {
    fixture.reset();
    home.reset();
}

void TroubleEndToEndTest::start() {
    fixture.reset();
    fixture = std::make_unique<PaneFixture>(emu::loadEnvironment(emu::environmentsDir() / "demo.json"));
    fixture->pane().status().setClock([this] { return now; });
    fixture->pane().awakeContents();
}

// Time passes and the link page looks, as its timer would.
void TroubleEndToEndTest::advance(std::chrono::seconds by) {
    now += by;
    fixture->linkPage().OnTimer();
}

void TroubleEndToEndTest::aWrongPassphraseIsSaidAndTriedAgain() {
    fixture->responder().expectSheet([](QDialog& dialog) {
        typeInto(dialog, "WPAPreSharedKey", "wrong passphrase");
        click(dialog, "WEPSettingOK");
    });
    selectNetwork(*fixture, "LabWPA-TKIP");
    survey(*fixture).OnConnect();
    QVERIFY(!fixture->card().associated());
    QVERIFY(tryAgain(*fixture).isHidden());  // nothing to try again while the join may succeed
    advance(10s);
    QCOMPARE(fixture->pane().statusText(),
             QStringLiteral("Could not join LabWPA-TKIP: the network did not accept the key"));
    QVERIFY(!tryAgain(*fixture).isHidden());
    QVERIFY(fixture->responder().alerts.empty());  // said, never alerted

    // Try again: the same dialog for the same network, its key field empty.
    bool emptyAtFirst = false;
    fixture->responder().expectSheet([&emptyAtFirst](QDialog& dialog) {
        QVERIFY(dialog.windowTitle().endsWith(QStringLiteral("LabWPA-TKIP")));
        emptyAtFirst = textOf(dialog, "WPAPreSharedKey").isEmpty();
        QCOMPARE(dialog.findChild<QComboBox*>("AuthenType")->currentIndex(), 2);
        typeInto(dialog, "WPAPreSharedKey", "tkip passphrase");
        click(dialog, "WEPSettingOK");
    });
    fixture->card().clearJournal();
    surveyList(*fixture).clearSelection();  // Try again finds the network itself
    QTest::mouseClick(&tryAgain(*fixture), Qt::LeftButton);
    QCOMPARE(fixture->responder().sheetTitles.size(), std::size_t{2});
    QVERIFY(emptyAtFirst);
    QVERIFY(fixture->card().associated());
    QCOMPARE(fixture->oids().back(), ULONG{OID_802_11_BSSID});
    QVERIFY(tryAgain(*fixture).isHidden());
    advance(2s);
    QCOMPARE(fixture->pane().statusText(), QStringLiteral("Connected to LabWPA-TKIP"));
}

void TroubleEndToEndTest::sharedKeyJoinedAsOpenSystemIsSaidAndTriedAgain() {
    const auto typeKey2 = [](QDialog& dialog) {
        check(dialog, "WEPKey2Radio");
        typeInto(dialog, "WEPKey2Text", "0102030405060708090A0B0C0D");
    };
    fixture->responder().expectSheet([&typeKey2](QDialog& dialog) {
        QCOMPARE(dialog.findChild<QComboBox*>("AuthenType")->currentIndex(), 0);  // the dialog starts on Open System
        typeKey2(dialog);
        click(dialog, "WEPSettingOK");
    });
    selectNetwork(*fixture, "OfficeWEP128");
    survey(*fixture).OnConnect();
    QVERIFY(!fixture->card().associated());  // the network asks for Shared Key
    advance(10s);
    QCOMPARE(fixture->pane().statusText(),
             QStringLiteral("Could not join OfficeWEP128: check the key, the key number and Open System or Shared Key"));

    fixture->responder().expectSheet([&typeKey2](QDialog& dialog) {
        QVERIFY(textOf(dialog, "WEPKey2Text").isEmpty());  // keys are never shown again
        choose(dialog, "AuthenType", 1);
        typeKey2(dialog);
        click(dialog, "WEPSettingOK");
    });
    QTest::mouseClick(&tryAgain(*fixture), Qt::LeftButton);
    QVERIFY(fixture->card().associated());
    advance(2s);
    QCOMPARE(fixture->pane().statusText(), QStringLiteral("Connected to OfficeWEP128"));
}

void TroubleEndToEndTest::networksTheCardCannotJoinAreSaidOnTheStatusLine() {
    fixture->card().clearJournal();
    selectNetwork(*fixture, "CorpWPA");
    survey(*fixture).OnConnect();
    QCOMPARE(fixture->pane().statusText(),
             QStringLiteral("CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do"));
    QVERIFY(tryAgain(*fixture).isHidden());
    advance(2s);  // it stays while nothing new happens
    QCOMPARE(fixture->pane().statusText(),
             QStringLiteral("CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do"));

    selectNetwork(*fixture, "ModernRSN");
    QTest::mouseClick(fixture->pane().findChild<QAbstractButton*>("AddToProfile"), Qt::LeftButton);
    QCOMPARE(fixture->pane().statusText(),
             QStringLiteral("ModernRSN offers WPA2 only, and this card cannot join WPA2-only networks"));
    QVERIFY(fixture->responder().sheetTitles.empty());
    QVERIFY(fixture->responder().alerts.empty());
    // Only the link page's own queries went out: no join, no set.
    for (const auto& entry : fixture->card().journal()) {
        QVERIFY(!entry.isSet);
    }
}

// Keyboard alone, starting on the Thresholds tab with a bad key on the
// Security tab: Enter, the warning dismissed with Enter, the Security tab in
// front with the key focused, the right key, Enter: the profile is saved and
// activating it joins the network.
void TroubleEndToEndTest::profileEditorFromTheKeyboardAloneFindsTheRefusedKey() {
    fixture->responder().showAlerts = true;
    fixture->pane().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture->pane()));
    QWidget* owner = nullptr;
    QWidget* focusAfterWarning = nullptr;
    int tabAfterWarning = -1;
    fixture->responder().expectSheet([&](QDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* ssid = dialog.findChild<QComboBox*>("SSID");
        ssid->setCurrentIndex(ssid->findText(QStringLiteral("LabWPA-TKIP")));
        choose(dialog, "AuthenType", 2);
        auto* psk = dialog.findChild<QLineEdit*>("WPAPreSharedKey");
        psk->setFocus();
        QTest::keyClicks(psk, "short");
        auto* tabs = dialog.findChild<QTabWidget*>("TabView");
        tabs->setCurrentIndex(2);  // Thresholds
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QWidget*>("RtsThresholdCheck")->setFocus();
        QTimer::singleShot(0, [&owner] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                owner = box->parentWidget();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        focusAfterWarning = QApplication::focusWidget();
        tabAfterWarning = tabs->currentIndex();
        QTest::keyClicks(QApplication::focusWidget(), "tkip passphrase");  // replaces the selected text
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    fixture->pane().contents().find<ProfileController>("ProfilePage")->OnAdd();
    QCOMPARE(fixture->responder().sheetsLeftOpen, 0);
    QCOMPARE(fixture->responder().alerts.size(), std::size_t{1});
    QCOMPARE(owner, fixture->pane().findChild<QWidget*>("ProfileEditorWindow"));
    QCOMPARE(tabAfterWarning, 1);
    QVERIFY(focusAfterWarning != nullptr);
    QCOMPARE(focusAfterWarning->objectName(), QStringLiteral("WPAPreSharedKey"));
    const ProfileList saved = profilestore::LoadProfileList();
    QCOMPARE(saved.size(), std::size_t{1});

    auto& profiles = *fixture->pane().findChild<QTableView*>("profileList");
    profiles.selectRow(0);
    fixture->card().clearJournal();
    QTest::keyClick(&profiles, Qt::Key_Return);
    QVERIFY(fixture->card().associated());
}

void TroubleEndToEndTest::profileEditorKeepsOKOffWithoutANetworkName() {
    bool okWithoutName = true;
    bool okWithName = false;
    fixture->responder().expectSheet([&](QDialog& dialog) {
        auto* ok = dialog.findChild<QAbstractButton*>("ProfileEditorOK");
        okWithoutName = ok->isEnabled();
        dialog.findChild<QComboBox*>("SSID")->setEditText(QStringLiteral("Typed"));
        okWithName = ok->isEnabled();
        dialog.findChild<QComboBox*>("SSID")->setEditText(QString());
        click(dialog, "ProfileEditorOK");  // disabled: nothing happens
        click(dialog, "ProfileEditorCancel");
    });
    QTest::mouseClick(fixture->pane().findChild<QPushButton*>("ProfileAdd"), Qt::LeftButton);
    QVERIFY(!okWithoutName);
    QVERIFY(okWithName);
    QVERIFY(profilestore::LoadProfileList().empty());
}

// The key of a profile is mended in the profile editor: the line says what to
// check and offers nothing to try again.
void TroubleEndToEndTest::aProfileWithAWrongKeySaysWhatToCheck() {
    fixture->responder().expectSheet([](QDialog& dialog) {
        auto* ssid = dialog.findChild<QComboBox*>("SSID");
        ssid->setCurrentIndex(ssid->findText(QStringLiteral("LabWPA-AES")));
        choose(dialog, "AuthenType", 2);
        choose(dialog, "EncryType", 1);
        typeInto(dialog, "WPAPreSharedKey", "not the passphrase");
        click(dialog, "ProfileEditorOK");
    });
    fixture->pane().contents().find<ProfileController>("ProfilePage")->OnAdd();
    auto& profiles = *fixture->pane().findChild<QTableView*>("profileList");
    profiles.selectRow(0);
    QTest::keyClick(&profiles, Qt::Key_Return);
    QVERIFY(!fixture->card().associated());
    advance(10s);
    QCOMPARE(fixture->pane().statusText(),
             QStringLiteral("Could not join LabWPA-AES: the network did not accept the key"));
    QVERIFY(tryAgain(*fixture).isHidden());
}

void TroubleEndToEndTest::aboutShowsDashesUntilTheCardIsPutBack() {
    fixture.reset();
    fixture = std::make_unique<PaneFixture>(emu::loadEnvironment(emu::environmentsDir() / "demo.json"));
    fixture->card().pull();
    fixture->pane().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture->pane()));
    fixture->pane().tabView().setCurrentWidget(fixture->pane().findChild<QWidget*>("AboutTab"));
    fixture->pane().awakeContents();
    QCOMPARE(about(*fixture, "EEPROMVersion"), QStringLiteral("\u2014"));
    QCOMPARE(about(*fixture, "MacAddress"), QStringLiteral("\u2014"));

    fixture->card().plugIn();
    fixture->mainController().watchTimer().tick();  // the watch finds the card
    QCOMPARE(about(*fixture, "EEPROMVersion"), QStringLiteral("1.5"));
    QCOMPARE(about(*fixture, "MacAddress"), QStringLiteral("02-1A-2B-3C-4D-FE"));

    // Out of sight, the page asks again when it is shown.
    fixture->pane().tabView().setCurrentIndex(0);
    fixture->card().pull();
    fixture->mainController().watchTimer().tick();
    fixture->card().plugIn();
    fixture->card().clearJournal();
    fixture->pane().tabView().setCurrentWidget(fixture->pane().findChild<QWidget*>("AboutTab"));
    QVERIFY(fixture->count(OID_PRIV_EEPROM_VERSION) == 1);
    QCOMPARE(about(*fixture, "EEPROMVersion"), QStringLiteral("1.5"));
}

QTEST_MAIN(TroubleEndToEndTest)
#include "TroubleEndToEndTest.moc"
