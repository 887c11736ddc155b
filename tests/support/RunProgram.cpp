/*
 * Starts a program with its standard output and error tied to two pipes, and drains both in one
 * poll loop, so a program that fills one pipe is not left blocked while the other is read. The
 * loop ends when both pipes reach their end or the limit passes, and in the second case the
 * program is killed. It is then reaped and its exit code kept. Bad arguments, a failed pipe or a
 * failed start give the default result with exit code -1.
 */
#include "RunProgram.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// Owns both ends of a pipe. -1 marks an end that is not open, so the destructor skips what was
// already closed by hand.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void closeWrite() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

}  // namespace

ProgramResult runProgram(const std::vector<std::string>& args, std::chrono::milliseconds limit,
                         const std::filesystem::path& folder) {
    ProgramResult result;
    Pipe out;
    Pipe err;
    if (args.empty() || out.read < 0 || err.read < 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 lose close-on-exec, so the program keeps only these two and not
    // the original pipe ends.
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads below would not see the end of the output
    // when the program exits.
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<pollfd, 2> ends{pollfd{out.read, POLLIN, 0}, pollfd{err.read, POLLIN, 0}};
    std::array<std::string*, 2> into{&result.out, &result.err};
    while ((ends[0].fd >= 0 || ends[1].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
        // Waiting at most 100 ms at a time lets the loop look at the deadline even when the
        // program is silent.
        if (::poll(ends.data(), ends.size(), 100) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = ::read(ends[i].fd, buffer.data(), buffer.size());
            if (got <= 0) {
                // poll skips a negative descriptor, and the loop condition counts it as finished.
                ends[i].fd = -1;  // closed by the Pipe
                continue;
            }
            into[i]->append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
    if (ends[0].fd >= 0 || ends[1].fd >= 0) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace testsupport
