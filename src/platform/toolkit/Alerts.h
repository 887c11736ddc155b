#pragma once
// Shows the plain layers' alerts as warning message boxes with one "OK" button,
// run application-modal, titled with the application's display name and
// attached to the window the user is in: the dialog running modal when there
// is one, else the main window. Closing the box gives that window the focus back.
#include "platform/seams/Alert.h"

class QWidget;

namespace toolkit {

class MessageBoxAlertPresenter final : public seams::AlertPresenter {
public:
    void runModal(const seams::AlertText& alert) override;
};

// Shows `alert` as such a box and returns once it is dismissed.
void showMessageBox(const seams::AlertText& alert);

// Installs the message-box presenter for the life of the process.
void installMessageBoxAlerts();

// The window an alert belongs to now: the active modal dialog, else the main window.
QWidget* alertOwner();

}  // namespace toolkit
