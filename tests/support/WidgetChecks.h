#pragma once
// Checks of a window as a keyboard or screen-reader user meets it. Each returns
// what is wrong (empty when all is well), naming widgets by object name, so a
// failing test says which control is at fault.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace widgetchecks {

// Shows `window` and makes it the active window, as a person's click would.
bool activate(QWidget& window);

// The controls inside `root` that Tab should reach: visible, enabled and
// accepting Tab focus (the inner parts of composite widgets count as their owner).
QList<QWidget*> focusableControls(const QWidget& root);

// Presses Tab (or Shift+Tab) from `start` until the focus comes back to it, and
// returns every widget the focus visited, `start` first. Stops after `limit`
// presses; a chain that never comes back then ends in "trap" in `problems`.
QList<QWidget*> walkFocusChain(QWidget& start, bool backwards, QStringList& problems, int limit = 80);

// Walks the chain both ways from the first of `controls` and reports controls
// never reached and any trap. `controls` must lie in one window.
QStringList focusChainProblems(const QList<QWidget*>& controls);

// Interactive widgets inside `root` (buttons, combo boxes, fields, lists,
// sliders, tab bars, progress bars) whose accessible name is empty.
QStringList unnamedControls(const QWidget& root);

// Combo boxes, fields and spin boxes inside `root` that no label names as its
// buddy (with Qt 6.4 on Linux the buddy is what the accessibility bus reads).
QStringList controlsWithoutBuddy(const QWidget& root);

// Masked fields inside `root` that screen readers would not announce as passwords.
QStringList maskedFieldsNotAnnouncedAsPasswords(const QWidget& root);

// Mnemonic letters used twice among the buttons, buddy labels, group boxes and
// tabs of `roots` that would be visible with their window (so the page shown
// of a tab widget, and whatever stays visible around it).
QStringList mnemonicClashes(const QList<const QWidget*>& roots);

// A widget as a failure message names it: class and object name.
QString describe(const QWidget* widget);

}  // namespace widgetchecks
