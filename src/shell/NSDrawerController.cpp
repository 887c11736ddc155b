#include "shell/NSDrawerController.h"

#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Sheets.h"

#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
constexpr double kTrailingOffset = 320.0;
}

NSDrawerController::NSDrawerController(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("NSDrawerController"));
}
NSDrawerController::~NSDrawerController() = default;

void NSDrawerController::connectOutlets(const toolkit::Nib& nib, QW7100Access&) {
    NSdrawer = nib.outlet<QDockWidget>("NSdrawer");
    toggleButton_ = nib.outlet<QPushButton>("DrawerToggle");
    if (toggleButton_ != nullptr) {
        connect(toggleButton_, &QPushButton::clicked, this, &NSDrawerController::toggle);
    }
}

void NSDrawerController::awakeFromNib() {
    if (NSdrawer == nullptr) {
        return;
    }
    window_ = qobject_cast<QMainWindow*>(toolkit::mainWindow());
    if (window_ != nullptr && window_->dockWidgetArea(NSdrawer) == Qt::NoDockWidgetArea) {
        window_->addDockWidget(Qt::RightDockWidgetArea, NSdrawer);
    }
    // A dock widget has no offset along the window's edge: the drawer's
    // trailing offset is only recorded.
    trailingOffset_ = kTrailingOffset;
    NSdrawer->hide(); // a drawer starts closed
    // Whoever opens or closes it (the button, the survey page after adding a
    // profile, its own close button), the window makes room or gives it back.
    NSdrawer->installEventFilter(this);
    if (window_ != nullptr) {
        window_->installEventFilter(this);
        // The window may be on screen already, with no resize to come before
        // the drawer first opens.
        rememberClosedSize();
    }
}

bool NSDrawerController::eventFilter(QObject* watched, QEvent* event) {
    if (window_ == nullptr || rearranging_) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == NSdrawer) {
        if (event->type() == QEvent::ShowToParent) {
            makeRoom();
        } else if (event->type() == QEvent::HideToParent) {
            giveRoomBack();
        }
    } else if (watched == window_ && event->type() == QEvent::Resize && NSdrawer != nullptr) {
        if (NSdrawer->isHidden()) {
            rememberClosedSize();
        } else if (pendingPageWidth_ > 0) {
            const int pageWidth = pendingPageWidth_;
            pendingPageWidth_ = 0;
            rearranging_ = true;
            keepPageWidth(pageWidth);
            rearranging_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

void NSDrawerController::rememberClosedSize() {
    closedFrame_ = window_->frameGeometry();
    closedWidth_ = window_->width();
    if (window_->centralWidget() != nullptr && window_->layout() != nullptr) {
        window_->layout()->activate();  // the page as it is laid out without the drawer
        closedPageWidth_ = window_->centralWidget()->width();
    }
}

void NSDrawerController::makeRoom() {
    if (NSdrawer->isFloating() || window_->centralWidget() == nullptr) {
        return;
    }
    if (closedWidth_ <= 0) {
        rememberClosedSize();
    }
    // The page's width while the drawer was closed: by now a window system may
    // already have laid the page out beside the drawer.
    const int pageWidth = closedPageWidth_ > 0 ? closedPageWidth_ : window_->centralWidget()->width();
    const int needed = NSdrawer->sizeHint().width() + window_->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    const QScreen* screen = window_->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    rearranging_ = true;
    if (!window_->isMaximized() && !window_->isFullScreen() && closedFrame_.width() + needed <= room.width()) {
        movedFrom_ = {};
        if (closedFrame_.right() + needed > room.right()) {  // grow towards the left where the right edge is near
            movedFrom_ = closedFrame_;
            window_->move(window_->pos() - QPoint(closedFrame_.right() + needed - room.right(), 0));
        }
        const int grown = closedWidth_ + needed;
        window_->resize(grown, window_->height());
        grownBy_ = needed;
        if (window_->width() == grown) {
            keepPageWidth(pageWidth);
        } else {
            // A window manager grants the new size later: the page's width is
            // kept once the window has it.
            pendingPageWidth_ = pageWidth;
        }
        rearranging_ = false;
        return;
    }
    // No room beside the window: the drawer lies over its right edge, on top
    // of the page, which keeps its layout.
    const int width = std::min(NSdrawer->sizeHint().width(), closedWidth_ / 2);
    NSdrawer->setFloating(true);  // hides it on the way
    window_->resize(closedWidth_, window_->height());
    window_->layout()->activate();
    const QRect inside = window_->geometry();
    NSdrawer->setGeometry(inside.right() - width + 1, inside.top(), width, inside.height());
    NSdrawer->show();
    NSdrawer->raise();
    rearranging_ = false;
}

// The drawer may take a little more or less than its hint: the page keeps its
// width exactly, and the window grows or shrinks by the difference.
void NSDrawerController::keepPageWidth(int pageWidth) {
    if (window_->centralWidget() == nullptr) {
        return;
    }
    window_->layout()->activate();
    const int missing = pageWidth - window_->centralWidget()->width();
    if (missing != 0) {
        window_->resize(window_->width() + missing, window_->height());
        window_->layout()->activate();
        grownBy_ += missing;
    }
}

void NSDrawerController::giveRoomBack() {
    rearranging_ = true;
    pendingPageWidth_ = 0;
    if (NSdrawer->isFloating()) {
        // Docked again while hidden: the next opening decides afresh.
        NSdrawer->setFloating(false);
        NSdrawer->hide();
    } else if (grownBy_ > 0 && window_->centralWidget() != nullptr) {
        // The window may only be as narrow as its layout allows once the drawer
        // has left it; meanwhile the page keeps its width, so that its columns
        // never see the window's passing width.
        QWidget& page = *window_->centralWidget();
        const QSize least = page.minimumSize();
        const QSize most = page.maximumSize();
        page.setFixedWidth(page.width());
        window_->layout()->invalidate();
        window_->layout()->activate();
        window_->resize(window_->width() - grownBy_, window_->height());
        if (!movedFrom_.isNull()) {
            window_->move(movedFrom_.topLeft());
        }
        page.setMinimumSize(least);
        page.setMaximumSize(most);
    }
    window_->layout()->activate();
    rearranging_ = false;
    grownBy_ = 0;
    movedFrom_ = {};
    rememberClosedSize();
}

bool NSDrawerController::overlays() const { return isOpen() && NSdrawer->isFloating(); }

void NSDrawerController::windowDidUpdate(QObject*) {
    toggle();
}

void NSDrawerController::toggle() {
    if (isOpen()) {
        close();
    } else {
        open();
    }
}

void NSDrawerController::open() {
    if (NSdrawer != nullptr) {
        NSdrawer->show();
    }
}

void NSDrawerController::close() {
    if (NSdrawer != nullptr) {
        NSdrawer->hide();
    }
}

bool NSDrawerController::isOpen() const {
    return NSdrawer != nullptr && !NSdrawer->isHidden();
}
