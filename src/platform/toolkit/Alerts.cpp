#include "platform/toolkit/Alerts.h"

#include <QMessageBox>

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
    ModalGuard guard;
    // Titled with the application's name, not the program file's, and centred
    // on the pane's window rather than wherever the desktop puts a stray window.
    QMessageBox box(QMessageBox::Warning, displayName(), QString::fromUtf8(alert.message), QMessageBox::Ok,
                    mainWindow());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::fromUtf8(alert.informative));
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void installMessageBoxAlerts() {
    static MessageBoxAlertPresenter presenter;
    seams::setAlertPresenter(&presenter);
}

}  // namespace toolkit
