#pragma once
// The profile editor: a sheet that makes a new profile or changes a stored one,
// and saves the profile list when confirmed. It edits stored profiles only; it
// never talks to the driver.
#include <QObject>
#include <QPointer>
#include <array>
#include <optional>
#include <string>

#include "pages/profiles/ProfileRecord.h"
#include "surveydata/SurveyedNetwork.h"
#include "security/SecurityRules.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QSlider;
class QTabWidget;
class QWidget;
class QW7100Access;
namespace toolkit {
class Nib;
}

class ProfileEditorController final : public QObject {
    Q_OBJECT
public:
    explicit ProfileEditorController(QObject* parent = nullptr);
    ~ProfileEditorController() override;  // dealloc

    // The sheet from ProfileEditorWindow.ui, named "ProfileEditorWindow".
    static QDialog* createWindow(QWidget* parent);

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    // The openings: each loads the profile list first.
    void AddInit();
    // False, with nothing changed, when there is no profile at `index`.
    bool EditInit(int index);
    BOOL AddProfile(const SurveyedNetwork& network);

    std::string GetNextProfileName() const;
    void GetBssidList();
    ProfileRecord createProfileData();
    void saveProfile();

    // The working copy of the list while the sheet is open (for tests).
    const ProfileList& records() const { return records_; }
    int selFlag() const { return rules_ ? rules_->selFlag : 0; }

public slots:
    void OnOK();
    void OnCANCEL();
    void OnAuthType();
    void OnEncryType();
    void OnSelRTS();
    void OnSelFrag();
    void OnRtsSlider();
    void OnFragSlider();

private:
    void loadProfileList();
    void showFirstPage();
    void resetKeys();
    // The bytes of the network name as it will be stored and sent.
    std::string ssidBytes() const;
    // The scan-list position of the chosen item when the field still shows it.
    std::optional<int> pickedEntry() const;
    // That entry's BSSID as stored; empty when the name was typed.
    std::string pickedBssid() const;
    static void select(QComboBox* combo, int index);
    // OK stays disabled while the network name is empty.
    void enableOK();

    // A threshold's three controls as the window defines them, or as they show
    // a stored value: the text is what is stored, the slider follows it.
    struct Threshold {
        bool inUse = false;
        int position = 0;
        QString text;
    };
    static Threshold thresholdOf(const QCheckBox* check, const QSlider* slider, const QLineEdit* text);
    static void showThreshold(QCheckBox* check, QSlider* slider, QLineEdit* text, const Threshold& shown);
    // A stored value, in use when it is not the window's own.
    static Threshold storedThreshold(const std::string& value, const Threshold& window);
    void showDefaultThresholds();

    QPointer<QDialog> ProfileEditorWindow;
    QPointer<QTabWidget> TabView;
    QPointer<QLineEdit> ProfileName;
    QPointer<QComboBox> SSID;
    QPointer<QComboBox> Channel;
    QPointer<QComboBox> NetworkType;
    QPointer<QComboBox> PreambleType;
    QPointer<QComboBox> TxPower;
    QPointer<QCheckBox> PSMode;
    QPointer<QCheckBox> CamWhenAcPower;
    QPointer<QCheckBox> RtsThresholdCheck;
    QPointer<QSlider> RtsThresholdSlider;
    QPointer<QLineEdit> RtsThresholdText;
    QPointer<QCheckBox> FragThresholdCheck;
    QPointer<QSlider> FragThresholdSlider;
    QPointer<QLineEdit> FragThresholdText;
    QPointer<QAbstractButton> ok_;
    std::optional<SecurityRules> rules_;  // the security controls, key bytes and selFlag
    Threshold rtsDefault_;
    Threshold fragDefault_;

    ProfileList records_;
    bool IsNewData = false;
    int modifyIndex = 0;
    // The stored "SSID" and "BSSID" of the profile being edited: a name not
    // touched keeps its own bytes, and then the BSSID stays the profile's own.
    std::string editedSsid_;
    std::string editedBssid_;
};
