#pragma once
// The advanced settings page: wireless mode, transmit rate, B/G protection,
// transmit burst and ad hoc OFDM use, applied to the driver and saved; and the
// radio switch, which acts at once. What is sent and saved is decided in the
// page's plain core (qw_advanced_core).
#include <QObject>
#include <QPointer>
#include <memory>

#include "pages/advanced/AdvancedSettings.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class QW7100Access;
class SurveyTasks;
class AdvancedSettingsFile;
namespace toolkit {
class Nib;
}

class AdvanceController final : public QObject {
    Q_OBJECT
public:
    explicit AdvanceController(QObject* parent = nullptr);  // init
    ~AdvanceController() override;

    // The page's widgets, built from AdvanceController.ui; the pane puts them in its tab.
    static QWidget* createView(QWidget* parent);

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    void EnableButton();
    void DisabledButton();

    const AdvancedSettings& settings() const { return settings_; }

public slots:
    void OnSelChangeWirelessMode();
    void OnTxRate();
    void OnSelBGProtection();
    void OnTxBurst();
    void OnAdHocUseOFDM();
    void OnApply();
    void OnCancel();
    void OnRadioSwitch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // awakeFromNib steps 4 to 7: the fields shown, the buttons disabled.
    void showSettings();
    // The switch's title and picture as G_bRadio says: the title names what the
    // next click does.
    void showRadioState();

    QPointer<QCheckBox> AdhocModeUseOFDMrate;
    QPointer<QComboBox> BGprotection;
    QPointer<QCheckBox> EnableTXburst;
    QPointer<QLabel> RadioSwitchPic;
    QPointer<QComboBox> TXrate;
    QPointer<QComboBox> WirelessMode;
    // The survey page, seen only through what other pages may ask of it.
    QPointer<QObject> SiteSurveyPage;
    SurveyTasks* surveyTasks() const;
    QPointer<QPushButton> RadioOnOff;
    QW7100Access* Adapter = nullptr;
    QPointer<QAbstractButton> Apply;
    QPointer<QAbstractButton> Cancel;

    AdvancedSettings settings_;
    std::unique_ptr<AdvancedSettingsFile> records;
};
