#include "platform/toolkit/ScriptedResponder.h"

#include <QApplication>
#include <QDialog>
#include <optional>

#include "platform/toolkit/Alerts.h"
#include "platform/toolkit/ModalGuard.h"

namespace toolkit {
namespace {
ScriptedResponder* g_current = nullptr;
}

ScriptedResponder::ScriptedResponder()
    : previousResponder_(g_current), previousPresenter_(seams::alertPresenter()),
      previousSleeper_(seams::sleeper()) {
    g_current = this;
    seams::setAlertPresenter(this);
    seams::setSleeper(this);
}

ScriptedResponder::~ScriptedResponder() {
    // Whatever answered before this responder (the message boxes, the busy
    // wait, an outer responder) answers again, so a test leaves no trace.
    if (g_current == this) {
        g_current = previousResponder_;
        seams::setAlertPresenter(previousPresenter_);
        seams::setSleeper(previousSleeper_);
    }
}

ScriptedResponder* ScriptedResponder::current() { return g_current; }

void ScriptedResponder::expectSheet(SheetScript script) { scripts_.push_back(std::move(script)); }

void ScriptedResponder::runModal(const seams::AlertText& alert) {
    ModalGuard guard;  // a scripted alert is as modal as a real one
    alerts.push_back(alert);
    if (onAlert) {
        onAlert(alert);
    }
    if (showAlerts) {
        showMessageBox(alert);
    }
}

void ScriptedResponder::sleepFor(std::chrono::milliseconds duration) {
    ModalGuard guard;
    waits.push_back(duration);
    if (onWait) {
        onWait(duration);
    }
}

int ScriptedResponder::runSheet(QDialog& dialog) {
    sheetTitles.push_back(dialog.objectName());
    if (scripts_.empty()) {
        ++unexpectedSheets;
        return 0;
    }
    auto script = std::move(scripts_.front());
    scripts_.pop_front();

    std::optional<int> code;
    auto connection = QObject::connect(&dialog, &QDialog::finished, [&code](int result) { code = result; });
    if (showAlerts) {
        dialog.setWindowModality(Qt::ApplicationModal);
    }
    dialog.show();
    if (showAlerts) {
        // As a window manager would: the sheet shown is the active window.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(&dialog);
        QT_WARNING_POP
    }
    script(dialog);
    QObject::disconnect(connection);
    dialog.hide();
    if (!code) {
        ++sheetsLeftOpen;
        return 0;
    }
    return *code == 1 ? 1 : 0;
}

}  // namespace toolkit
