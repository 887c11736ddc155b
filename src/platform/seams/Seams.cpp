/*
 * Passes alerts, waits and assertion reports to the handlers installed for them. Without a
 * presenter an alert is logged, and without a sleeper the thread itself sleeps; assertion reports
 * are logged first and then given to the observer, if there is one. The handlers are process-wide.
 * Presenter and sleeper are plain pointers, so whoever installs one must keep it alive until it is
 * replaced.
 */
#include <cstdio>
#include <thread>

#include "platform/log/Log.h"
#include "platform/seams/Alert.h"
#include "platform/seams/Assertion.h"
#include "platform/seams/Sleeper.h"

namespace seams {
namespace {

AlertPresenter* g_alertPresenter = nullptr;
Sleeper* g_sleeper = nullptr;

// A static inside the function is built at first use, so a watcher can be set even while other
// static objects are being initialized.
std::function<void(bool)>& waitWatcher() {
    static std::function<void(bool)> watcher;
    return watcher;
}

std::function<void(const AssertionFailure&)>& assertionObserver() {
    static std::function<void(const AssertionFailure&)> observer;
    return observer;
}

}  // namespace

void setAlertPresenter(AlertPresenter* presenter) { g_alertPresenter = presenter; }
AlertPresenter* alertPresenter() { return g_alertPresenter; }

void runModalAlert(const AlertText& alert) {
    if (g_alertPresenter != nullptr) {
        g_alertPresenter->runModal(alert);
        return;
    }
    qwlog::always(qwlog::format("Alert: %s - %s\n", alert.message.c_str(), alert.informative.c_str()));
}

void setSleeper(Sleeper* sleeper) { g_sleeper = sleeper; }
Sleeper* sleeper() { return g_sleeper; }

void sleepFor(std::chrono::milliseconds duration) {
    // A copy: the watcher may be replaced while the wait runs.
    const std::function<void(bool)> watcher = waitWatcher();
    if (watcher) {
        watcher(true);
    }
    if (g_sleeper != nullptr) {
        g_sleeper->sleepFor(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
    // The same copy that heard true hears false, so a watcher installed during the wait gets no
    // end without a beginning.
    if (watcher) {
        watcher(false);
    }
}

void setWaitWatcher(std::function<void(bool waiting)> watcher) { waitWatcher() = std::move(watcher); }

void handleFailureInMethod(const AssertionFailure& failure) {
    qwlog::always(qwlog::format("*** Assertion failure in %s, %s:%d\n%s (%s)\n", failure.method.c_str(),
                                failure.file.c_str(), failure.lineNumber, failure.description.c_str(),
                                failure.object.c_str()));
    if (assertionObserver()) {
        assertionObserver()(failure);
    }
}

void setAssertionObserverForTests(std::function<void(const AssertionFailure&)> observer) {
    assertionObserver() = std::move(observer);
}

}  // namespace seams
