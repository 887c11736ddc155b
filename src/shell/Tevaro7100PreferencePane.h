#pragma once
// The pane: the main window holding the tab view of pages and the drawer. It
// loads the window contents when made (or, for a window about to appear, only
// the page it opens on, the rest right after its first frame); the controllers
// wake once it is shown.
#include "shell/PaneContents.h"
#include "shell/PaneStatus.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class Tevaro7100PreferencePane;
}

class Tevaro7100PreferencePane final : public QMainWindow {
    Q_OBJECT
public:
    explicit Tevaro7100PreferencePane(QWidget* parent = nullptr,
                                      ContentsLoading loading = ContentsLoading::Whole); // initWithBundle:
    ~Tevaro7100PreferencePane() override;

    // Completes the contents, then every controller's awakeFromNib, once; the
    // adapter is brought up here.
    void awakeContents();
    // Shows the window and wakes the contents once it is on screen: the
    // start-up's scan wait and any alert come after the window appeared.
    // `onScreen` runs first, once, for what need not hold up the first frame.
    void showAndAwake(std::function<void()> onScreen = {});
    void didSelect();

    // The whole contents, loaded now if they were not yet.
    PaneContents& contents();
    QTabWidget& tabView();
    // What the status line under the pages says, and the clock its join
    // deadline is measured by.
    PaneStatus& status() { return status_; }
    QString statusText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The contents complete and the status line wired to them; once.
    void completeContents();
    std::function<void()> onScreen_;
    // The status line follows scans, join requests and the link page.
    void connectStatusLine();
    void showStatus();
    // Ctrl+Tab and Ctrl+Shift+Tab switch pages wherever the focus is.
    void addPageShortcuts();
    // Window geometry and the page shown, kept between launches.
    void restoreWindowState();
    void rememberWindowState() const;

    std::unique_ptr<Ui::Tevaro7100PreferencePane> ui_;
    std::unique_ptr<PaneContents> contents_;
    PaneStatus status_;
    bool contentsComplete_ = false;
};
