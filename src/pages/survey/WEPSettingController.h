#pragma once
// The security settings dialog shown before joining a WEP or WPA-PSK network:
// it validates and converts what the user typed with the shared key rules and
// hands it to the survey page in one call.
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "records/NdisTypes.h"
#include "security/SecurityRules.h"

class QDialog;
class QWidget;
class QW7100Access;
class SiteSurveyController;
namespace toolkit {
class Nib;
}

class WEPSettingController final : public QObject {
    Q_OBJECT
public:
    explicit WEPSettingController(QObject* parent = nullptr);
    ~WEPSettingController() override;

    // The dialog from WEPSettingWindow.ui, named "WEPSettingWindow".
    static QDialog* createWindow(QWidget* parent);

    // Finds the dialog, its controls and the survey page ("SiteSurveyPage").
    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    void setAuthenTypeCombo(int index);
    int getAuthenTypeCombo() const;
    void setEncryTypeCombo(int index);
    void clearText();
    void OnSelchangeAuthType();
    void OnSelchangeEncryptionType();
    BOOL VerifyKey();

    // The title names the network the keys are for: "Security settings for <name>".
    void setNetworkName(const QString& name);
    // Puts the focus on the key field in use (the pre-shared key for WPA, the
    // transmit key for WEP), so a key typed at once lands where it belongs.
    void focusKeyInUse();

    int selFlag() const { return rules_ ? rules_->selFlag : 0; }

public slots:
    void OnOK();
    void OnCANCEL();
    void AuthTypeSel();
    void EncryTypeSel();
    void OnSelchangeKey1Type();
    void OnSelchangeKey2Type();
    void OnSelchangeKey3Type();
    void OnSelchangeKey4Type();

private:
    QPointer<QDialog> WEPSettingWindow;
    QPointer<SiteSurveyController> SiteSurvey;
    std::optional<SecurityRules> rules_;  // holds the outlets, the key bytes and selFlag
};
