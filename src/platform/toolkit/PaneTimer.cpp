#include "platform/toolkit/PaneTimer.h"

#include "platform/log/Log.h"
#include "platform/toolkit/ModalGuard.h"

namespace toolkit {

namespace {
// Touched only from the user-interface thread, as the timers themselves are.
int running = 0;
}  // namespace

PaneTimer::PaneTimer(std::chrono::milliseconds interval, std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {
    timer_.setInterval(interval);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &PaneTimer::tick);
}

PaneTimer::~PaneTimer() { stop(); }

void PaneTimer::start() {
    if (!timer_.isActive()) {
        ++running;
    }
    timer_.start();
}

void PaneTimer::stop() {
    if (timer_.isActive()) {
        --running;
    }
    timer_.stop();
}

bool PaneTimer::isRunning() const { return timer_.isActive(); }

std::chrono::milliseconds PaneTimer::interval() const { return timer_.intervalAsDuration(); }

int PaneTimer::runningCount() { return running; }

void PaneTimer::tick() {
    if (ModalGuard::active() || !onTick_) {
        return;
    }
    // Every line of the tick goes out in one write when the tick ends.
    const qwlog::Batch lines;
    onTick_();
}

}  // namespace toolkit
