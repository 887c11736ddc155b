#pragma once
// A repeating timer of the pane. Its ticks are skipped while any modal loop runs
// (see ModalGuard). Tests call tick() instead of waiting for the clock. The
// lines a tick writes go out together at its end (qwlog::Batch).
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace toolkit {

class PaneTimer final : public QObject {
    Q_OBJECT
public:
    PaneTimer(std::chrono::milliseconds interval, std::function<void()> onTick, QObject* parent = nullptr);
    ~PaneTimer() override;
    PaneTimer(const PaneTimer&) = delete;
    PaneTimer& operator=(const PaneTimer&) = delete;

    void start();  // restarts when running
    void stop();   // invalidates
    bool isRunning() const;
    std::chrono::milliseconds interval() const;
    // How many pane timers run in the process now: a restart must not add one.
    static int runningCount();
    // One tick now, as the run loop would deliver it; skipped under a modal loop.
    void tick();

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

}  // namespace toolkit
