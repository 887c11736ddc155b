#pragma once
// Closes sockets on a thread of its own. Closing a socket costs about as much
// as accepting it: a host that a client floods with connections would spend
// half its time closing them, while the requests of others wait.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/iokit/UnixSocket.h"

namespace iokit {

class DeferredCloser final {
public:
    DeferredCloser();
    // Closes whatever is still waiting, then stops.
    ~DeferredCloser();
    DeferredCloser(const DeferredCloser&) = delete;
    DeferredCloser& operator=(const DeferredCloser&) = delete;

    // Takes the sockets; they are closed soon after.
    void close(std::vector<UnixSocket>& sockets);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<UnixSocket> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace iokit
