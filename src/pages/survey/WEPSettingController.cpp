/*
 * Runs the dialog's controls through a SecurityRules object and passes accepted settings on to the
 * survey page. connectOutlets has to come first: it finds the window and creates rules_, and until
 * then the methods that need the rules do nothing or return a neutral value. awakeFromNib then
 * puts the controls into their starting state. OnOK verifies, converts and delivers the keys
 * before it ends the modal session with 1, while OnCANCEL ends it with 0 and delivers nothing.
 */
#include "pages/survey/WEPSettingController.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <algorithm>

#include "joining/ConnectSettings.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/log/Log.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "platform/toolkit/Sheets.h"
#include "security/SecretText.h"
#include "security/SecureWipe.h"
#include "ui_WEPSettingWindow.h"

namespace {

void clearField(QLineEdit* field) {
    if (field != nullptr) {
        field->clear();
    }
}

}  // namespace

WEPSettingController::WEPSettingController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("WEPSetting"));
}

WEPSettingController::~WEPSettingController() = default;

// The Ui struct is needed only while building; the controls belong to the window and are looked up
// by name later.
QDialog* WEPSettingController::createWindow(QWidget* parent) {
    auto* window = new QDialog(parent);
    Ui::WEPSettingWindow ui;
    ui.setupUi(window);
    return window;
}

void WEPSettingController::connectOutlets(const toolkit::Nib& nib, QW7100Access&) {
    WEPSettingWindow = nib.outlet<QDialog>("WEPSettingWindow");
    SiteSurvey = nib.outlet<SiteSurveyController>("SiteSurveyPage");
    if (WEPSettingWindow == nullptr) {
        return;
    }
    // Built from the controls found in this window, so it can exist only once the window does.
    // Each control may still be null and is checked before it is connected.
    rules_.emplace(SecurityOutlets::find(*WEPSettingWindow));
    const SecurityOutlets& o = rules_->outlets();
    if (o.AuthenType != nullptr) {
        // The activated signal comes from the user's choice, not from setCurrentIndex, so code
        // that changes a combo must run the OnSelchange step itself, as awakeFromNib does.
        connect(o.AuthenType, &QComboBox::activated, this, &WEPSettingController::AuthTypeSel);
    }
    if (o.EncryType != nullptr) {
        connect(o.EncryType, &QComboBox::activated, this, &WEPSettingController::EncryTypeSel);
    }
    if (auto* ok = toolkit::outlet<QAbstractButton>(*WEPSettingWindow, "WEPSettingOK")) {
        connect(ok, &QAbstractButton::clicked, this, &WEPSettingController::OnOK);
    }
    if (auto* cancel = toolkit::outlet<QAbstractButton>(*WEPSettingWindow, "WEPSettingCancel")) {
        connect(cancel, &QAbstractButton::clicked, this, &WEPSettingController::OnCANCEL);
    }
}

void WEPSettingController::awakeFromNib() {
    qwlog::entry("WEPSettingController", "awakeFromNib");
    if (!rules_) {
        return;
    }
    const SecurityOutlets& o = rules_->outlets();
    rules_->setAuthenTypeCombo(0);
    rules_->setEncryTypeCombo(0);
    for (QComboBox* keyType : o.WEPKeyCombo) {
        if (keyType != nullptr) {
            keyType->setCurrentIndex(0);
        }
    }
    rules_->selFlag = 0;
    // Comes last, so that the rules are applied to the indexes just set above.
    rules_->OnSelchangeAuthType();
}

void WEPSettingController::setAuthenTypeCombo(int index) {
    if (rules_) {
        rules_->setAuthenTypeCombo(index);
    }
}

// Returns -1 when there are no rules, which cannot be mistaken for a combo index such as 0.
int WEPSettingController::getAuthenTypeCombo() const { return rules_ ? rules_->getAuthenTypeCombo() : -1; }

void WEPSettingController::setEncryTypeCombo(int index) {
    if (rules_) {
        rules_->setEncryTypeCombo(index);
    }
}

void WEPSettingController::clearText() {
    if (!rules_) {
        return;
    }
    const SecurityOutlets& o = rules_->outlets();
    clearField(o.WPAPreSharedKey);
    for (QLineEdit* field : o.WEPKeyText) {
        clearField(field);
    }
    // The authentication type has not changed, but its rules are run again now that the fields are
    // empty.
    rules_->OnSelchangeAuthType();
}

void WEPSettingController::setNetworkName(const QString& name) {
    if (WEPSettingWindow != nullptr) {
        WEPSettingWindow->setWindowTitle(QStringLiteral("Security settings for %1").arg(name));
    }
}

void WEPSettingController::focusKeyInUse() {
    if (!rules_) {
        return;
    }
    const SecurityOutlets& o = rules_->outlets();
    // Index 2 is the choice that uses the pre-shared key; for the others, the transmit key's index
    // picks one of the WEP fields. The casts bring both branches to one type.
    QWidget* field = rules_->getAuthenTypeCombo() == 2
                         ? static_cast<QWidget*>(o.WPAPreSharedKey)
                         : o.WEPKeyText[static_cast<std::size_t>(rules_->TransmitKeyIndex())];
    // A disabled field cannot take the focus, so in that case it stays where it was.
    if (field != nullptr && field->isEnabled()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void WEPSettingController::OnSelchangeAuthType() {
    if (rules_) {
        rules_->OnSelchangeAuthType();
    }
}

void WEPSettingController::OnSelchangeEncryptionType() {
    if (rules_) {
        rules_->OnSelchangeEncryptionType();
    }
}

// Without rules the answer is NO, so OnOK never goes on with keys that were not checked.
BOOL WEPSettingController::VerifyKey() { return rules_ ? rules_->VerifyKey() : NO; }

void WEPSettingController::AuthTypeSel() {
    OnSelchangeAuthType();
    if (WEPSettingWindow != nullptr) {
        WEPSettingWindow->update();
    }
}

void WEPSettingController::EncryTypeSel() {
    OnSelchangeEncryptionType();
    if (WEPSettingWindow != nullptr) {
        WEPSettingWindow->update();
    }
}

// A key type takes effect only when the keys are validated and converted.
void WEPSettingController::OnSelchangeKey1Type() {}
void WEPSettingController::OnSelchangeKey2Type() {}
void WEPSettingController::OnSelchangeKey3Type() {}
void WEPSettingController::OnSelchangeKey4Type() {}

// A failed check returns before the modal session is stopped, so the dialog stays open with what
// was typed.
void WEPSettingController::OnOK() {
    if (!rules_ || WEPSettingWindow == nullptr || VerifyKey() != YES) {
        return;
    }
    // Must outlive text, which is a view into it and is read again further down.
    const SecretText preSharedKey(rules_->outlets().WPAPreSharedKey);
    const std::span<const char> text = preSharedKey.view();
    // VerifyKey has refused a WPA key longer than 64 bytes; for a WEP network
    // the field is disabled, so whatever it holds is kept only up to 64 bytes.
    rules_->ConvertKeys();
    // Read after ConvertKeys, like KeyLen and KeyMaterial below, so that the values handed over
    // belong to the same conversion.
    const int transmitKey = rules_->TransmitKeyIndex();

    // Starts out zeroed, so a key of 10 characters leaves the bytes after the tenth at zero. The
    // length is passed separately, and no terminator is added when the text fills the array.
    std::array<UCHAR, kPskTextBytes> psk{};
    const std::size_t length = std::min(text.size(), psk.size());
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), psk.begin(),
                   [](char c) { return static_cast<UCHAR>(c); });

    if (SiteSurvey != nullptr) {
        const auto& len = rules_->KeyLen;
        const auto& material = rules_->KeyMaterial;
        // The four WEP keys go as pairs of length and pointer, followed by the pre-shared key. The
        // pointer to psk is good only during this call, since the array is wiped right after it
        // and ends with this function.
        SiteSurvey->ReceiveWEPsetting(rules_->getAuthenTypeCombo(), rules_->getEncryTypeCombo(), transmitKey, len[0],
                                      material[0].data(), len[1], material[1].data(), len[2], material[2].data(),
                                      len[3], material[3].data(), static_cast<int>(length), psk.data());
    }
    qwsec::SecureWipe(psk);
    // Stopped last, so the survey page has the settings before whoever runs the dialog sees the
    // code 1.
    toolkit::stopModalWithCode(*WEPSettingWindow, 1);
}

void WEPSettingController::OnCANCEL() {
    if (WEPSettingWindow != nullptr) {
        toolkit::stopModalWithCode(*WEPSettingWindow, 0);
    }
}
