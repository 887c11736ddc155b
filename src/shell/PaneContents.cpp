/*
 * Builds the pane's contents in two stages and wires them together through one outlet registry.
 * Pages and dialogs are registered first, then the controllers, and only then are outlets
 * connected, as a controller may look up any of these by name. Waking the controllers is a
 * separate last step that finishes the loading first if need be. Flags on each page and on the
 * whole make repeated calls harmless.
 */
#include "shell/PaneContents.h"

#include "pages/about/AboutController.h"
#include "pages/advanced/AdvanceController.h"
#include "pages/linkstatus/CurrentWirelessNetworkController.h"
#include "pages/profiles/ProfileController.h"
#include "pages/profiles/ProfileEditorController.h"
#include "pages/survey/HiddenSSIDController.h"
#include "pages/survey/SiteSurveyController.h"
#include "pages/survey/WEPSettingController.h"
#include "platform/log/Log.h"
#include "shell/NSDrawerController.h"
#include "shell/Tevaro7100Controller.h"

#include <QDialog>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>

PaneContents::PaneContents(QMainWindow& window, QTabWidget& tabView, ContentsLoading loading)
    : window_(window), tabView_(tabView) {
    nib_.addRoot(&window);

    // The pages, each into its tab of the pane's tab view.
    pages_ = {{"LinkStatusTab", &CurrentWirelessNetworkController::createView},
              {"SiteSurveyTab", &SiteSurveyController::createView},
              {"ProfilesTab", &ProfileController::createView},
              {"EnvSetting", &AdvanceController::createView},
              {"AboutTab", &AboutController::createView}};
    if (loading == ContentsLoading::ShownPageFirst) {
        const QWidget* shown = tabView.currentWidget();
        for (auto& page : pages_) {
            if (shown != nullptr && shown->objectName() == QLatin1String(page.tabName)) {
                addPage(page);
            }
        }
        // No controller exists yet and loaded_ stays false, so find() cannot return a controller
        // until completeLoading() has run.
        return;
    }
    completeLoading();
}

void PaneContents::completeLoading() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    // The page made early by the constructor is passed over through its own flag.
    for (auto& page : pages_) {
        addPage(page);
    }

    // The dialogs, created once with the contents and reused as sheets.
    addDialog(&HiddenSSIDController::createWindow);
    addDialog(&WEPSettingController::createWindow);
    addDialog(&ProfileEditorController::createWindow);

    // The controllers, in the order their awakeFromNib runs. The profile page
    // loads its lists before the main controller re-applies the active profile,
    // so the main controller comes last.
    addController<HiddenSSIDController>("HiddenSSID");
    addController<WEPSettingController>("WEPSetting");
    addController<CurrentWirelessNetworkController>("LinkStatusPage");
    addController<SiteSurveyController>("SiteSurveyPage");
    addController<ProfileEditorController>("ProfileEditor");
    addController<ProfileController>("ProfilePage");
    addController<AdvanceController>("AdvancePage");
    addController<AboutController>("AboutPage");
    addController<NSDrawerController>("NSDrawerController");
    addController<Tevaro7100Controller>("Tevaro7100Controller");

    // The link page's button leads to the networks in range.
    auto* showMyNetworks = nib_.outlet<QPushButton>("ShowMyNetworks");
    auto* surveyTab = nib_.outlet<QWidget>("SiteSurveyTab");
    if (showMyNetworks != nullptr && surveyTab != nullptr) {
        QTabWidget* tabView = &tabView_;
        // The tab view is the connection's context object, so the lambda is dropped with it and
        // cannot run on a destroyed view.
        QObject::connect(showMyNetworks, &QPushButton::clicked, tabView,
                         [tabView, surveyTab] { tabView->setCurrentWidget(surveyTab); });
    }

    // A second loop, not part of addController(): the first controller registered can then already
    // find the last one.
    for (auto& controller : controllers_) {
        controller.connectOutlets();
    }
}

PaneContents::~PaneContents() {
    // The main controller goes first: nothing it calls may be gone before it.
    while (!controllers_.empty()) {
        // Popping from the back fixes the order, which the vector's own destructor does not
        // promise. The main controller goes first and the hidden-network one last, while the
        // registry and the adapter they were given still exist.
        controllers_.pop_back();
    }
}

void PaneContents::awakeFromNib() {
    completeLoading();
    if (awake_) {
        return;
    }
    // Set before the loop, so a call that comes back here from a controller's awakeFromNib does
    // not start a second round.
    awake_ = true;
    for (auto& controller : controllers_) {
        controller.awakeFromNib();
    }
}

void PaneContents::addPage(Page& page) {
    if (page.made) {
        return;
    }
    // Set before the tab is looked up: a missing tab or one without a layout is logged once and
    // not tried again.
    page.made = true;
    auto* tab = tabView_.findChild<QWidget*>(QString::fromLatin1(page.tabName));
    if (tab == nullptr || tab->layout() == nullptr) {
        QW_DEBUG_LINE(qwlog::Kind::Failure, "PaneContents", qwlog::format("no tab named %s", page.tabName));
        return;
    }
    QWidget* view = page.createView(tab);
    tab->layout()->addWidget(view);
    nib_.addRoot(view);
}

void PaneContents::addDialog(DialogFactory createWindow) {
    QDialog* dialog = createWindow(&window_);
    dialog->hide();
    // Registered as a root, so that outlets inside the dialog can be found by name like those in
    // the pages.
    nib_.addRoot(dialog);
}
