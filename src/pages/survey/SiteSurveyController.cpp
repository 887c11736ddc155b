/*
 * Shows the networks of the shared scan list and turns the selected one into a join or a profile
 * entry. A refresh fills the table model from G_pBssidList, so a row, once mapped back through the
 * sorting proxy, serves as an index into that list; CurrentSelectedItem is this index plus one,
 * with 0 for no selection. A join runs from the selection through a plan and the dialogs, which
 * leave their answers in settings_, to a request that is queued and then started by the applier.
 * The applier exists only after connectOutlets; until then tasks and probes do nothing.
 */
#include "pages/survey/SiteSurveyController.h"

#include <array>

#include <QAbstractButton>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <chrono>
#include <vector>

#include "adapter/QW7100Access.h"
#include "joining/ConnectRequest.h"
#include "joining/ProfileData.h"
#include "joining/TaskQueue.h"
#include "pages/survey/AccessPointTableModel.h"
#include "pages/survey/ChannelMapView.h"
#include "pages/survey/HiddenSSIDController.h"
#include "pages/survey/WEPSettingController.h"
#include "platform/log/Log.h"
#include "platform/seams/Alert.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "platform/toolkit/PaneTimer.h"
#include "platform/toolkit/Sheets.h"
#include "records/NetworkText.h"
#include "state/SharedState.h"
#include "surveydata/AccessPointRows.h"
#include "surveydata/ChannelMap.h"
#include "surveydata/ListExtent.h"
#include "surveydata/SurveyLog.h"
#include "surveydata/WpaElement.h"

namespace {

constexpr std::chrono::milliseconds kSurveyInterval{2000};

// Buttons the view does not contain are null, so ControlButton can pass its outlets on without
// checking them.
void setEnabled(QAbstractButton* button, bool enabled) {
    if (button != nullptr) {
        button->setEnabled(enabled);
    }
}

// A scan entry kept for the length of one action: the list may be replaced while
// a dialog is up, the copy may not.
class HeldEntry final {
public:
    // Copies both the fixed record and the bytes that go with it. OnConnect and OnAddToProfile
    // keep the HeldEntry in scope for as long as they use the entry made from it.
    explicit HeldEntry(const BssidEntry& found) : fixed_(found.fixed), bytes_(found.bytes.begin(), found.bytes.end()) {}
    BssidEntry entry() const { return BssidEntry{fixed_, bytes_}; }

private:
    NDIS_WLAN_BSSID_EX fixed_;
    std::vector<std::byte> bytes_;
};

// Takes a row counted from 0, so callers subtract one from CurrentSelectedItem. Gives nothing when
// the scan list has no such entry.
std::optional<HeldEntry> holdEntry(int row) {
    const auto found = BssidEntryAt(G_pBssidList.bytes(), static_cast<std::size_t>(row));
    if (!found) {
        return std::nullopt;
    }
    return HeldEntry(*found);
}

// Wraps a dialog's pointer and length in a span without copying, so the result is good only while
// the caller's buffer is. A null pointer or a length of 0 or less gives an empty span.
std::span<const UCHAR> keyBytes(const UCHAR* bytes, int length, std::size_t room) {
    if (bytes == nullptr || length <= 0) {
        return {};
    }
    // The caller's buffer holds `length` bytes. One byte beyond the field is enough
    // for the receiver to see an entry too long to keep and refuse it.
    const auto count = static_cast<std::size_t>(length);
    // With room for 32, a length of 20 gives 20 bytes, 32 gives 32, and 40 gives 33.
    return {bytes, count <= room ? count : room + 1};
}

}  // namespace

// The timer is created here but runs only after StartSiteSurveyTimer. Both models are children of
// this object, which deletes them.
SiteSurveyController::SiteSurveyController(QObject* parent)
    : QObject(parent),
      SiteSurveyTimer(std::make_unique<toolkit::PaneTimer>(kSurveyInterval, [this] { OnTimer(); })),
      tableData(new AccessPointTableModel(this)),
      sortedData(new QSortFilterProxyModel(this)) {
    qwlog::entry(kSurveyLogName, "init");
    setObjectName(QStringLiteral("SiteSurveyPage"));
    sortedData->setSourceModel(tableData);
    // Rows are ordered by the model's sort value instead of the displayed text.
    sortedData->setSortRole(AccessPointTableModel::SortRole);
    sortedData->setSortCaseSensitivity(Qt::CaseInsensitive);
}

// Defined here because the header only declares PaneTimer, and the unique_ptr needs the whole type
// to delete it.
SiteSurveyController::~SiteSurveyController() = default;

void SiteSurveyController::connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter) {
    Adapter = &adapter;
    // From here on DoTask and ProbeConnectStatus have something to work with. The callback lets
    // the applier have the page rebuilt from the scan list.
    applier_.emplace(adapter, [this] { RefreshAPList(nullptr); });
    WEPSetting = nib.outlet<WEPSettingController>("WEPSetting");
    WEPSettingWindow = nib.outlet<QDialog>("WEPSettingWindow");
    HiddenSSID = nib.outlet<HiddenSSIDController>("HiddenSSID");
    HiddenSSIDWindow = nib.outlet<QDialog>("HiddenSSIDWindow");
    // The page's own widgets are looked up inside its view: names such as
    // "Cancel" or "Apply" may well be used by other pages of the pane too.
    auto* view = nib.outlet<QWidget>("SiteSurveyView");
    if (view != nullptr) {
        AddToProfile = toolkit::outlet<QAbstractButton>(*view, "AddToProfile");
        ApList = toolkit::outlet<QTableView>(*view, "ApList");
        listExtent_ = toolkit::outlet<QLabel>(*view, "ListExtent");
        Connect = toolkit::outlet<QAbstractButton>(*view, "Connect");
        StartScan = toolkit::outlet<QAbstractButton>(*view, "StartScan");
        Cancel = toolkit::outlet<QAbstractButton>(*view, "Cancel");
        Apply = toolkit::outlet<QAbstractButton>(*view, "Apply");
        showList_ = toolkit::outlet<QAbstractButton>(*view, "ShowList");
        showChannels_ = toolkit::outlet<QAbstractButton>(*view, "ShowChannels");
        surveyViews_ = toolkit::outlet<QStackedWidget>(*view, "SurveyViews");
        channelMap_ = toolkit::outlet<ChannelMapView>(*view, "ChannelMap");
    }
    if (channelMap_ != nullptr) {
        // The map gets the unsorted model, because its arcs are numbered by scan-list row; the
        // proxy's row numbers change with the sort.
        channelMap_->setRowTexts(tableData);
        connect(channelMap_, &ChannelMapView::rowChosen, this, &SiteSurveyController::onArcChosen);
        connect(channelMap_, &ChannelMapView::rowActivated, this, &SiteSurveyController::onArcActivated);
    }
    if (showChannels_ != nullptr) {
        connect(showChannels_, &QAbstractButton::toggled, this, &SiteSurveyController::onViewChosen);
    }

    if (ApList != nullptr) {
        // The model comes first: setModel gives the table a new selection model, so anything
        // connected to selectionModel() earlier would hang on the old one.
        ApList->setModel(sortedData);
        setUpList();
        connect(ApList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &SiteSurveyController::tableViewSelectionDidChange);
        connect(ApList, &QTableView::clicked, this, &SiteSurveyController::OnClickAPList);
    }
    if (StartScan != nullptr) {
        connect(StartScan, &QAbstractButton::clicked, this, &SiteSurveyController::OnStartScan);
    }
    if (Connect != nullptr) {
        connect(Connect, &QAbstractButton::clicked, this, &SiteSurveyController::OnConnect);
    }
    if (AddToProfile != nullptr) {
        connect(AddToProfile, &QAbstractButton::clicked, this, &SiteSurveyController::OnAddToProfile);
    }
}

void SiteSurveyController::awakeFromNib() {
    qwlog::entry(kSurveyLogName, "awakeFromNib");
    if (ApList != nullptr) {
        // UniqueConnection keeps a second awakeFromNib from adding a second connection, with which
        // one double click would run OnConnect twice.
        connect(ApList, &QTableView::doubleClicked, this, &SiteSurveyController::OnConnect, Qt::UniqueConnection);
        // The table reports double clicks on rows only; one below them joins
        // nothing, and says so as Connect does without a selection.
        ApList->viewport()->installEventFilter(this);
    }
    G_bRescan = YES;
    restoreChosenView();
}

void SiteSurveyController::StartSiteSurveyTimer() {
    qwlog::entry(kSurveyLogName, "StartSiteSurveyTimer");
    SiteSurveyTimer->start();  // restarts a running timer rather than adding one
}

void SiteSurveyController::StopSiteSurveyTimer() {
    qwlog::entry(kSurveyLogName, "StopSiteSurveyTimer");
    SiteSurveyTimer->stop();
}

// Without a device the timer keeps ticking but nothing is probed, so probing resumes by itself at
// the first tick after G_bDeviceExist is set again.
void SiteSurveyController::OnTimer() {
    qwlog::entry(kSurveyLogName, "OnTimer");
    if (G_bDeviceExist != 0) {
        ProbeConnectStatus();
    }
}

void SiteSurveyController::RefreshAPList(QObject*) { RescanTimeFunc(); }

void SiteSurveyController::RefreshSurveyList() { RefreshAPList(nullptr); }

// Rebuilds the page from the scan list as it stands; it starts no scan itself. The selection is
// dropped because its row number may mean another network in the new list. The extent label counts
// the model's rows and so has to follow setRows.
void SiteSurveyController::RescanTimeFunc() {
    qwlog::entry(kSurveyLogName, "RefreshAPList");
    ClearAPList();
    tableData->setRows(BuildAccessPointRows(G_pBssidList.bytes()));
    if (ApList != nullptr) {
        ApList->clearSelection();
    }
    updateChannelMap();
    updateListExtent();
}

void SiteSurveyController::updateListExtent() {
    if (listExtent_ == nullptr) {
        return;
    }
    // The rows count what the list holds; the card may have heard more.
    const std::string text =
        ListExtentText(static_cast<std::uint32_t>(tableData->rowCount()), G_pBssidList.leftOut());
    listExtent_->setText(QString::fromStdString(text));
    // An empty text means there is nothing to say, and the label is hidden.
    listExtent_->setVisible(!text.empty());
}

void SiteSurveyController::ClearAPList() {
    qwlog::entry(kSurveyLogName, "ClearAPList");
    tableData->clear();
    if (listExtent_ != nullptr) {
        listExtent_->hide();
    }
    if (channelMap_ != nullptr) {
        // An empty map replaces the old one, so no arc is left pointing at a row that is gone.
        channelMap_->setMap(BuildChannelMap({}, false));
    }
}

// Queues a rescan task and has the applier work on it. The request inside is blank; only the task
// type is filled in. Afterwards just the scan button comes back, while Connect and AddToProfile
// wait until a row is selected.
void SiteSurveyController::OnStartScan() {
    qwlog::entry(kSurveyLogName, "OnRescan");
    ControlButton(1);
    ProfileData task = ProfileData::setProfileData(PROFILE_DATA{});
    task.setTaskType(TaskTypeRescan);
    TaskQueue::InsertTaskObject(std::move(task));
    DoTask();
    G_bRescan = YES;
    ControlButton(2);
}

void SiteSurveyController::OnClickAPList() {}

// Code 1 disables all five buttons, 2 enables scanning and 3 enables the two actions that need a
// row. Codes 2 and 3 disable nothing, so they add to what is already enabled. Any other code
// returns before the window is redrawn.
void SiteSurveyController::ControlButton(int code) {
    switch (code) {
    case 1:
        for (QAbstractButton* button : {AddToProfile.data(), StartScan.data(), Connect.data(), Cancel.data(),
                                        Apply.data()}) {
            setEnabled(button, false);
        }
        break;
    case 2:
        setEnabled(StartScan, true);
        break;
    case 3:
        setEnabled(AddToProfile, true);
        setEnabled(Connect, true);
        break;
    default:
        return;
    }
    toolkit::redisplayMainWindow();
}

// Works on CurrentSelectedItem, not on the table, so callers must refresh that first. Item 3 reads
// entry 2; no selection, or an entry no longer in the list, gives 0 as a network without WPA does.
unsigned SiteSurveyController::IsItemWPA() {
    qwlog::entry(kSurveyLogName, "IsItemWPA");
    if (CurrentSelectedItem <= 0) {
        return 0;
    }
    const auto entry = BssidEntryAt(G_pBssidList.bytes(), static_cast<std::size_t>(CurrentSelectedItem - 1));
    return entry ? WpaKind(ReadWpaElement(*entry)) : 0;
}

void SiteSurveyController::DoTask() {
    if (applier_) {
        applier_->DoTask();
    }
}

// Only queues the request; DoTask has to follow for the applier to take it up.
void SiteSurveyController::SetTaskQueue(PROFILE_DATA request) { ConnectionApplier::SetTaskQueue(std::move(request)); }

void SiteSurveyController::ProbeConnectStatus() {
    if (applier_) {
        applier_->ProbeConnectStatus();
        // With no association the text is empty, which setAssociatedBssid takes as none.
        setAssociatedBssid(QString::fromStdString(applier_->associatedBssid().value_or(std::string())));
    }
}

void SiteSurveyController::ReceiveWEPsetting(int authenType, int EncryType, int SelKeyIndex, int Key1Len,
                                             const UCHAR* Key1Material, int Key2Len, const UCHAR* Key2Material,
                                             int Key3Len, const UCHAR* Key3Material, int Key4Len,
                                             const UCHAR* Key4Material, int WPAPSKlen, const UCHAR* WPAPSK) {
    // A WEP key may have up to kWepMaterialBytes - 1 bytes; a longer one arrives as exactly
    // kWepMaterialBytes, enough to be recognised as too long. The spans still point into the
    // caller's buffers, so settings_ has to copy what it keeps during this call.
    const std::array<std::span<const UCHAR>, 4> keys = {
        keyBytes(Key1Material, Key1Len, kWepMaterialBytes - 1), keyBytes(Key2Material, Key2Len, kWepMaterialBytes - 1),
        keyBytes(Key3Material, Key3Len, kWepMaterialBytes - 1), keyBytes(Key4Material, Key4Len, kWepMaterialBytes - 1)};
    settings_.ReceiveWEPsetting(authenType, EncryType, SelKeyIndex, keys, keyBytes(WPAPSK, WPAPSKlen, kPskTextBytes));
}

void SiteSurveyController::ReceiveHiddenSSID(int len, const UCHAR* HiddenSSIDtext) {
    settings_.ReceiveHiddenSSID(keyBytes(HiddenSSIDtext, len, kSsidBytes));
}

// Joins the selected network. Each step may end the attempt: no selection, a refusal by the plan,
// a cancelled dialog or settings that make no request. Nothing is queued or announced before all
// of them have passed.
void SiteSurveyController::OnConnect() {
    qwlog::entry(kSurveyLogName, "OnConnect");
    G_bRescan = NO;
    CurrentSelectedItem = selectedItemInCurrentList();
    if (CurrentSelectedItem == 0) {
        seams::runModalAlert({"No seleted item", "Please select an item to connect to."});
        return;
    }
    QW_DEBUG_LINE(qwlog::Kind::Info, kSurveyLogName,
                  qwlog::format("OnConnect --> CurrentSelectedItem = %d", CurrentSelectedItem));
    auto held = holdEntry(CurrentSelectedItem - 1);
    if (!held) {
        return;
    }
    const BssidEntry entry = held->entry();
    const ConnectPlan plan = PlanConnect(entry);
    // Kind 1, WPA with 802.1X, is refused whatever the plan says. IsItemWPA reads the shared list
    // and not the held copy, so it is asked before a dialog gives the list time to change.
    const unsigned k = IsItemWPA();
    if (k == 1 || !plan.joinable) {
        // Nothing is sent; the status line says why, without stopping the user.
        emit refused(QString::fromStdString(RefusalText(plan.refusal, SsidDisplayText(SsidBytes(entry.fixed.Ssid)))));
        return;
    }

    if (plan.hidden) {
        if (HiddenSSID != nullptr) {
            HiddenSSID->focusName();
        }
        // Only 1, the code OnOK ends with, goes on; by then ReceiveHiddenSSID has stored the typed
        // name.
        if (HiddenSSIDWindow == nullptr || toolkit::runSheet(*HiddenSSIDWindow) != 1) {
            return;
        }
        // Has to precede the security dialog, which takes a hidden network's name from
        // settings_.SsidSet.
        settings_.UseHiddenSsid();
    }

    if (plan.asksSecurity) {
        if (WEPSetting == nullptr || WEPSettingWindow == nullptr) {
            return;
        }
        // Each preset is followed by the handler that a choice by the user would run,
        // authentication first and encryption second.
        WEPSetting->setAuthenTypeCombo(plan.presetAuthenType);
        WEPSetting->OnSelchangeAuthType();
        WEPSetting->setEncryTypeCombo(plan.presetEncryType);
        WEPSetting->OnSelchangeEncryptionType();
        WEPSettingWindow->update();
        WEPSetting->clearText();
        WEPSetting->setNetworkName(QString::fromStdString(
            SsidDisplayText(plan.hidden ? SsidBytes(settings_.SsidSet) : SsidBytes(entry.fixed.Ssid))));
        WEPSetting->focusKeyInUse();
        if (toolkit::runSheet(*WEPSettingWindow) == 0) {
            return;
        }
    }

    // A cancelled security dialog has already returned, so here plan.asksSecurity also means that
    // the user confirmed the settings. That is why it can tell both calls below whether to use
    // them.
    auto request = BuildConnectRequest(entry, plan, plan.asksSecurity, settings_);
    if (!request) {
        return;
    }
    SetTaskQueue(std::move(*request));
    DoTask();
    // The name comes from settings_, since the entry of a hidden network has none to show. The
    // request was moved into the queue and must not be read any more.
    emit joinRequested(QString::fromStdString(SsidDisplayText(SsidBytes(settings_.SsidSet))),
                       JoinSecurityOf(plan, plan.asksSecurity, settings_),
                       QString::fromStdString(MacText(entry.fixed.MacAddress)));
}

// Looks for the BSSID text in the unsorted model and takes the first match. The network is then
// joined through the normal selection, so its dialogs are asked again.
void SiteSurveyController::TryAgain(const QString& bssid) {
    const int bssidColumn = AccessPointTableModel::columnOf("BSSID");
    std::optional<int> row;
    for (int r = 0; r < tableData->rowCount(); ++r) {
        if (tableData->index(r, bssidColumn).data().toString() == bssid) {
            row = r;
            break;
        }
    }
    if (!row || ApList == nullptr) {
        emit refused(QStringLiteral("The network is no longer in the list; scan again and choose it there"));
        return;
    }
    // The table counts rows in sorted order: a network at scan row 5 that sorts to the top is
    // selected as table row 0.
    ApList->selectRow(sortedData->mapFromSource(tableData->index(*row, 0)).row());
    OnConnect();
}

// Until a handler is set, or after an empty one is passed, OnAddToProfile hands nothing over.
void SiteSurveyController::setAddToProfileHandler(std::function<void(const SurveyedNetwork&)> handler) {
    addToProfile_ = std::move(handler);
}

void SiteSurveyController::OnAddToProfile() {
    qwlog::entry(kSurveyLogName, "OnAddProfile");
    CurrentSelectedItem = selectedItemInCurrentList();
    if (CurrentSelectedItem == 0) {
        seams::runModalAlert({"No seleted item", "Please select an item to connect to."});
        return;
    }
    auto held = holdEntry(CurrentSelectedItem - 1);
    if (!held) {
        return;
    }
    // The kind is passed on with the network instead of deciding here: unlike OnConnect, this
    // method does not refuse kind 1.
    const unsigned k = IsItemWPA();
    if (!addToProfile_) {
        return;
    }
    const BssidEntry entry = held->entry();
    // A profile of a WPA2-only network could never be activated by this card.
    if (const ConnectPlan plan = PlanConnect(entry); plan.refusal == JoinRefusal::Wpa2Only) {
        emit refused(QString::fromStdString(RefusalText(plan.refusal, SsidDisplayText(SsidBytes(entry.fixed.Ssid)))));
        return;
    }
    SurveyedNetwork network = SurveyedNetworkOf(entry, k);
    // Back to counting from 0: the third network is item 3 but entry 2.
    network.entry = CurrentSelectedItem - 1;
    addToProfile_(network);
}
