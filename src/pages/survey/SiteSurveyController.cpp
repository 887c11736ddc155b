#include "pages/survey/SiteSurveyController.h"

#include <array>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QSettings>
#include <QShortcut>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <chrono>
#include <vector>

#include "adapter/NetworkText.h"
#include "adapter/QW7100Access.h"
#include "pages/survey/AccessPointRows.h"
#include "pages/survey/AccessPointTableModel.h"
#include "pages/survey/ChannelMap.h"
#include "pages/survey/ChannelMapView.h"
#include "pages/survey/ConnectRequest.h"
#include "pages/survey/HiddenSSIDController.h"
#include "pages/survey/ProfileData.h"
#include "pages/survey/SurveyCellDelegate.h"
#include "pages/survey/SurveyLog.h"
#include "pages/survey/TaskQueue.h"
#include "pages/survey/WEPSettingController.h"
#include "pages/survey/WpaElement.h"
#include "platform/log/Log.h"
#include "platform/seams/Alert.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/PaneTimer.h"
#include "platform/toolkit/Sheets.h"
#include "state/SharedState.h"
#include "ui_SiteSurveyPage.h"

namespace {

constexpr std::chrono::milliseconds kSurveyInterval{2000};
const QString kViewKey = QStringLiteral("SiteSurvey/View");
const QString kChannelsView = QStringLiteral("Channels");
const QString kListView = QStringLiteral("List");

QPushButton* viewButton(QWidget* view, const char* name, const QString& text, const QString& accessibleName) {
    auto* button = new QPushButton(text, view);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setAccessibleName(accessibleName);
    return button;
}

// The List/Channels toggle above the table and the map beside it, in a stack
// in the table's place. Made before the page's own widgets, so that the
// toggle and the map come first in the keyboard's order.
struct MapParts {
    QPushButton* showList;
    QPushButton* showChannels;
    QStackedWidget* views;
    ChannelMapView* map;
};

MapParts makeMapParts(QWidget* view) {
    MapParts parts{viewButton(view, "ShowList", QStringLiteral("&List"), QStringLiteral("Show the networks as a list")),
                   viewButton(view, "ShowChannels", QStringLiteral("C&hannels"),
                              QStringLiteral("Show the networks on their channels")),
                   new QStackedWidget(view), nullptr};
    auto* group = new QButtonGroup(view);
    group->setExclusive(true);
    group->addButton(parts.showList);
    group->addButton(parts.showChannels);
    parts.showList->setChecked(true);
    parts.views->setObjectName(QStringLiteral("SurveyViews"));
    parts.map = new ChannelMapView(parts.views);
    parts.map->setObjectName(QStringLiteral("ChannelMap"));
    return parts;
}

void placeMapParts(QWidget& view, const MapParts& parts) {
    auto* table = view.findChild<QTableView*>(QStringLiteral("ApList"));
    QBoxLayout* layout = nullptr;
    int at = -1;
    for (auto* candidate : view.findChildren<QBoxLayout*>()) {
        if (table != nullptr && (at = candidate->indexOf(table)) >= 0) {
            layout = candidate;
            break;
        }
    }
    if (layout == nullptr) {
        return;
    }
    layout->removeWidget(table);
    parts.views->addWidget(table);
    parts.views->addWidget(parts.map);
    parts.views->setCurrentWidget(table);
    layout->insertWidget(at, parts.views, 1);
    auto* toggle = new QHBoxLayout;
    toggle->setObjectName(QStringLiteral("SurveyViewToggle"));
    toggle->setSpacing(0);
    toggle->addWidget(parts.showList);
    toggle->addWidget(parts.showChannels);
    toggle->addStretch(1);
    layout->insertLayout(at, toggle);
}

// Where the list's sort is remembered between launches: the column by its
// identifier, so a column added or moved later does not change its meaning.
const QString kSortColumnKey = QStringLiteral("SiteSurvey/sortColumn");
const QString kSortOrderKey = QStringLiteral("SiteSurvey/sortOrder");
constexpr std::string_view kDefaultSortColumn = "Signal";  // strongest first

void setEnabled(QAbstractButton* button, bool enabled) {
    if (button != nullptr) {
        button->setEnabled(enabled);
    }
}

// A scan entry kept for the length of one action: the list may be replaced while
// a dialog is up, the copy may not.
class HeldEntry final {
public:
    explicit HeldEntry(const BssidEntry& found) : fixed_(found.fixed), bytes_(found.bytes.begin(), found.bytes.end()) {}
    BssidEntry entry() const { return BssidEntry{fixed_, bytes_}; }

private:
    NDIS_WLAN_BSSID_EX fixed_;
    std::vector<std::byte> bytes_;
};

std::optional<HeldEntry> holdEntry(int row) {
    const auto found = BssidEntryAt(G_pBssidList.bytes(), static_cast<std::size_t>(row));
    if (!found) {
        return std::nullopt;
    }
    return HeldEntry(*found);
}

std::span<const UCHAR> keyBytes(const UCHAR* bytes, int length, std::size_t room) {
    if (bytes == nullptr || length <= 0) {
        return {};
    }
    // The caller's buffer holds `length` bytes. One byte beyond the field is enough
    // for the receiver to see an entry too long to keep and refuse it.
    const auto count = static_cast<std::size_t>(length);
    return {bytes, count <= room ? count : room + 1};
}

}  // namespace

SiteSurveyController::SiteSurveyController(QObject* parent)
    : QObject(parent),
      SiteSurveyTimer(std::make_unique<toolkit::PaneTimer>(kSurveyInterval, [this] { OnTimer(); })),
      tableData(new AccessPointTableModel(this)),
      sortedData(new QSortFilterProxyModel(this)) {
    qwlog::entry(kSurveyLogName, "init");
    setObjectName(QStringLiteral("SiteSurveyPage"));
    sortedData->setSourceModel(tableData);
    sortedData->setSortRole(AccessPointTableModel::SortRole);
    sortedData->setSortCaseSensitivity(Qt::CaseInsensitive);
}

SiteSurveyController::~SiteSurveyController() = default;

QWidget* SiteSurveyController::createView(QWidget* parent) {
    auto* view = new QWidget(parent);
    const MapParts parts = makeMapParts(view);
    Ui::SiteSurveyPage ui;
    ui.setupUi(view);
    placeMapParts(*view, parts);
    return view;
}

void SiteSurveyController::connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter) {
    Adapter = &adapter;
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
        channelMap_->setRowTexts(tableData);
        connect(channelMap_, &ChannelMapView::rowChosen, this, &SiteSurveyController::onArcChosen);
        connect(channelMap_, &ChannelMapView::rowActivated, this, &SiteSurveyController::onArcActivated);
    }
    if (showChannels_ != nullptr) {
        connect(showChannels_, &QAbstractButton::toggled, this, &SiteSurveyController::onViewChosen);
    }

    if (ApList != nullptr) {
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

void SiteSurveyController::setUpList() {
    QHeaderView& header = *ApList->horizontalHeader();
    header.setSortIndicatorShown(true);
    // Room for a whole BSSID and the longest text of every other column; the
    // name takes whatever the window gives beyond that, so long names show whole.
    constexpr std::array kColumnWidths = {160, 150, 84, 70, 110, 95, 110};
    for (int column = 0; column < static_cast<int>(kColumnWidths.size()); ++column) {
        ApList->setColumnWidth(column, kColumnWidths[static_cast<std::size_t>(column)]);
    }
    const int nameColumn = AccessPointTableModel::columnOf("SSID");
    const int signalColumn = AccessPointTableModel::columnOf("Signal");
    header.setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    header.setMinimumSectionSize(40);
    ApList->setItemDelegateForColumn(nameColumn,
                                     new SurveyCellDelegate(SurveyCellDelegate::Kind::Name, ApList));
    ApList->setItemDelegateForColumn(signalColumn,
                                     new SurveyCellDelegate(SurveyCellDelegate::Kind::Signal, ApList));

    restoreSortOrder();
    connect(&header, &QHeaderView::sortIndicatorChanged, this, &SiteSurveyController::rememberSortOrder);

    // Enter on a row joins it, as the connect button would; the table's own
    // Enter (which only reports the row) never sees the key.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, ApList, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (ApList->selectionModel()->hasSelection()) {
                OnConnect();
            }
        });
    }
}

void SiteSurveyController::restoreSortOrder() {
    const auto settings = toolkit::paneSettings();
    const QByteArray identifier =
        settings->value(kSortColumnKey, QString::fromLatin1(kDefaultSortColumn.data())).toString().toLatin1();
    int column = AccessPointTableModel::columnOf(std::string_view(identifier.constData(), static_cast<std::size_t>(identifier.size())));
    Qt::SortOrder order = settings->value(kSortOrderKey).toString() == QLatin1String("ascending")
                              ? Qt::AscendingOrder
                              : Qt::DescendingOrder;
    if (column < 0) {
        column = AccessPointTableModel::columnOf(kDefaultSortColumn);
        order = Qt::DescendingOrder;
    }
    ApList->sortByColumn(column, order);
}

void SiteSurveyController::rememberSortOrder(int column, Qt::SortOrder order) const {
    const QString identifier =
        tableData->headerData(column, Qt::Horizontal, AccessPointTableModel::IdentifierRole).toString();
    if (identifier.isEmpty()) {
        return;
    }
    const auto settings = toolkit::paneSettings();
    settings->setValue(kSortColumnKey, identifier);
    settings->setValue(kSortOrderKey,
                       order == Qt::AscendingOrder ? QStringLiteral("ascending") : QStringLiteral("descending"));
}

void SiteSurveyController::setAssociatedBssid(const QString& bssid) {
    tableData->setAssociatedBssid(bssid);
    if (channelMap_ != nullptr) {
        channelMap_->setAssociatedBssid(bssid.isEmpty() ? std::nullopt : std::optional(bssid.toStdString()));
    }
}

void SiteSurveyController::awakeFromNib() {
    qwlog::entry(kSurveyLogName, "awakeFromNib");
    if (ApList != nullptr) {
        connect(ApList, &QTableView::doubleClicked, this, &SiteSurveyController::OnConnect, Qt::UniqueConnection);
        // The table reports double clicks on rows only; one below them joins
        // nothing, and says so as Connect does without a selection.
        ApList->viewport()->installEventFilter(this);
    }
    G_bRescan = YES;
    showChannelMap(toolkit::remembered(kViewKey, kListView).toString() == kChannelsView);
}

void SiteSurveyController::showChannelMap(bool shown) {
    if (surveyViews_ == nullptr || channelMap_ == nullptr || ApList == nullptr) {
        return;
    }
    surveyViews_->setCurrentWidget(shown ? static_cast<QWidget*>(channelMap_) : static_cast<QWidget*>(ApList));
    QAbstractButton* chosen = shown ? showChannels_ : showList_;
    if (chosen != nullptr && !chosen->isChecked()) {
        const QSignalBlocker quiet(showChannels_);  // only the user's choice is remembered
        chosen->setChecked(true);
    }
}

ChannelMapView* SiteSurveyController::channelMap() const { return channelMap_; }

bool SiteSurveyController::channelMapShown() const {
    return surveyViews_ != nullptr && channelMap_ != nullptr && surveyViews_->currentWidget() == channelMap_;
}

void SiteSurveyController::onViewChosen(bool channels) {
    showChannelMap(channels);
    toolkit::remember(kViewKey, channels ? kChannelsView : kListView);
}

void SiteSurveyController::onArcChosen(int row) {
    const QModelIndex shown = sortedData->mapFromSource(tableData->index(row, 0));
    if (ApList == nullptr || !shown.isValid()) {
        return;
    }
    ApList->selectRow(shown.row());
    ApList->scrollTo(shown);
}

void SiteSurveyController::onArcActivated(int row) {
    onArcChosen(row);
    OnConnect();
}

namespace {
std::optional<std::size_t> asMapRow(std::optional<int> row) {
    return row ? std::optional<std::size_t>(static_cast<std::size_t>(*row)) : std::nullopt;
}
}  // namespace

void SiteSurveyController::updateChannelMap() {
    if (channelMap_ == nullptr) {
        return;
    }
    channelMap_->setMap(BuildChannelMap(G_pBssidList.bytes(), G_pBssidList.exists()));
    channelMap_->setSelectedRow(asMapRow(selectedListRow()));
}

bool SiteSurveyController::eventFilter(QObject* watched, QEvent* event) {
    if (ApList != nullptr && watched == ApList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton && !ApList->indexAt(click->position().toPoint()).isValid()) {
            ApList->clearSelection();
            OnConnect();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SiteSurveyController::StartSiteSurveyTimer() {
    qwlog::entry(kSurveyLogName, "StartSiteSurveyTimer");
    SiteSurveyTimer->start();  // restarts a running timer rather than adding one
}

void SiteSurveyController::StopSiteSurveyTimer() {
    qwlog::entry(kSurveyLogName, "StopSiteSurveyTimer");
    SiteSurveyTimer->stop();
}

void SiteSurveyController::OnTimer() {
    qwlog::entry(kSurveyLogName, "OnTimer");
    if (G_bDeviceExist != 0) {
        ProbeConnectStatus();
    }
}

void SiteSurveyController::RefreshAPList(QObject*) { RescanTimeFunc(); }

void SiteSurveyController::RescanTimeFunc() {
    qwlog::entry(kSurveyLogName, "RefreshAPList");
    ClearAPList();
    tableData->setRows(BuildAccessPointRows(G_pBssidList.bytes()));
    if (ApList != nullptr) {
        ApList->clearSelection();
    }
    updateChannelMap();
}

void SiteSurveyController::ClearAPList() {
    qwlog::entry(kSurveyLogName, "ClearAPList");
    tableData->clear();
    if (channelMap_ != nullptr) {
        channelMap_->setMap(BuildChannelMap({}, false));
    }
}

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

void SiteSurveyController::tableViewSelectionDidChange() {
    const auto row = selectedListRow();
    if (channelMap_ != nullptr) {
        channelMap_->setSelectedRow(asMapRow(row));
    }
    if (row) {
        ControlButton(3);
    }
}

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

std::optional<int> SiteSurveyController::selectedListRow() const {
    if (ApList == nullptr || ApList->selectionModel() == nullptr) {
        return std::nullopt;
    }
    const QModelIndexList rows = ApList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const QModelIndex source = sortedData->mapToSource(rows.front());
    return source.isValid() ? std::optional<int>(source.row()) : std::nullopt;
}

int SiteSurveyController::selectedItemInCurrentList() const {
    const auto row = selectedListRow();
    if (!row || !BssidEntryAt(G_pBssidList.bytes(), static_cast<std::size_t>(*row))) {
        return 0;
    }
    return *row + 1;
}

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

void SiteSurveyController::SetTaskQueue(PROFILE_DATA request) { ConnectionApplier::SetTaskQueue(std::move(request)); }

void SiteSurveyController::ProbeConnectStatus() {
    if (applier_) {
        applier_->ProbeConnectStatus();
        setAssociatedBssid(QString::fromStdString(applier_->associatedBssid().value_or(std::string())));
    }
}

void SiteSurveyController::ReceiveWEPsetting(int authenType, int EncryType, int SelKeyIndex, int Key1Len,
                                             const UCHAR* Key1Material, int Key2Len, const UCHAR* Key2Material,
                                             int Key3Len, const UCHAR* Key3Material, int Key4Len,
                                             const UCHAR* Key4Material, int WPAPSKlen, const UCHAR* WPAPSK) {
    const std::array<std::span<const UCHAR>, 4> keys = {
        keyBytes(Key1Material, Key1Len, kWepMaterialBytes - 1), keyBytes(Key2Material, Key2Len, kWepMaterialBytes - 1),
        keyBytes(Key3Material, Key3Len, kWepMaterialBytes - 1), keyBytes(Key4Material, Key4Len, kWepMaterialBytes - 1)};
    settings_.ReceiveWEPsetting(authenType, EncryType, SelKeyIndex, keys, keyBytes(WPAPSK, WPAPSKlen, kPskTextBytes));
}

void SiteSurveyController::ReceiveHiddenSSID(int len, const UCHAR* HiddenSSIDtext) {
    settings_.ReceiveHiddenSSID(keyBytes(HiddenSSIDtext, len, kSsidBytes));
}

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
    const unsigned k = IsItemWPA();
    if (k == 1 || !plan.joinable) {
        return;  // WPA with 802.1X is not joined here
    }

    if (plan.hidden) {
        if (HiddenSSID != nullptr) {
            HiddenSSID->focusName();
        }
        if (HiddenSSIDWindow == nullptr || toolkit::runSheet(*HiddenSSIDWindow) != 1) {
            return;
        }
        settings_.UseHiddenSsid();
    }

    if (plan.asksSecurity) {
        if (WEPSetting == nullptr || WEPSettingWindow == nullptr) {
            return;
        }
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

    auto request = BuildConnectRequest(entry, plan, plan.asksSecurity, settings_);
    if (!request) {
        return;
    }
    SetTaskQueue(std::move(*request));
    DoTask();
    emit joinRequested(QString::fromStdString(SsidDisplayText(SsidBytes(settings_.SsidSet))));
}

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
    if (!held || !addToProfile_) {
        return;
    }
    addToProfile_(SurveyedNetworkOf(held->entry()));
}
