/*
 * Runs a dialog modally on the stored main window, or hands it to the current ScriptedResponder
 * when there is one.
 */
#include "platform/toolkit/Sheets.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "platform/toolkit/ModalGuard.h"
#include "platform/toolkit/ScriptedResponder.h"

namespace toolkit {
namespace {
// Becomes null by itself when the window is destroyed, which the null checks below rely on.
QPointer<QWidget> g_mainWindow;
}

void setMainWindow(QWidget* window) { g_mainWindow = window; }
QWidget* mainWindow() { return g_mainWindow.data(); }

int runSheet(QDialog& dialog) {
    ModalGuard guard;
    if (auto* responder = ScriptedResponder::current()) {
        return responder->runSheet(dialog);
    }
    dialog.setWindowModality(Qt::WindowModal);
    if (g_mainWindow != nullptr && dialog.parentWidget() == nullptr) {
        dialog.setParent(g_mainWindow, dialog.windowFlags() | Qt::Sheet);
    }
    const int code = dialog.exec();
    dialog.hide();
    // Every code other than 1 counts as cancel.
    return code == 1 ? 1 : 0;
}

void stopModalWithCode(QDialog& dialog, int code) { dialog.done(code); }

void redisplayMainWindow() {
    if (g_mainWindow != nullptr) {
        g_mainWindow->update();
    }
}

}  // namespace toolkit
