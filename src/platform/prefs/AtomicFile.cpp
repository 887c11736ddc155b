#include "platform/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>

namespace prefs::detail {

namespace {

constexpr std::size_t kChunk = 4096;
constexpr int kNameTries = 32;

WriteStepHook g_hook = nullptr;

void Step(WriteStep step) {
    if (g_hook != nullptr) {
        g_hook(step);
    }
}

class Descriptor final {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TemporaryName final {
public:
    explicit TemporaryName(std::string path) : path_(std::move(path)) {}
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!kept_) {
            ::unlink(path_.c_str());
        }
    }
    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

std::string RandomSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    const std::uint64_t bits = generator();
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 12; ++i) {
        suffix.push_back(kDigits[(bits >> (4 * i)) & 0xF]);
    }
    return suffix;
}

bool WriteAll(int fd, std::string_view contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const std::size_t size = std::min(kChunk, contents.size() - done);
        const ssize_t wrote = ::write(fd, contents.data() + done, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
        Step(WriteStep::Chunk);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The new file is in place already; a folder that cannot be flushed
        // only makes the rename less certain to survive a power cut.
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

void SetWriteStepHook(WriteStepHook hook) { g_hook = hook; }

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
    const std::filesystem::path target(path);
    if (!target.has_filename()) {
        return false;
    }
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    // Built by appending: GCC 12 warns (wrongly) about "." + std::string in an optimised build.
    std::string hiddenName(1, '.');
    hiddenName += target.filename().string();
    hiddenName += '.';
    const std::string stem = (std::filesystem::path(folder) / hiddenName).string();

    int fd = -1;
    std::string temporary;
    for (int attempt = 0; attempt < kNameTries && fd < 0; ++attempt) {
        temporary = stem + RandomSuffix();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    Descriptor file(fd);
    TemporaryName name(temporary);
    Step(WriteStep::Created);
    // The umask may have taken bits away; owner read and write is what we want.
    if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0 || !WriteAll(file.get(), contents) || ::fsync(file.get()) != 0 ||
        !file.close()) {
        return false;
    }
    Step(WriteStep::Synced);
    if (::rename(name.path().c_str(), path.c_str()) != 0) {
        return false;
    }
    name.keep();
    Step(WriteStep::Renamed);
    SyncFolder(folder);
    return true;
}

}  // namespace prefs::detail
