#pragma once
// A program started as a child process, its standard output on a pipe;
// stopped when dropped.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace benchsupport {

class ChildProcess final {
public:
    // `extraFd` becomes the child's descriptor 3; `quiet` drops its standard
    // error. Throws when the program cannot be started.
    explicit ChildProcess(const std::vector<std::string>& args, int extraFd = -1, bool quiet = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Reads standard output until a line starting with `prefix` and returns
    // the rest of that line; throws when none comes within `limit`.
    std::string waitForLine(const std::string& prefix, std::chrono::seconds limit = std::chrono::seconds(30));
    // Asks it to end and waits until it has.
    void stop();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string read_;  // what it printed so far, from the first line not yet returned
};

}  // namespace benchsupport
