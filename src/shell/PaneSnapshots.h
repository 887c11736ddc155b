#pragma once
// A picture of every page of the pane, for a run without a display and for the
// tests that keep an eye on the layout.
#include <QString>
#include <QStringList>

class Tevaro7100PreferencePane;

// Writes "<n>-<page>.png" for each tab of the pane into `folder` (made when
// missing), then "<tabs + 1>-channel-map.png" of the survey's channel map, and
// returns the files written. The tab and the survey view shown before come back.
QStringList writePageSnapshots(Tevaro7100PreferencePane& pane, const QString& folder);

// Writes "dialog-<title>.png" for each dialog of the pane (the sheets: security
// settings, hidden network, profile editor) into `folder`, each shown as it
// would open, and returns the files written.
QStringList writeDialogSnapshots(Tevaro7100PreferencePane& pane, const QString& folder);
