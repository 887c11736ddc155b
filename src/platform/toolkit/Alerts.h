#pragma once
// Shows the plain layers' alerts as warning message boxes with one "OK" button,
// run application-modal, titled with the application's display name and centred
// on the main window.
#include "platform/seams/Alert.h"

namespace toolkit {

class MessageBoxAlertPresenter final : public seams::AlertPresenter {
public:
    void runModal(const seams::AlertText& alert) override;
};

// Installs the message-box presenter for the life of the process.
void installMessageBoxAlerts();

}  // namespace toolkit
