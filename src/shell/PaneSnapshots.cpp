/*
 * Draws the pane and its dialogs into PNG files and returns the paths that were saved. Each view
 * is really shown and its events processed before it is grabbed, so these calls need a running
 * application. The tab, the survey view and the dialogs are put back afterwards, but a pane that
 * was hidden stays shown.
 */
#include "shell/PaneSnapshots.h"

#include "pages/survey/SiteSurveyController.h"
#include "shell/Tevaro7100PreferencePane.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

namespace {

// "Link Status" -> "link-status"
QString fileStem(const QString& title) {
    QString stem;
    for (const QChar c : title) {
        if (c.isLetterOrNumber()) {
            stem += c.toLower();
        } else if (!stem.isEmpty() && !stem.endsWith(QLatin1Char('-'))) {
            stem += QLatin1Char('-');
        }
    }
    return stem;
}

} // namespace

QStringList writePageSnapshots(Tevaro7100PreferencePane& pane, const QString& folder) {
    QStringList written;
    if (!QDir().mkpath(folder)) {
        return written;
    }
    QTabWidget& tabs = pane.tabView();
    const int shownBefore = tabs.currentIndex();
    if (!pane.isVisible()) {
        pane.show();
    }
    const auto snap = [&](int number, const QString& stem) {
        QApplication::processEvents(); // lay the page out before it is drawn
        const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(number).arg(stem));
        if (pane.grab().save(file, "PNG")) {
            written << file;
        }
    };
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        // Files count from 1 while tabs count from 0: a first tab "Link Status" gives
        // "1-link-status.png".
        snap(i + 1, fileStem(tabs.tabText(i)));
    }
    // The survey once more, its networks drawn over their channels; the
    // view the user chose comes back and nothing is remembered.
    auto* survey = pane.contents().find<SiteSurveyController>("SiteSurveyPage");
    // The index is -1 when there is no such tab, and the extra picture is then left out.
    const int surveyTab = tabs.indexOf(pane.findChild<QWidget*>(QStringLiteral("SiteSurveyTab")));
    if (survey != nullptr && surveyTab >= 0) {
        const bool mapShown = survey->channelMapShown();
        tabs.setCurrentIndex(surveyTab);
        survey->showChannelMap(true);
        snap(tabs.count() + 1, QStringLiteral("channel-map"));
        survey->showChannelMap(mapShown);
    }
    tabs.setCurrentIndex(shownBefore);
    return written;
}

QStringList writeDialogSnapshots(Tevaro7100PreferencePane& pane, const QString& folder) {
    QStringList written;
    if (!QDir().mkpath(folder)) {
        return written;
    }
    for (QDialog* dialog : pane.findChildren<QDialog*>()) {
        // A dialog already on screen is skipped, as the hide() below would close it on the user.
        if (dialog->objectName().isEmpty() || dialog->isVisible()) {
            continue;
        }
        dialog->show();
        QApplication::processEvents();
        const QString file =
            QDir(folder).filePath(QStringLiteral("dialog-%1.png").arg(fileStem(dialog->windowTitle())));
        if (dialog->grab().save(file, "PNG")) {
            written << file;
        }
        dialog->hide();
    }
    return written;
}
