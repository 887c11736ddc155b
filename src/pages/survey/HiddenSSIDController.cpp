/*
 * Asks for a hidden network's name and hands it, as UTF-8 bytes, to the survey page. The outlets
 * must be connected first; the page then puts the focus on the field and runs the dialog as a
 * sheet. The sheet's result carries the outcome: 1 once OnOK accepts a name, 0 from OnCANCEL,
 * while an empty or overlong name leaves the dialog open. The widgets are held in QPointers, which
 * turn null when their widget is destroyed, hence the checks.
 */
#include "pages/survey/HiddenSSIDController.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>

#include "joining/ConnectSettings.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/log/Log.h"
#include "platform/seams/Alert.h"
#include "platform/toolkit/FieldRefusal.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "platform/toolkit/Sheets.h"
#include "ui_HiddenSSIDWindow.h"

HiddenSSIDController::HiddenSSIDController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("HiddenSSID"));
}

HiddenSSIDController::~HiddenSSIDController() = default;

QDialog* HiddenSSIDController::createWindow(QWidget* parent) {
    auto* window = new QDialog(parent);
    Ui::HiddenSSIDWindow ui;
    ui.setupUi(window);
    return window;
}

void HiddenSSIDController::connectOutlets(const toolkit::Nib& nib, QW7100Access&) {
    HiddenSSIDWindow = nib.outlet<QDialog>("HiddenSSIDWindow");
    SiteSurvey = nib.outlet<SiteSurveyController>("SiteSurveyPage");
    if (HiddenSSIDWindow == nullptr) {
        return;
    }
    HiddenSSIDText = toolkit::outlet<QLineEdit>(*HiddenSSIDWindow, "HiddenSSIDText");
    ok_ = toolkit::outlet<QAbstractButton>(*HiddenSSIDWindow, "HiddenSSIDOK");
    if (ok_ != nullptr) {
        connect(ok_, &QAbstractButton::clicked, this, &HiddenSSIDController::OnOK);
    }
    if (HiddenSSIDText != nullptr) {
        connect(HiddenSSIDText, &QLineEdit::textChanged, this, &HiddenSSIDController::enableOK);
    }
    // textChanged reports changes only, so the state for the text already in the field has to be
    // set once here.
    enableOK();
    if (auto* cancel = toolkit::outlet<QAbstractButton>(*HiddenSSIDWindow, "HiddenSSIDCancel")) {
        connect(cancel, &QAbstractButton::clicked, this, &HiddenSSIDController::OnCANCEL);
    }
}

void HiddenSSIDController::awakeFromNib() { qwlog::entry("HiddenSSIDController", "awakeFromNib"); }

void HiddenSSIDController::focusName() {
    if (HiddenSSIDText != nullptr) {
        HiddenSSIDText->setFocus(Qt::OtherFocusReason);
        HiddenSSIDText->selectAll();
    }
}

void HiddenSSIDController::enableOK() {
    if (ok_ != nullptr) {
        ok_->setEnabled(HiddenSSIDText != nullptr && !HiddenSSIDText->text().isEmpty());
    }
}

void HiddenSSIDController::OnOK() {
    if (HiddenSSIDWindow == nullptr) {
        return;
    }
    // The length that counts is that of the UTF-8 form: 17 letters "é" take two bytes each, 34 in
    // all, and are refused although only 17 were typed.
    const QByteArray name = HiddenSSIDText != nullptr ? HiddenSSIDText->text().toUtf8() : QByteArray();
    // Joining "no name" would ask the driver for any network at all.
    if (name.isEmpty()) {
        return;
    }
    // The name fields hold 32 bytes; a longer name is refused, never cut, and the
    // dialog stays open with what was typed.
    if (static_cast<std::size_t>(name.size()) > kSsidBytes) {
        toolkit::refuseField(HiddenSSIDText, {"Invalid SSID length. SSID should be 32 characters or fewer.", std::string()});
        return;
    }
    // The name is handed over before the sheet ends, because OnConnect goes on to use it as soon
    // as runSheet returns 1.
    if (SiteSurvey != nullptr) {
        SiteSurvey->ReceiveHiddenSSID(static_cast<int>(name.size()),
                                      reinterpret_cast<const UCHAR*>(name.constData()));
    }
    toolkit::stopModalWithCode(*HiddenSSIDWindow, 1);
}

void HiddenSSIDController::OnCANCEL() {
    if (HiddenSSIDWindow != nullptr) {
        toolkit::stopModalWithCode(*HiddenSSIDWindow, 0);
    }
}
