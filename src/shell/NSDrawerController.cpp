#include "shell/NSDrawerController.h"

#include "platform/toolkit/Nib.h"
#include "platform/toolkit/Sheets.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>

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
    auto* window = qobject_cast<QMainWindow*>(toolkit::mainWindow());
    if (window != nullptr && window->dockWidgetArea(NSdrawer) == Qt::NoDockWidgetArea) {
        window->addDockWidget(Qt::RightDockWidgetArea, NSdrawer);
    }
    // A dock widget has no offset along the window's edge: the drawer's
    // trailing offset is only recorded.
    trailingOffset_ = kTrailingOffset;
    NSdrawer->hide(); // a drawer starts closed
}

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
