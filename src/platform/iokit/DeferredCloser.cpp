#include "platform/iokit/DeferredCloser.h"

#include <iterator>
#include <utility>

namespace iokit {

DeferredCloser::DeferredCloser() : thread_([this] { run(); }) {}

DeferredCloser::~DeferredCloser() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DeferredCloser::close(std::vector<UnixSocket>& sockets) {
    if (sockets.empty()) {
        return;
    }
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        idle = waiting_.empty();
        std::move(sockets.begin(), sockets.end(), std::back_inserter(waiting_));
    }
    sockets.clear();
    if (idle) {
        wake_.notify_one();
    }
}

void DeferredCloser::run() {
    std::vector<UnixSocket> closing;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            std::swap(closing, waiting_);
        }
        closing.clear();  // each closes as it goes
    }
}

}  // namespace iokit
