#pragma once
// A dialog run as a sheet: begun window-modal on the main window, its modal loop
// run until its confirm or cancel action ends it, then ended and ordered out.
class QDialog;
class QWidget;

namespace toolkit {

// The application's main window, on which sheets are begun.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// Runs `dialog` as a sheet and returns the code its action ended the loop with:
// 1 for confirm, 0 for cancel (or the dialog closed by other means).
int runSheet(QDialog& dialog);

// Ends the running modal loop of `dialog` with `code` (1 or 0).
void stopModalWithCode(QDialog& dialog, int code);

// Redisplays the main window (after buttons changed their state).
void redisplayMainWindow();

}  // namespace toolkit
