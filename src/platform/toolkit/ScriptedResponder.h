#pragma once
// Answers sheets and alerts in tests. While one lives, every alert is recorded
// and dismissed at once, and every sheet runs the next queued script instead of
// a real modal loop. A script acts on the dialog's widgets like a person would
// (typing, clicking OK or Cancel); the sheet's code is the one the dialog was
// ended with, or 0 when the script left it open (counted in sheetsLeftOpen).
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/seams/Alert.h"
#include "platform/seams/Sleeper.h"

class QDialog;

namespace toolkit {

class ScriptedResponder final : public seams::AlertPresenter, public seams::Sleeper {
public:
    using SheetScript = std::function<void(QDialog&)>;

    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    void expectSheet(SheetScript script);

    // seams::AlertPresenter
    void runModal(const seams::AlertText& alert) override;
    // seams::Sleeper: records the wait, returns at once.
    void sleepFor(std::chrono::milliseconds duration) override;

    int runSheet(QDialog& dialog);

    std::vector<seams::AlertText> alerts;
    std::vector<QString> sheetTitles;  // object names of the dialogs run as sheets
    std::vector<std::chrono::milliseconds> waits;
    int sheetsLeftOpen = 0;
    int unexpectedSheets = 0;
    // Real message boxes and modal sheets, for tests of what the keyboard does:
    // each alert is recorded, then shown as the user would see it and run until
    // dismissed (the test dismisses it), and each scripted sheet is modal.
    bool showAlerts = false;
    // Called for each alert while it is up (for example to check that timers are silent).
    std::function<void(const seams::AlertText&)> onAlert;
    // Called for each scan wait while it lasts.
    std::function<void(std::chrono::milliseconds)> onWait;

    static ScriptedResponder* current();

private:
    std::deque<SheetScript> scripts_;
    ScriptedResponder* previousResponder_;
    seams::AlertPresenter* previousPresenter_;
    seams::Sleeper* previousSleeper_;
};

}  // namespace toolkit
