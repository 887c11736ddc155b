// Every page of the pane and every dialog, used without a mouse and through a
// screen reader: Tab reaches each control and never gets stuck, every control
// has an accessible name, every combo box and field a buddy label, masked
// fields are announced as passwords, and no two mnemonics clash.
#include "PaneFixture.h"
#include "WidgetChecks.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>

using panetest::PaneFixture;

namespace {

QString joined(const QString& where, const QStringList& problems) {
    return where + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
}

// The dialogs of the pane: every top-level dialog its contents made.
QList<QDialog*> dialogsOf(PaneFixture& fixture) {
    QList<QDialog*> out;
    for (QDialog* dialog : fixture.pane().findChildren<QDialog*>()) {
        if (!dialog->objectName().isEmpty() && dialog->objectName() != QLatin1String("qt_scrollarea_viewport")) {
            out << dialog;
        }
    }
    return out;
}

// The pane's window and each of its dialogs.
QList<QWidget*> windowsOf(PaneFixture& fixture) {
    QList<QWidget*> windows{&fixture.pane()};
    for (QDialog* dialog : dialogsOf(fixture)) {
        windows << dialog;
    }
    return windows;
}

// Each tab of every tab widget in `window` in turn, so hidden pages get checked too.
template <class Check> void forEachTab(QWidget& window, Check check) {
    const QList<QTabWidget*> tabWidgets = window.findChildren<QTabWidget*>();
    if (tabWidgets.isEmpty()) {
        check(QString());
        return;
    }
    for (QTabWidget* tabs : tabWidgets) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check(tabs->tabText(i));
        }
        tabs->setCurrentIndex(shown);
    }
}

}  // namespace

class PaneAccessTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture = std::make_unique<PaneFixture>(); }
    void cleanup() { fixture.reset(); }

    void everyPageHasAFocusChainWithoutTraps();
    void everyDialogHasAFocusChainWithoutTraps();
    void everyControlIsNamedForScreenReaders();
    void mnemonicsDoNotClashOnAnyPageOrDialog();

private:
    std::unique_ptr<PaneFixture> fixture;
};

void PaneAccessTest::everyPageHasAFocusChainWithoutTraps() {
    fixture->pane().awakeContents();
    QVERIFY(widgetchecks::activate(fixture->pane()));
    QTabWidget& tabs = fixture->pane().tabView();
    QVERIFY(tabs.count() >= 5);
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        QApplication::processEvents();
        // The page's own controls and the pane's around it (tab bar, drawer button).
        const QList<QWidget*> controls = widgetchecks::focusableControls(fixture->pane());
        const QStringList problems = widgetchecks::focusChainProblems(controls);
        QVERIFY2(problems.isEmpty(), qPrintable(joined(tabs.tabText(i), problems)));
        QCOMPARE(tabs.currentIndex(), i);  // Tab never switches the page
    }
}

void PaneAccessTest::everyDialogHasAFocusChainWithoutTraps() {
    fixture->pane().awakeContents();
    const QList<QDialog*> dialogs = dialogsOf(*fixture);
    QVERIFY(dialogs.size() >= 2);
    for (QDialog* dialog : dialogs) {
        QVERIFY(widgetchecks::activate(*dialog));
        forEachTab(*dialog, [&](const QString& tab) {
            QApplication::processEvents();
            const QStringList problems =
                widgetchecks::focusChainProblems(widgetchecks::focusableControls(*dialog));
            QVERIFY2(problems.isEmpty(), qPrintable(joined(dialog->objectName() + QLatin1Char(' ') + tab, problems)));
        });
        dialog->hide();
    }
}

void PaneAccessTest::everyControlIsNamedForScreenReaders() {
    fixture->pane().awakeContents();
    QStringList problems;
    for (QWidget* window : windowsOf(*fixture)) {
        QStringList found = widgetchecks::unnamedControls(*window);
        found << widgetchecks::controlsWithoutBuddy(*window);
        found << widgetchecks::maskedFieldsNotAnnouncedAsPasswords(*window);
        if (!found.isEmpty()) {
            problems << joined(window->objectName(), found);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void PaneAccessTest::mnemonicsDoNotClashOnAnyPageOrDialog() {
    fixture->pane().awakeContents();
    QStringList problems;
    for (QWidget* window : windowsOf(*fixture)) {
        forEachTab(*window, [&](const QString& tab) {
            const QStringList clashes = widgetchecks::mnemonicClashes({window});
            if (!clashes.isEmpty()) {
                problems << joined(window->objectName() + QLatin1Char(' ') + tab, clashes);
            }
        });
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(PaneAccessTest)
#include "PaneAccessTest.moc"
