/*
 * Ties the key rules to a window's widgets: combo indices and key texts are read from the outlets,
 * keyrules functions decide, and the answer goes back to the controls, to an alert, or to
 * KeyMaterial and KeyLen. A change of authentication may refill the encryption list and then runs
 * the encryption rule, which sets what is enabled. selFlag remembers between calls which family
 * the list was filled for. Checking and converting keys are separate steps, and neither runs the
 * other.
 */
#include "security/SecurityRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>

#include "platform/seams/Alert.h"
#include "platform/toolkit/FieldRefusal.h"
#include "security/SecretText.h"
#include "security/SecureWipe.h"
#include "state/SharedState.h"

namespace {

// A missing box gives -1, the same value Qt reports for a box with nothing selected, so the rules
// need no separate case for it.
int selectedIndex(const QComboBox* combo) { return combo != nullptr ? combo->currentIndex() : -1; }

void select(QComboBox* combo, int index) {
    if (combo != nullptr) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    }
}

void enable(QWidget* control, bool on) {
    if (control != nullptr) {
        control->setEnabled(on);
    }
}

// What a key field accepts, shown in it while it is empty and told to screen readers.
void showAccepted(QLineEdit& field, std::string_view accepts) {
    // The length is passed along because a string_view need not end in a null character.
    const QString text = QString::fromLatin1(accepts.data(), static_cast<qsizetype>(accepts.size()));
    field.setPlaceholderText(text);
    field.setAccessibleDescription(text);
}

}  // namespace

SecurityRules::SecurityRules(SecurityOutlets outlets) : outlets_(outlets) {
    for (QLineEdit* field : outlets_.WEPKeyText) {
        if (field != nullptr) {
            MaskKeyField(*field);
            showAccepted(*field, keyrules::kWepKeyAccepts);
        }
    }
    if (outlets_.WPAPreSharedKey != nullptr) {
        MaskKeyField(*outlets_.WPAPreSharedKey);
        showAccepted(*outlets_.WPAPreSharedKey, keyrules::kPreSharedKeyAccepts);
    }
}

SecurityRules::~SecurityRules() {
    qwsec::SecureWipe(KeyMaterial);
    qwsec::SecureWipe(KeyLen);
}

void SecurityRules::fillEncryptionList(int family) {
    QComboBox* list = outlets_.EncryType;
    if (list == nullptr) {
        return;
    }
    // Clearing the list and adding the first item both move the current index, so the blocker has
    // to cover the whole refill and not just the final selection.
    const QSignalBlocker quiet(list);
    list->clear();
    for (std::string_view entry : keyrules::EncryptionEntries(family, G_encryCapa)) {
        list->addItem(QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size())));
    }
    list->setCurrentIndex(0);
}

void SecurityRules::OnSelchangeAuthType() {
    if (const auto family = keyrules::FamilyOf(getAuthenTypeCombo())) {
        // A new choice within the same family leaves the list alone, which keeps the encryption
        // the user had picked.
        if (*family != selFlag) {
            fillEncryptionList(*family);
            selFlag = *family;
        } else if (outlets_.EncryType != nullptr && outlets_.EncryType->count() == 0) {
            // The list is empty only when the window has just been loaded.
            fillEncryptionList(*family);
        }
    }
    // Called directly because a refill emits no signal; it also runs when the index belongs to no
    // family.
    OnSelchangeEncryptionType();
}

void SecurityRules::OnSelchangeEncryptionType() {
    const auto enabling = keyrules::EnablingFor(getAuthenTypeCombo(), getEncryTypeCombo());
    // Without an answer for this pair of indices, the controls stay as they were.
    if (!enabling) {
        return;
    }
    enable(outlets_.WPAPreSharedKey, enabling->preSharedKey);
    for (std::size_t i = 0; i < keyrules::kWepKeyCount; ++i) {
        enable(outlets_.WEPKeyRadio[i], enabling->wepKeys);
        enable(outlets_.WEPKeyCombo[i], enabling->wepKeys);
        enable(outlets_.WEPKeyText[i], enabling->wepKeys);
    }
}

BOOL SecurityRules::VerifyKey() {
    // The entries hold views into these texts, so the SecretText objects must live until
    // FirstKeyFault has returned; their destructors then wipe the bytes.
    SecretText preSharedKey(outlets_.WPAPreSharedKey);
    std::array<SecretText, keyrules::kWepKeyCount> wepTexts;
    keyrules::KeyEntries entries;
    entries.authIndex = getAuthenTypeCombo();
    entries.encryptionIndex = getEncryTypeCombo();
    entries.preSharedKey = preSharedKey.view();
    for (std::size_t i = 0; i < keyrules::kWepKeyCount; ++i) {
        wepTexts[i].read(outlets_.WEPKeyText[i]);
        entries.wepKeys[i] = {wepTexts[i].view(), selectedIndex(outlets_.WEPKeyCombo[i]),
                              outlets_.WEPKeyRadio[i] != nullptr && outlets_.WEPKeyRadio[i]->isChecked()};
    }
    if (const auto fault = keyrules::FirstKeyFault(entries)) {
        // A negative wepKey means the fault is in the pre-shared key; otherwise it is the
        // zero-based index of the WEP field.
        QWidget* field = fault->wepKey >= 0 ? static_cast<QWidget*>(outlets_.WEPKeyText[static_cast<std::size_t>(fault->wepKey)])
                                            : outlets_.WPAPreSharedKey;
        toolkit::refuseField(field, {fault->message, std::string()});
        return NO;
    }
    return YES;
}

void SecurityRules::setAuthenTypeCombo(int index) { select(outlets_.AuthenType, index); }

void SecurityRules::setEncryTypeCombo(int index) { select(outlets_.EncryType, index); }

int SecurityRules::getAuthenTypeCombo() const { return selectedIndex(outlets_.AuthenType); }

int SecurityRules::getEncryTypeCombo() const { return selectedIndex(outlets_.EncryType); }

void SecurityRules::ConvertKeys() {
    if (!keyrules::WepInUse(getAuthenTypeCombo(), getEncryTypeCombo())) {
        return;
    }
    for (std::size_t i = 0; i < keyrules::kWepKeyCount; ++i) {
        // Declared inside the loop, so each key's text is wiped before the next one is read.
        const SecretText text(outlets_.WEPKeyText[i]);
        KeyLen[i] = keyrules::ConvertWepKeyText(text.view(), selectedIndex(outlets_.WEPKeyCombo[i]), KeyMaterial[i]);
    }
}

// The result counts from 0: with only WEPKey3Radio on it is 2. A missing radio counts as off.
int SecurityRules::TransmitKeyIndex() const {
    for (std::size_t i = 0; i < keyrules::kWepKeyCount; ++i) {
        if (outlets_.WEPKeyRadio[i] != nullptr && outlets_.WEPKeyRadio[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}
