#pragma once
// Clients for a forked child of a test whose process runs other threads (a
// host's): another thread may hold a lock of the allocator at the fork, and
// the child would wait for it for ever. Everything is made before the fork;
// the child makes system calls only.
#include <array>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "StatusRequests.h"
#include "platform/iokit/SocketFrames.h"

namespace emutest {

class ForkedClient final {
public:
    explicit ForkedClient(const std::filesystem::path& socket) {
        address_.sun_family = AF_UNIX;
        const std::string& text = socket.native();
        std::memcpy(address_.sun_path, text.c_str(), std::min(text.size() + 1, sizeof(address_.sun_path) - 1));
        request_ = statusRequest();
    }

    // In the child: one status request, waiting up to `waitMs` for each step;
    // whether it was answered.
    bool askOnce(int waitMs) const {
        const int fd = connected(0);
        if (fd < 0) {
            return false;
        }
        bool ok = ::send(fd, request_.data(), request_.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request_.size());
        std::array<std::byte, iokit::kAnswerHeaderBytes + 4> answer{};
        std::size_t got = 0;
        while (ok && got < answer.size()) {
            pollfd entry{fd, POLLIN, 0};
            const ssize_t read = ::poll(&entry, 1, waitMs) == 1
                                     ? ::recv(fd, answer.data() + got, answer.size() - got, 0)
                                     : -1;
            ok = read > 0;
            got += ok ? static_cast<std::size_t>(read) : 0;
        }
        ::close(fd);
        return ok;
    }

    // In the child: connects, sends garbage and hangs up, as fast as it can,
    // `times` times or until `stop` is readable.
    void flood(int times, int stop) const {
        const std::array<std::byte, 64> garbage{std::byte{0xA5}};
        for (int i = 0; i < times; ++i) {
            pollfd told{stop, POLLIN, 0};
            if (::poll(&told, 1, 0) != 0) {
                return;
            }
            const int fd = connected(SOCK_NONBLOCK);
            if (fd >= 0) {
                [[maybe_unused]] const auto sent = ::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
                ::close(fd);
            }
        }
    }

private:
    int connected(int flags) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    sockaddr_un address_{};
    std::vector<std::byte> request_;
};

}  // namespace emutest
