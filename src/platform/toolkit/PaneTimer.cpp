#include "platform/toolkit/PaneTimer.h"

#include "platform/toolkit/ModalGuard.h"

namespace toolkit {

PaneTimer::PaneTimer(std::chrono::milliseconds interval, std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {
    timer_.setInterval(interval);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &PaneTimer::tick);
}

void PaneTimer::start() { timer_.start(); }
void PaneTimer::stop() { timer_.stop(); }
bool PaneTimer::isRunning() const { return timer_.isActive(); }

void PaneTimer::tick() {
    if (ModalGuard::active() || !onTick_) {
        return;
    }
    onTick_();
}

}  // namespace toolkit
