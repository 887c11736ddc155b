/*
 * Runs the survey page, its hidden-name and security dialogs and the link page against an emulated
 * card, and lets tests drive and read them. The constructor plugs the card in, creates the views
 * and wires the controllers through one nib; bringUp then fills the list and empties the journal,
 * so what is recorded afterwards belongs to the test. Rows and labels are read back from the
 * widgets themselves, while the free functions act on a dialog's fields by object name. The main
 * window pointer, settings folder and task storage live outside the object, so use one pane at a
 * time.
 */
#include "SurveyPane.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include "pages/survey/AccessPointTableModel.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/Sheets.h"
#include "state/SharedState.h"

namespace surveytest {

SurveyPane::SurveyPane(const char* environment, const QString& sharedConfigFolder)
    : SurveyPane(emu::loadEnvironment(emu::environmentsDir() / environment), sharedConfigFolder) {}

SurveyPane::SurveyPane(emu::Environment environment, const QString& sharedConfigFolder) : card(std::move(environment)) {
    // With no shared folder given, the settings go to the pane's own temporary folder and vanish
    // with it; a caller's folder outlives the pane.
    toolkit::setPaneSettingsFolder(sharedConfigFolder.isEmpty() ? configFolder.path() : sharedConfigFolder);
    ResetSharedStateForTests();
    card.plugIn();
    toolkit::setMainWindow(&mainWindow);

    surveyView = SiteSurveyController::createView(&mainWindow);
    linkView = CurrentWirelessNetworkController::createView(&mainWindow);
    hiddenWindow = HiddenSSIDController::createWindow(&mainWindow);
    securityWindow = WEPSettingController::createWindow(&mainWindow);
    // The casts give the braced list one element type, which a range-for needs.
    for (QObject* root : {static_cast<QObject*>(surveyView), static_cast<QObject*>(linkView),
                          static_cast<QObject*>(hiddenWindow), static_cast<QObject*>(securityWindow)}) {
        nib.addRoot(root);
    }
    // Views and controllers are all registered before the first connectOutlets, which can find in
    // the nib only what is already there.
    nib.addObject("SiteSurveyPage", &survey);
    nib.addObject("HiddenSSID", &hidden);
    nib.addObject("WEPSetting", &security);
    nib.addObject("LinkStatusPage", &link);

    link.connectOutlets(nib, adapter);
    survey.connectOutlets(nib, adapter);
    hidden.connectOutlets(nib, adapter);
    security.connectOutlets(nib, adapter);
    // No controller wakes until all four are connected, so waking one may reach another.
    link.awakeFromNib();
    survey.awakeFromNib();
    hidden.awakeFromNib();
    security.awakeFromNib();
}

// The body runs before the members are destroyed, so the main window pointer is cleared while the
// window still exists. Constructing a TaskQueue empties the queue's storage for the next test.
SurveyPane::~SurveyPane() {
    toolkit::setMainWindow(nullptr);
    TaskQueue fresh;
    ResetSharedStateForTests();
}

void SurveyPane::bringUp() {
    G_bDeviceExist = YES;
    adapter.RescanBssidList();
    adapter.QueryBssidList();
    survey.RefreshAPList(nullptr);
    // Drops the requests and waits of the start-up scan, so that a test can expect an empty
    // journal.
    card.clearJournal();
    responder.waits.clear();
}

QTableView& SurveyPane::apList() const { return *surveyView->findChild<QTableView*>("ApList"); }

int SurveyPane::rowCount() const { return apList().model()->rowCount(); }

// Finds the column by its identifier role, not its position, so reordered columns do no harm. An
// unknown identifier gives an empty string.
QString SurveyPane::cell(int viewRow, const char* identifier) const {
    const QAbstractItemModel& model = *apList().model();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal, AccessPointTableModel::IdentifierRole).toString() ==
            QLatin1String(identifier)) {
            return model.index(viewRow, column).data().toString();
        }
    }
    return {};
}

// An empty text matches the first row with an empty cell, which is how a network without a name is
// found.
int SurveyPane::rowOf(const char* identifier, const QString& text) const {
    for (int row = 0; row < rowCount(); ++row) {
        if (cell(row, identifier) == text) {
            return row;
        }
    }
    return -1;
}

bool SurveyPane::select(const QString& ssid) {
    const int row = rowOf("SSID", ssid);
    if (row < 0) {
        return false;
    }
    apList().selectRow(row);
    return true;
}

// Keeps the journal's order and repeats, so comparing the result checks the sequence as well as
// the set.
std::vector<ULONG> SurveyPane::oids() const {
    std::vector<ULONG> out;
    for (const auto& entry : card.journal()) {
        out.push_back(entry.oid());
    }
    return out;
}

// Ticks the page by hand instead of waiting for a timer. An unknown label gives an empty string,
// not a failure.
QString SurveyPane::linkText(const char* label) {
    link.OnTimer();
    auto* found = linkView->findChild<QLabel*>(QLatin1String(label));
    return found != nullptr ? found->text() : QString();
}

// QVERIFY2 returns from this helper only: the test is marked failed, but its caller carries on.
void typeInto(QDialog& dialog, const char* field, const QString& text) {
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY2(edit != nullptr, field);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void click(QDialog& dialog, const char* button) {
    auto* found = dialog.findChild<QAbstractButton*>(QLatin1String(button));
    QVERIFY2(found != nullptr, button);
    QTest::mouseClick(found, Qt::LeftButton);
}

void choose(QDialog& dialog, const char* combo, int index) {
    auto* found = dialog.findChild<QComboBox*>(QLatin1String(combo));
    QVERIFY2(found != nullptr, combo);
    found->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted here, even when the index stays the same.
    emit found->activated(index);
}

void check(QDialog& dialog, const char* radio) {
    auto* found = dialog.findChild<QRadioButton*>(QLatin1String(radio));
    QVERIFY2(found != nullptr, radio);
    found->click();
}

QString textOf(QDialog& dialog, const char* field) {
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(field));
    return edit != nullptr ? edit->text() : QString();
}

}  // namespace surveytest
