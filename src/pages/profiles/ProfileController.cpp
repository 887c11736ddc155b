/*
 * Keeps the table of stored profiles in step with the profile store and carries out what the user
 * does to a row. Adding, editing and deleting end in RefreshProfileList, which reloads both lists
 * and rebuilds the model shared by the page and the drawer. Row numbers index records_ and the
 * model alike, so the two must be filled together. Activation builds a request, hands it to the
 * survey page's task queue and only then records the profile as active. connectOutlets must run
 * before awakeFromNib, which hooks up the tables found there and loads the lists.
 */
#include "pages/profiles/ProfileController.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QTableView>

#include "records/NetworkText.h"
#include "pages/profiles/ProfileEditorController.h"
#include "pages/profiles/ProfileRequest.h"
#include "pages/profiles/ProfileStore.h"
#include "pages/profiles/ProfileTableModel.h"
#include "joining/ConnectRequest.h"
#include "joining/SurveyTasks.h"
#include "platform/log/Log.h"
#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Outlets.h"
#include "platform/toolkit/Sheets.h"
#include "state/SharedState.h"
#include "ui_ProfilePage.h"

namespace {

constexpr const char* kLogName = "ProfilePageController";

void prepareTable(QTableView& table) {
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setTabKeyNavigation(false);  // Tab leaves the list; arrows move in it
    table.verticalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

ProfileController::ProfileController(QObject* parent)
    : QObject(parent), profileData(new ProfileTableModel(this)) {
    qwlog::entry(kLogName, "init");
    setObjectName(QStringLiteral("ProfilePage"));
}

ProfileController::~ProfileController() = default;

QWidget* ProfileController::createView(QWidget* parent) {
    auto* view = new QWidget(parent);
    Ui::ProfilePage ui;
    ui.setupUi(view);
    return view;
}

void ProfileController::connectOutlets(const toolkit::Nib& nib, QW7100Access&) {
    ProfileEditor = nib.outlet<ProfileEditorController>("ProfileEditor");
    ProfileEditorWindow = nib.outlet<QDialog>("ProfileEditorWindow");
    SiteSurveyPage = nib.outlet<QObject>("SiteSurveyPage");
    if (auto* view = nib.outlet<QWidget>("ProfileView")) {
        profileList = toolkit::outlet<QTableView>(*view, "profileList");
        addButton_ = toolkit::outlet<QAbstractButton>(*view, "ProfileAdd");
        editButton_ = toolkit::outlet<QAbstractButton>(*view, "ProfileEdit");
        deleteButton_ = toolkit::outlet<QAbstractButton>(*view, "ProfileDelete");
    }
    if (profileList != nullptr) {
        profileList->setModel(profileData);
        prepareTable(*profileList);
        profileList->horizontalHeader()->resizeSection(ProfileTableModel::SsidColumn, 220);
        // setModel above creates the selection model, so the connection has to come after it; a
        // later setModel would bring a new one that is not connected.
        connect(profileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ProfileController::updateButtons);
    }
    if (addButton_ != nullptr) {
        connect(addButton_, &QAbstractButton::clicked, this, &ProfileController::OnAdd);
    }
    if (editButton_ != nullptr) {
        connect(editButton_, &QAbstractButton::clicked, this, &ProfileController::OnEdit);
    }
    if (deleteButton_ != nullptr) {
        connect(deleteButton_, &QAbstractButton::clicked, this, &ProfileController::OnDelete);
    }
    if (SurveyTasks* survey = surveyTasks()) {
        survey->setAddToProfileHandler([this](const SurveyedNetwork& network) { AddFromSurvey(network); });
    }
    buildDrawerList(nib);
    updateButtons();
}

// SurveyTasks is reached by a cross-cast from the QObject outlet. The result is null when the
// outlet is missing, its object has been destroyed or it does not implement the interface, so
// callers test it each time.
SurveyTasks* ProfileController::surveyTasks() const { return dynamic_cast<SurveyTasks*>(SiteSurveyPage.data()); }

void ProfileController::buildDrawerList(const toolkit::Nib& nib) {
    NSdrawer = nib.outlet<QDockWidget>("NSdrawer");
    auto* contents = nib.outlet<QWidget>("DrawerContents");
    if (contents == nullptr || contents->layout() == nullptr) {
        return;
    }
    drawerList_ = new QTableView(contents);
    drawerList_->setObjectName(QStringLiteral("DrawerProfileList"));
    drawerList_->setAccessibleName(QStringLiteral("Stored profiles"));
    drawerList_->setModel(profileData);
    prepareTable(*drawerList_);
    // Moves the column on screen only; the model, which the page's table shares, keeps its column
    // order.
    drawerList_->horizontalHeader()->moveSection(ProfileTableModel::NameColumn, 0);
    contents->layout()->addWidget(drawerList_);
}

void ProfileController::awakeFromNib() {
    qwlog::entry(kLogName, "awakeFromNib");
    for (QTableView* table : {profileList.data(), drawerList_.data()}) {
        if (table == nullptr) {
            continue;
        }
        connect(table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.isValid()) {
                activateRow(index.row());
            }
        });
        table->installEventFilter(this);
    }
    RefreshProfileList();
}

bool ProfileController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* table = qobject_cast<QTableView*>(watched);
        if (table != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QModelIndexList rows = table->selectionModel()->selectedRows();
            if (!rows.isEmpty()) {
                activateRow(rows.front().row());
            }
            // Consumed even when no row is selected, so the key press does not reach the table or
            // its parents.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ProfileController::ClearProfileList() {
    qwlog::entry(kLogName, "ClearProfileList");
    profileData->setItems({});
}

void ProfileController::RefreshProfileList() {
    records_ = profilestore::LoadProfileList();
    recordActivate_ = profilestore::LoadActiveProfileList();
    ClearProfileList();
    std::vector<ProfileItem> items;
    items.reserve(records_.size());
    for (const ProfileRecord& record : records_) {
        ProfileItem item =
            ProfileItem::initWithProfile(QString::fromStdString(SsidDisplayText(BytesOf(record, profilekeys::Ssid))));
        item.name = QString::fromStdString(TextOf(record, profilekeys::ProfileName));
        item.active = IsActiveProfile(record, recordActivate_);
        items.push_back(std::move(item));
    }
    profileData->setItems(std::move(items));
    // A row number may stand for another profile after the reload, so no selection is carried
    // over; edit and delete stay disabled until a row is picked again.
    for (QTableView* table : {profileList.data(), drawerList_.data()}) {
        if (table != nullptr) {
            table->clearSelection();
        }
    }
    updateButtons();
}

std::optional<int> ProfileController::selectedRow() const {
    if (profileList == nullptr || profileList->selectionModel() == nullptr) {
        return std::nullopt;
    }
    const QModelIndexList rows = profileList->selectionModel()->selectedRows();
    // Compared with records_ rather than the model, because callers use the row as an index into
    // records_.
    if (rows.isEmpty() || rows.front().row() < 0 || static_cast<std::size_t>(rows.front().row()) >= records_.size()) {
        return std::nullopt;
    }
    return rows.front().row();
}

void ProfileController::updateButtons() {
    const bool selected = selectedRow().has_value();
    for (QAbstractButton* button : {editButton_.data(), deleteButton_.data()}) {
        if (button != nullptr) {
            button->setEnabled(selected);
        }
    }
}

// Returns the sheet's code: 1 after OK, 0 after Cancel, and also 0 when there is no window, so
// that callers treat that like a cancel.
int ProfileController::runEditor() {
    if (ProfileEditorWindow == nullptr) {
        return 0;
    }
    ProfileEditorWindow->update();
    return toolkit::runSheet(*ProfileEditorWindow);
}

void ProfileController::OnAdd() {
    if (ProfileEditor == nullptr) {
        return;
    }
    ProfileEditor->AddInit();
    runEditor();
    RefreshProfileList();
}

void ProfileController::OnEdit() {
    const auto row = selectedRow();
    if (!row || ProfileEditor == nullptr) {
        return;
    }
    // The editor loads the list itself and takes the row as an index into that copy. It returns
    // false when the row is past its end, and the sheet then stays closed; the refresh below runs
    // in either case.
    if (ProfileEditor->EditInit(*row)) {
        runEditor();
    }
    RefreshProfileList();
}

void ProfileController::OnDelete() {
    const auto row = selectedRow();
    if (!row) {
        return;
    }
    // The whole list is written back without the row. The refresh then shows what the store
    // returns, so a save that failed does not leave the page showing its own shortened copy.
    records_.erase(records_.begin() + *row);
    profilestore::ReportSaveFaults(profilestore::SaveProfileList(records_));
    RefreshProfileList();
}

void ProfileController::OnActivate() {
    if (const auto row = selectedRow()) {
        activateRow(*row);
    }
}

void ProfileController::activateRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= records_.size()) {
        return;
    }
    // A copy: apply emits signals, and a slot that refreshed the list would replace records_ and
    // leave a reference into it dangling.
    const ProfileRecord profile = records_[static_cast<std::size_t>(row)];
    if (!apply(profile)) {
        return;  // the active profile stays the last one that could be applied
    }
    // The profile file is left as it is: activating changes only which profile is active.
    const bool written = profilestore::WriteActiveProfileList(recordActivate_, MakeActiveRecord(profile));
    // ReportSaveFaults takes a list of stores, so the span covers the one entry when the write
    // failed and none when it succeeded.
    const profilestore::Store fault[] = {profilestore::Store::ActiveProfileFile};
    profilestore::ReportSaveFaults(std::span(fault, written ? 0 : 1));
    RefreshProfileList();
}

void ProfileController::CheckProfileSettingForConnect() {
    if (recordActivate_.empty()) {
        return;
    }
    // Only the first record counts, and its flag must read exactly YES.
    const ProfileRecord& active = recordActivate_.front();
    if (TextOf(active, profilekeys::ActiveProfileFlag) != "YES") {
        return;
    }
    // Nothing is written or refreshed here: the profile is already the active one.
    apply(active);
}

bool ProfileController::apply(const ProfileRecord& profile) {
    auto built = BuildProfileRequestOrFault(profile);
    if (const auto* fault = std::get_if<ProfileFault>(&built)) {
        emit profileNotApplied(QString::fromStdString(NotAppliedText(profile, *fault)));
        return false;
    }
    SurveyTasks* survey = surveyTasks();
    if (survey == nullptr) {
        return false;
    }
    // Read before SetTaskQueue below, which is given the request by move.
    const JoinSecurity security = JoinSecurityOf(std::get<PROFILE_DATA>(built));
    // The survey timer is stopped while the queue is replaced and started, and runs again
    // afterwards.
    survey->StopSiteSurveyTimer();
    G_bRescan = NO;
    survey->SetTaskQueue(std::move(std::get<PROFILE_DATA>(built)));
    survey->DoTask();
    survey->StartSiteSurveyTimer();
    emit joinRequested(QString::fromStdString(SsidDisplayText(BytesOf(profile, profilekeys::Ssid))), security);
    return true;
}

void ProfileController::AddFromSurvey(const SurveyedNetwork& network) {
    if (ProfileEditor == nullptr || ProfileEditor->AddProfile(network) != YES) {
        return;
    }
    const int code = runEditor();
    RefreshProfileList();
    // The code is nonzero only after OK, so a cancelled sheet leaves the drawer as it is.
    if (code != 0 && NSdrawer != nullptr) {
        NSdrawer->show();
    }
}
