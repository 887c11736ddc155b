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

PaneContents::PaneContents(QMainWindow& window, QTabWidget& tabView) {
    nib_.addRoot(&window);

    // The pages, each into its tab of the pane's tab view.
    addPage(tabView, "LinkStatusTab", &CurrentWirelessNetworkController::createView);
    addPage(tabView, "SiteSurveyTab", &SiteSurveyController::createView);
    addPage(tabView, "ProfilesTab", &ProfileController::createView);
    addPage(tabView, "EnvSetting", &AdvanceController::createView);
    addPage(tabView, "AboutTab", &AboutController::createView);

    // The dialogs, created once with the contents and reused as sheets.
    addDialog(window, &HiddenSSIDController::createWindow);
    addDialog(window, &WEPSettingController::createWindow);
    addDialog(window, &ProfileEditorController::createWindow);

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
        QObject::connect(showMyNetworks, &QPushButton::clicked, &tabView,
                         [&tabView, surveyTab] { tabView.setCurrentWidget(surveyTab); });
    }

    for (auto& controller : controllers_) {
        controller.connectOutlets();
    }
}

PaneContents::~PaneContents() {
    // The main controller goes first: nothing it calls may be gone before it.
    while (!controllers_.empty()) {
        controllers_.pop_back();
    }
}

void PaneContents::awakeFromNib() {
    if (awake_) {
        return;
    }
    awake_ = true;
    for (auto& controller : controllers_) {
        controller.awakeFromNib();
    }
}

void PaneContents::addPage(QTabWidget& tabView, const char* tabName, ViewFactory createView) {
    auto* tab = tabView.findChild<QWidget*>(QString::fromLatin1(tabName));
    if (tab == nullptr || tab->layout() == nullptr) {
        QW_DEBUG_LINE(qwlog::Kind::Failure, "PaneContents", qwlog::format("no tab named %s", tabName));
        return;
    }
    QWidget* view = createView(tab);
    tab->layout()->addWidget(view);
    nib_.addRoot(view);
}

void PaneContents::addDialog(QWidget& window, DialogFactory createWindow) {
    QDialog* dialog = createWindow(&window);
    dialog->hide();
    nib_.addRoot(dialog);
}
