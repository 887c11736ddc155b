/*
 * Ties a DeviceWatch to the pages: the watch reaches them through five callbacks, and a timer
 * drives it. connectOutlets has to come before awakeFromNib, because it makes the watch that
 * awakeFromNib starts up. Without a watch the start-up and the ticks are skipped and
 * IsDeviceDriverExist answers NO.
 */
#include "shell/Tevaro7100Controller.h"

#include "adapter/QW7100Access.h"
#include "pages/about/AboutController.h"
#include "pages/profiles/ProfileController.h"
#include "pages/survey/SiteSurveyController.h"
#include "platform/log/Log.h"
#include "platform/toolkit/Nib.h"

#include <QTabWidget>

namespace {
constexpr std::string_view kLogName = "Tevaro7100Controller";
constexpr std::chrono::milliseconds kWatchInterval{2000};
} // namespace

Tevaro7100Controller::Tevaro7100Controller(QObject* parent)
    : QObject(parent), timer_(
                           kWatchInterval, [this] { OnTimer(); }, this) {
    setObjectName(QStringLiteral("Tevaro7100Controller"));
    qwlog::entry(kLogName, "init");
}

Tevaro7100Controller::~Tevaro7100Controller() = default;

void Tevaro7100Controller::connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter) {
    Adapter = &adapter;
    EnvSetting = nib.outlet<QWidget>("EnvSetting");
    TabView = nib.outlet<QTabWidget>("TabView");
    SiteSurveyPage = nib.outlet<SiteSurveyController>("SiteSurveyPage");
    AboutPage = nib.outlet<QObject>("AboutPage");
    ProfilePage = nib.outlet<ProfileController>("ProfilePage");

    DeviceWatch::PageCalls calls;
    // The callbacks hold only this controller and look at the page when called. The outlets are
    // QPointers, which turn null when their page is destroyed, so a late call is dropped.
    calls.RefreshAPList = [this] {
        if (SiteSurveyPage != nullptr) {
            SiteSurveyPage->RefreshAPList(nullptr);
        }
    };
    calls.CheckProfileSettingForConnect = [this] {
        if (ProfilePage != nullptr) {
            ProfilePage->CheckProfileSettingForConnect();
        }
    };
    calls.StartSiteSurveyTimer = [this] {
        if (SiteSurveyPage != nullptr) {
            SiteSurveyPage->StartSiteSurveyTimer();
        }
    };
    calls.ClearAPList = [this] {
        if (SiteSurveyPage != nullptr) {
            SiteSurveyPage->ClearAPList();
        }
    };
    calls.AdapterFound = [this] {
        // The outlet is a plain QObject, and the cast gives null both for a page that is gone and
        // for one of another class.
        if (auto* about = qobject_cast<AboutController*>(AboutPage.data())) {
            about->CardFound();
        }
    };
    watch_.emplace(adapter, std::move(calls));
}

void Tevaro7100Controller::awakeFromNib() {
    qwlog::entry(kLogName, "awakeFromNib");
    if (watch_) {
        watch_->StartUp();
    }
    // Started after StartUp returns, so the first start-up is not interrupted by a tick from this
    // timer.
    timer_.start();
}

void Tevaro7100Controller::OnTimer() {
    qwlog::entry(kLogName, "OnTimer");
    if (watch_) {
        watch_->Tick();
    }
}

BOOL Tevaro7100Controller::IsDeviceDriverExist() {
    return watch_ ? watch_->IsDeviceDriverExist() : NO;
}
