#include "platform/toolkit/Alerts.h"

#include <QMessageBox>

#include "platform/toolkit/ModalGuard.h"
#include "platform/toolkit/ScriptedResponder.h"

namespace toolkit {

void MessageBoxAlertPresenter::runModal(const seams::AlertText& alert) {
    if (auto* responder = ScriptedResponder::current()) {
        responder->runModal(alert);
        return;
    }
    ModalGuard guard;
    QMessageBox box(QMessageBox::Warning, QString(), QString::fromUtf8(alert.message), QMessageBox::Ok);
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
