#pragma once
// The blocking wait of a scan. Real runs block the calling thread; the window
// toolkit replaces it with a wait that keeps the window painted, and tests with
// one that only records the request.
#include <chrono>
#include <functional>

namespace seams {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

// Installs the sleeper (not owned); nullptr restores the plain thread sleep.
void setSleeper(Sleeper* sleeper);
// The sleeper installed now; nullptr when the thread sleeps plainly.
Sleeper* sleeper();
void sleepFor(std::chrono::milliseconds duration);

// Told as each scan wait begins (true) and ends (false), whoever does the
// waiting, so the pane can say it is scanning. An empty function removes it.
void setWaitWatcher(std::function<void(bool waiting)> watcher);

}  // namespace seams
