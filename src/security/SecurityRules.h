#pragma once
// The security controls shared by the security settings dialog and the profile
// editor: the rules that tie authentication, encryption and key entry together,
// acting on the window's widgets. Each window owns one SecurityRules built on
// its outlets and forwards its control actions to it.
//
// Programmatic changes made here (filling the encryption list, the set...Combo
// calls) emit no signals, so a window may wire its actions to either the
// `activated` or the `currentIndexChanged` signals without re-entering a rule.
#include <array>

#include "records/NdisTypes.h"
#include "security/KeyRules.h"

class QComboBox;
class QLineEdit;
class QObject;
class QRadioButton;

struct SecurityOutlets {  // found by object name in whatever window holds them
    QComboBox* AuthenType = nullptr;
    QComboBox* EncryType = nullptr;
    std::array<QComboBox*, 4> WEPKeyCombo{};     // WEPKey1Combo ... WEPKey4Combo
    std::array<QLineEdit*, 4> WEPKeyText{};      // WEPKey1Text ... WEPKey4Text
    std::array<QRadioButton*, 4> WEPKeyRadio{};  // WEPKey1Radio ... WEPKey4Radio
    QLineEdit* WPAPreSharedKey = nullptr;

    // Missing outlets are reported and left null; the rules skip them.
    static SecurityOutlets find(const QObject& window);
};

class SecurityRules final {
public:
    // Masks the five key fields (MaskKeyField).
    explicit SecurityRules(SecurityOutlets outlets);
    // The converted keys are secrets: they go with the window, and are never copied.
    ~SecurityRules();
    SecurityRules(const SecurityRules&) = delete;
    SecurityRules& operator=(const SecurityRules&) = delete;

    // Refills the encryption list when the authentication family changed, then
    // re-evaluates the control enabling.
    void OnSelchangeAuthType();
    void OnSelchangeEncryptionType();
    // YES when the keys may be used; otherwise one alert about the first fault.
    BOOL VerifyKey();

    // Select an entry only; no rule runs.
    void setAuthenTypeCombo(int index);
    void setEncryTypeCombo(int index);
    int getAuthenTypeCombo() const;
    int getEncryTypeCombo() const;

    // The key text conversion for keys 1..4 (runs only when WEP is in use);
    // otherwise KeyMaterial and KeyLen keep their values.
    void ConvertKeys();
    // 0..3: the first radio that is on; key 1 when none is.
    int TransmitKeyIndex() const;

    int selFlag = 0;  // the family whose entries the encryption list holds
    std::array<std::array<UCHAR, keyrules::kKeyMaterialSize>, 4> KeyMaterial{};
    std::array<UCHAR, 4> KeyLen{};

    const SecurityOutlets& outlets() const { return outlets_; }

private:
    void fillEncryptionList(int family);

    SecurityOutlets outlets_;
};

// Sets masking on key fields: QLineEdit::Password echo mode; copying/dragging out disabled.
void MaskKeyField(QLineEdit& field);
