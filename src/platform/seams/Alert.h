#pragma once
// A modal alert as the plain layers ask for it: a message, one "OK" button and
// an informative text. The window toolkit installs the presenter that shows it;
// without one the alert is written to standard error and returns at once.
#include <string>

namespace seams {

struct AlertText {
    std::string message;
    std::string informative;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert application-modal and returns when the user dismissed it.
    virtual void runModal(const AlertText& alert) = 0;
};

// Installs the presenter (not owned); nullptr restores the standard-error fallback.
void setAlertPresenter(AlertPresenter* presenter);
// The presenter installed now; nullptr when alerts go to standard error.
AlertPresenter* alertPresenter();
void runModalAlert(const AlertText& alert);

}  // namespace seams
