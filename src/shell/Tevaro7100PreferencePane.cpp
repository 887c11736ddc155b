#include "shell/Tevaro7100PreferencePane.h"

#include "platform/toolkit/Sheets.h"
#include "ui_Tevaro7100PreferencePane.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {
constexpr std::chrono::milliseconds kLongestWaitForScreen{1000};
}

Tevaro7100PreferencePane::Tevaro7100PreferencePane(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::Tevaro7100PreferencePane>()) {
    ui_->setupUi(this);
    toolkit::setMainWindow(this);
    contents_ = std::make_unique<PaneContents>(*this, *ui_->TabView);
}

Tevaro7100PreferencePane::~Tevaro7100PreferencePane() {
    // The controllers go before the widgets they hold as outlets.
    contents_.reset();
}

void Tevaro7100PreferencePane::awakeContents() {
    contents_->awakeFromNib();
}

void Tevaro7100PreferencePane::showAndAwake() {
    show();
    QWindow* window = windowHandle();
    if (window == nullptr || window->isExposed()) {
        QTimer::singleShot(0, this, &Tevaro7100PreferencePane::awakeContents);
        return;
    }
    window->installEventFilter(this);
    // A window that is never exposed (started minimised, say) must not keep the
    // adapter down for good; waking twice does nothing.
    QTimer::singleShot(kLongestWaitForScreen, this, &Tevaro7100PreferencePane::awakeContents);
}

bool Tevaro7100PreferencePane::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWindow*>(watched);
    if (window != nullptr && event->type() == QEvent::Expose && window->isExposed()) {
        window->removeEventFilter(this);
        // Queued, so the window paints itself before the start-up holds the thread.
        QTimer::singleShot(0, this, &Tevaro7100PreferencePane::awakeContents);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tevaro7100PreferencePane::didSelect() {}

QTabWidget& Tevaro7100PreferencePane::tabView() {
    return *ui_->TabView;
}
