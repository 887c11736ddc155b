/*
 * Waits by running a nested event loop, so painting goes on while timers and user input are held
 * back.
 */
#include "platform/toolkit/ScanWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/toolkit/ModalGuard.h"

namespace toolkit {

void BusyScanWait::sleepFor(std::chrono::milliseconds duration) {
    ModalGuard guard;  // no pane timer ticks during the wait
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
}

void installBusyScanWait() {
    // Static, so the address handed over outlives this call.
    static BusyScanWait wait;
    seams::setSleeper(&wait);
}

}  // namespace toolkit
