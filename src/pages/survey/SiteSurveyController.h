#pragma once
// The site survey page: the networks in range, the scan button, the survey
// timer with its connection probe, and joining a network. Every decision that
// is not about a widget is made by the plain code below the pages
// (qw_joining, qw_survey_data).
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "records/DriverRecords.h"
#include "joining/ConnectSettings.h"
#include "joining/ConnectionApplier.h"
#include "joining/JoinWords.h"
#include "joining/SurveyTasks.h"
#include "surveydata/SurveyedNetwork.h"

class QAbstractButton;
class QDialog;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class QW7100Access;
class AccessPointTableModel;
class ChannelMapView;
class QStackedWidget;
class HiddenSSIDController;
class WEPSettingController;
namespace toolkit {
class Nib;
class PaneTimer;
}  // namespace toolkit

class SiteSurveyController final : public QObject, public SurveyTasks {
    Q_OBJECT
public:
    explicit SiteSurveyController(QObject* parent = nullptr);  // init
    ~SiteSurveyController() override;

    // The page's widgets, built from SiteSurveyPage.ui; the pane puts them in its tab.
    static QWidget* createView(QWidget* parent);

    // Connects the outlets from the loaded window contents; awakeFromNib follows
    // once every controller is connected.
    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    void awakeFromNib();

    // Starting while the timer runs replaces it: there is only ever one probe
    // every two seconds.
    void StartSiteSurveyTimer() override;
    void StopSiteSurveyTimer() override;
    void OnTimer();

    void RefreshAPList(QObject* sender = nullptr);
    void RefreshSurveyList() override;
    void RescanTimeFunc();
    void ClearAPList();
    void ControlButton(int code);
    // The WPA kind of the selected row: 0 none, 1 WPA/802.1X, 2 WPA-PSK, 3 WPA-NONE.
    unsigned IsItemWPA();

    // The applier and the probe.
    void DoTask() override;
    void SetTaskQueue(PROFILE_DATA request) override;
    void ProbeConnectStatus();

    // The dialogs' hand-overs; the page copies what it keeps.
    void ReceiveWEPsetting(int authenType, int EncryType, int SelKeyIndex, int Key1Len, const UCHAR* Key1Material,
                           int Key2Len, const UCHAR* Key2Material, int Key3Len, const UCHAR* Key3Material,
                           int Key4Len, const UCHAR* Key4Material, int WPAPSKlen, const UCHAR* WPAPSK);
    void ReceiveHiddenSSID(int len, const UCHAR* HiddenSSIDtext);

    // Who takes a network into the profiles: the profile page, once loaded.
    void setAddToProfileHandler(std::function<void(const SurveyedNetwork&)> handler) override;

    // What the dialogs last handed over, and the timer, for tests and the pane.
    const ConnectSettings& receivedSettings() const { return settings_; }
    toolkit::PaneTimer& siteSurveyTimer() { return *SiteSurveyTimer; }
    int currentSelectedItem() const { return CurrentSelectedItem; }

    // The networks as a list or on their channels. The user's choice between
    // the two is remembered between launches; this call alone remembers nothing.
    void showChannelMap(bool shown);
    bool channelMapShown() const;
    ChannelMapView* channelMap() const;

    // The network the card is associated with, by its BSSID text; empty for none.
    void setAssociatedBssid(const QString& bssid);

    // Joins the listed network with BSSID text `bssid` once more, as Connect on
    // its row would; says so when it is no longer listed.
    void TryAgain(const QString& bssid);

signals:
    // A join request was handed to the driver, for the network shown as `name`
    // and listed with the BSSID text `bssid`, asking `security` of it.
    void joinRequested(const QString& name, JoinSecurity security, const QString& bssid);
    // A chosen network is not joined or taken into the profiles; `why` says why.
    void refused(const QString& why);

public slots:
    void OnStartScan();
    void OnConnect();
    void OnAddToProfile();
    void OnClickAPList();
    void tableViewSelectionDidChange();

protected:
    // A double click below the last row of the table.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onViewChosen(bool channels);
    void onArcChosen(int row);
    void onArcActivated(int row);

private:
    // Says under the list how much of what the card heard it shows.
    void updateListExtent();
    // Redraws the map from the list the rows were built from.
    void updateChannelMap();
    void showSelectionOnMap(std::optional<int> row);
    // Shows the list or the map, as the user last chose.
    void restoreChosenView();
    // The scan-list row of the table's selection; none without one.
    std::optional<int> selectedListRow() const;
    // The selection as CurrentSelectedItem, counting rows outside the current
    // scan list as no selection.
    int selectedItemInCurrentList() const;
    // The list's look and keys beyond the window content: column sizes, cell
    // drawing, the remembered sort and Enter on a row.
    void setUpList();
    void restoreSortOrder();
    void rememberSortOrder(int column, Qt::SortOrder order) const;

    QW7100Access* Adapter = nullptr;
    QPointer<WEPSettingController> WEPSetting;
    QPointer<QDialog> WEPSettingWindow;
    QPointer<HiddenSSIDController> HiddenSSID;
    QPointer<QDialog> HiddenSSIDWindow;
    QPointer<QAbstractButton> AddToProfile;
    QPointer<QTableView> ApList;
    QPointer<QAbstractButton> Connect;
    QPointer<QAbstractButton> StartScan;
    QPointer<QAbstractButton> Cancel;
    QPointer<QAbstractButton> Apply;
    QPointer<QLabel> listExtent_;
    QPointer<QAbstractButton> showList_;
    QPointer<QAbstractButton> showChannels_;
    QPointer<QStackedWidget> surveyViews_;
    QPointer<ChannelMapView> channelMap_;

    std::unique_ptr<toolkit::PaneTimer> SiteSurveyTimer;
    AccessPointTableModel* tableData = nullptr;  // owned by this object
    QSortFilterProxyModel* sortedData = nullptr;  // owned by this object
    int CurrentSelectedItem = 0;
    ConnectSettings settings_;
    std::optional<ConnectionApplier> applier_;
    std::function<void(const SurveyedNetwork&)> addToProfile_;
};
