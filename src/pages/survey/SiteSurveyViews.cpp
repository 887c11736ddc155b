// The List/Channels toggle of the survey page and the channel map beside the
// list: building them into the page, the remembered choice between the two,
// and keeping the map's selection and associated network in step with the list.
#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>

#include "pages/survey/AccessPointTableModel.h"
#include "pages/survey/ChannelMapView.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/toolkit/PaneSettings.h"
#include "state/SharedState.h"
#include "surveydata/ChannelMap.h"
#include "ui_SiteSurveyPage.h"

namespace {

// The choice is stored as one of these two words. On reading it back, anything other than
// "Channels" counts as the list.
const QString kViewKey = QStringLiteral("SiteSurvey/View");
const QString kChannelsView = QStringLiteral("Channels");
const QString kListView = QStringLiteral("List");

QPushButton* viewButton(QWidget* view, const char* name, const QString& text, const QString& accessibleName) {
    auto* button = new QPushButton(text, view);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    // Inside a dialog, a push button is auto-default unless told otherwise, and Enter could then
    // press the toggle.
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

// The buttons and the stack belong to the page, the map to the stack. Being a child of the stack
// does not make the map one of its pages; placeMapParts adds it once the table exists.
MapParts makeMapParts(QWidget* view) {
    MapParts parts{viewButton(view, "ShowList", QStringLiteral("&List"), QStringLiteral("Show the networks as a list")),
                   viewButton(view, "ShowChannels", QStringLiteral("C&hannels"),
                              QStringLiteral("Show the networks on their channels")),
                   new QStackedWidget(view), nullptr};
    auto* group = new QButtonGroup(view);
    // With an exclusive group, checking one button unchecks the other, and a click on the checked
    // one leaves it checked, so one view is always chosen.
    group->setExclusive(true);
    group->addButton(parts.showList);
    group->addButton(parts.showChannels);
    parts.showList->setChecked(true);
    parts.views->setObjectName(QStringLiteral("SurveyViews"));
    parts.map = new ChannelMapView(parts.views);
    parts.map->setObjectName(QStringLiteral("ChannelMap"));
    return parts;
}

// Finds the table by its object name, so it must run after setupUi has created it. If the table is
// missing or lies in no box layout, the page's layout stays as it was.
void placeMapParts(QWidget& view, const MapParts& parts) {
    auto* table = view.findChild<QTableView*>(QStringLiteral("ApList"));
    QBoxLayout* layout = nullptr;
    int at = -1;
    for (auto* candidate : view.findChildren<QBoxLayout*>()) {
        // indexOf gives -1 for a layout that does not hold the table directly, so the search
        // passes over outer layouts and stops at the innermost one, with the table's position left
        // in at.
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
    // The stack takes the position the table had, with stretch 1 so that it gets the spare room.
    layout->insertWidget(at, parts.views, 1);
    auto* toggle = new QHBoxLayout;
    toggle->setObjectName(QStringLiteral("SurveyViewToggle"));
    toggle->setSpacing(0);
    toggle->addWidget(parts.showList);
    toggle->addWidget(parts.showChannels);
    toggle->addStretch(1);
    // Inserting at the same index pushes the stack down by one: with the table at 2, the stack
    // goes in at 2, then the toggle takes 2 and the stack moves to 3.
    layout->insertLayout(at, toggle);
}


// The row must not be negative: -1 would turn into a huge unsigned number. No row is expressed by
// an empty optional.
std::optional<std::size_t> asMapRow(std::optional<int> row) {
    return row ? std::optional<std::size_t>(static_cast<std::size_t>(*row)) : std::nullopt;
}

}  // namespace

QWidget* SiteSurveyController::createView(QWidget* parent) {
    auto* view = new QWidget(parent);
    const MapParts parts = makeMapParts(view);
    // The Ui struct holds just pointers and may go at the end of this function; the widgets it
    // made belong to view.
    Ui::SiteSurveyPage ui;
    ui.setupUi(view);
    ui.ListExtent->hide();  // shown only while the list leaves networks out
    placeMapParts(*view, parts);
    return view;
}

void SiteSurveyController::setAssociatedBssid(const QString& bssid) {
    tableData->setAssociatedBssid(bssid);
    if (channelMap_ != nullptr) {
        // The map takes no association as an empty optional, while the table model is given the
        // empty string itself.
        channelMap_->setAssociatedBssid(bssid.isEmpty() ? std::nullopt : std::optional(bssid.toStdString()));
    }
}

void SiteSurveyController::restoreChosenView() {
    // Goes through showChannelMap rather than onViewChosen, so restoring does not write the
    // setting again. Without a stored choice the list is shown.
    showChannelMap(toolkit::remembered(kViewKey, kListView).toString() == kChannelsView);
}

void SiteSurveyController::showChannelMap(bool shown) {
    if (surveyViews_ == nullptr || channelMap_ == nullptr || ApList == nullptr) {
        return;
    }
    // The casts give both branches the same type, which the conditional operator needs.
    surveyViews_->setCurrentWidget(shown ? static_cast<QWidget*>(channelMap_) : static_cast<QWidget*>(ApList));
    QAbstractButton* chosen = shown ? showChannels_ : showList_;
    if (chosen != nullptr && !chosen->isChecked()) {
        // Blocking this one button covers both directions: checking showList_ also unchecks
        // showChannels_ through the group, which would make it emit toggled just as checking it
        // does.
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
    // The map counts rows of the source model, the table those of the sorted proxy: source row 5
    // may be shown as row 0. A row the proxy filters out maps to an invalid index and selects
    // nothing.
    const QModelIndex shown = sortedData->mapFromSource(tableData->index(row, 0));
    if (ApList == nullptr || !shown.isValid()) {
        return;
    }
    ApList->selectRow(shown.row());
    ApList->scrollTo(shown);
}

void SiteSurveyController::onArcActivated(int row) {
    // OnConnect takes no row, so the arc's network is made the list's selection first.
    onArcChosen(row);
    OnConnect();
}

void SiteSurveyController::updateChannelMap() {
    if (channelMap_ == nullptr) {
        return;
    }
    channelMap_->setMap(BuildChannelMap(G_pBssidList.bytes(), G_pBssidList.exists()));
    // Set after the new map, because a row number has meaning only for the list it was counted in.
    channelMap_->setSelectedRow(asMapRow(selectedListRow()));
}

void SiteSurveyController::showSelectionOnMap(std::optional<int> row) {
    if (channelMap_ != nullptr) {
        channelMap_->setSelectedRow(asMapRow(row));
    }
}
