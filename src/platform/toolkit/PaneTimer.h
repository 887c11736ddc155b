#pragma once
// A repeating timer of the pane. Its ticks are skipped while any modal loop runs
// (see ModalGuard). Tests call tick() instead of waiting for the clock.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace toolkit {

class PaneTimer final : public QObject {
    Q_OBJECT
public:
    PaneTimer(std::chrono::milliseconds interval, std::function<void()> onTick, QObject* parent = nullptr);

    void start();  // restarts when running
    void stop();   // invalidates
    bool isRunning() const;
    // One tick now, as the run loop would deliver it; skipped under a modal loop.
    void tick();

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

}  // namespace toolkit
