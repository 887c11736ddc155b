#include "platform/toolkit/Alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "platform/toolkit/ModalGuard.h"
#include "platform/toolkit/PaneSettings.h"
#include "platform/toolkit/ScriptedResponder.h"
#include "platform/toolkit/Sheets.h"

namespace toolkit {

void MessageBoxAlertPresenter::runModal(const seams::AlertText& alert) {
    if (auto* responder = ScriptedResponder::current()) {
        responder->runModal(alert);
        return;
    }
    showMessageBox(alert);
}

void showMessageBox(const seams::AlertText& alert) {
    ModalGuard guard;
    // Titled with the application's name, not the program file's, and owned by
    // the window the user is in: a box owned by the main window while a dialog
    // runs leaves the focus with the main window once it closes, and the dialog
    // greyed out and deaf to the keyboard.
    QPointer<QWidget> owner = alertOwner();
    QMessageBox box(QMessageBox::Warning, displayName(), QString::fromUtf8(alert.message), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::fromUtf8(alert.informative));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (owner != nullptr) {
        owner->activateWindow();
    }
}

QWidget* alertOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return mainWindow();
}

void installMessageBoxAlerts() {
    static MessageBoxAlertPresenter presenter;
    seams::setAlertPresenter(&presenter);
}

}  // namespace toolkit
