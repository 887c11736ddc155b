#pragma once
// The pane's drawer: a panel beside the main window that opens and closes when
// asked, by the user and by the survey page after a profile was added. It
// never takes room from the page: the window grows by the drawer's width while
// it is open when the screen has room, and otherwise the drawer lies over the
// window's right edge, leaving the page's layout as it was.
#include <QObject>
#include <QPointer>
#include <QRect>

class QDockWidget;
class QMainWindow;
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
    // Whether the open drawer lies over the window rather than beside the page.
    bool overlays() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeRoom();
    void giveRoomBack();
    void keepPageWidth(int pageWidth);
    void rememberClosedSize();

    QPointer<QDockWidget> NSdrawer;
    QPointer<QPushButton> toggleButton_;
    QPointer<QMainWindow> window_;
    double trailingOffset_ = 0.0;
    QRect closedFrame_;        // the window while the drawer is closed
    int closedWidth_ = 0;
    int grownBy_ = 0;      // how much wider the window was made for the open drawer
    bool rearranging_ = false;
    int pendingPageWidth_ = 0;
    int closedPageWidth_ = 0;  // the page's width while the drawer is closed  // the page's width to keep once a pending resize arrives  // floating or docking the drawer, which hides and shows it
    QRect movedFrom_;      // where the window was before it moved to make room; null when it did not
};
