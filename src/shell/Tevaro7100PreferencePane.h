#pragma once
// The pane: the main window holding the tab view of pages and the drawer. It
// loads the window contents when made; the controllers wake once it is shown.
#include "shell/PaneContents.h"

#include <QMainWindow>
#include <memory>

namespace Ui {
class Tevaro7100PreferencePane;
}

class Tevaro7100PreferencePane final : public QMainWindow {
    Q_OBJECT
public:
    explicit Tevaro7100PreferencePane(QWidget* parent = nullptr); // initWithBundle:
    ~Tevaro7100PreferencePane() override;

    // Every controller's awakeFromNib, once; the adapter is brought up here.
    void awakeContents();
    // Shows the window and wakes the contents once it is on screen: the
    // start-up's scan wait and any alert come after the window appeared.
    void showAndAwake();
    void didSelect();

    PaneContents& contents() { return *contents_; }
    QTabWidget& tabView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::Tevaro7100PreferencePane> ui_;
    std::unique_ptr<PaneContents> contents_;
};
