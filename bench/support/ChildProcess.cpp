/*
 * Spawns a program with its standard output on a pipe and searches that output line by line. The
 * constructor starts it, waitForLine gathers pipe data in read_ until a complete line matches, and
 * stop, which the destructor also calls, terminates and reaps it. The parent closes its write end
 * after spawning, so that a read can report end of output.
 */
#include "ChildProcess.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& args, int extraFd, bool quiet) {
    if (args.empty()) {
        throw std::invalid_argument("no program to start");
    }
    int out[2];
    // Close-on-exec keeps both ends out of the child; the dup2 copy on its standard output lacks
    // the flag and survives.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (extraFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    }
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    // No destructor runs when a constructor throws, so the read end is closed here.
    if (failed != 0) {
        pid_ = -1;
        ::close(out_);
        throw std::runtime_error("cannot start " + args.front());
    }
}

ChildProcess::~ChildProcess() {
    stop();
    ::close(out_);
}

std::string ChildProcess::waitForLine(const std::string& prefix, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t start = 0, end; (end = read_.find('\n', start)) != std::string::npos; start = end + 1) {
            if (read_.compare(start, prefix.size(), prefix) == 0) {
                std::string rest = read_.substr(start + prefix.size(), end - start - prefix.size());
                // Skipped lines go too: with prefix "ready ", "boot\nready 7\nx" returns "7" and
                // leaves "x".
                read_.erase(0, end + 1);
                return rest;
            }
        }
        pollfd entry{out_, POLLIN, 0};
        // The 100 ms cap lets the loop recheck the deadline while the child is silent.
        if (::poll(&entry, 1, 100) <= 0) {
            continue;
        }
        std::array<char, 512> buffer{};
        const ssize_t got = ::read(out_, buffer.data(), buffer.size());
        // End of output fails at once instead of waiting out the limit.
        if (got <= 0) {
            break;
        }
        read_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    throw std::runtime_error("no line '" + prefix + "' from a child process");
}

void ChildProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Makes a second stop do nothing, as the reaped id may be reused.
        pid_ = -1;
    }
}

}  // namespace benchsupport
