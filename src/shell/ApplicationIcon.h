#pragma once
// The utility's own icon for its window, its dialogs and its alerts, taken
// from the program itself so that a run from the build tree shows it too.
#include <QIcon>

// The icon, drawn from the SVG the package also installs; null where the
// platform cannot read SVG.
QIcon applicationIcon();
// Makes it every window's icon: the application's default.
void installApplicationIcon();
