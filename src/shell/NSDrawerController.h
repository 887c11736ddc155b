#pragma once
// The pane's drawer: a panel beside the main window that opens and closes when
// asked, by the user and by the survey page after a profile was added.
#include <QObject>
#include <QPointer>

class QDockWidget;
class QPushButton;
class QW7100Access;
namespace toolkit {
class Nib;
}

class NSDrawerController final : public QObject {
    Q_OBJECT
public:
    explicit NSDrawerController(QObject* parent = nullptr);
    ~NSDrawerController() override;

    void connectOutlets(const toolkit::Nib& nib, QW7100Access& adapter);
    // Attaches the drawer to the main window, closed.
    void awakeFromNib();

    // Each window-update notification toggles the drawer.
    void windowDidUpdate(QObject* notification = nullptr);
    void toggle();
    void open();
    void close();
    bool isOpen() const;
    double trailingOffset() const { return trailingOffset_; }

private:
    QPointer<QDockWidget> NSdrawer;
    QPointer<QPushButton> toggleButton_;
    double trailingOffset_ = 0.0;
};
