#include "platform/prefs/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string_view>

namespace prefs::detail {

namespace {

constexpr std::size_t kChunk = 4096;
constexpr int kNameTries = 32;
constexpr std::size_t kSuffixLength = 12;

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
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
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

bool IsSuffix(std::string_view text) {
    return text.size() == kSuffixLength &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A process killed between naming its finished temporary and the rename leaves
// that temporary behind, and in the fallback below one killed at any point
// does. Such files are ours (".<name>.<12 hex digits>", our own user, a
// regular file) and hold what the file held; they go before the next write.
void RemoveStaleTemporaries(const std::string& folder, std::string_view hiddenName) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(folderFd);
    if (listing == nullptr) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(hiddenName) || !IsSuffix(name.substr(hiddenName.size()))) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid()) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// Writes `contents` to `file` and flushes it; false when any of it failed.
bool Fill(Descriptor& file, std::string_view contents) {
    // The umask may have taken bits away; owner read and write is what we want.
    return ::fchmod(file.get(), S_IRUSR | S_IWUSR) == 0 && WriteAll(file.get(), contents) &&
           ::fsync(file.get()) == 0;
}

// Gives the unnamed file open on `fd` the name `name`; false when the system
// offers no way to (no /proc and no right to link by descriptor).
bool LinkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

enum class Outcome { Written, Failed, Unsupported };

// The contents are written to a file with no name, which cannot outlive the
// process; only when whole and on disk does it get a name in the folder.
Outcome WriteUnnamed(const std::string& path, const std::string& folder, const std::string& stem,
                     std::string_view contents) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return Outcome::Unsupported;
    }
    Descriptor file(fd);
    Step(WriteStep::Created);
    if (!Fill(file, contents)) {
        return Outcome::Failed;
    }
    Step(WriteStep::Synced);
    std::string temporary;
    bool linked = false;
    int error = 0;
    for (int attempt = 0; attempt < kNameTries && !linked; ++attempt) {
        temporary = stem + RandomSuffix();
        linked = LinkUnnamed(file.get(), temporary);
        error = linked ? 0 : errno;
        if (!linked && error != EEXIST) {
            break;
        }
    }
    if (!linked) {
        return error == EEXIST ? Outcome::Failed : Outcome::Unsupported;
    }
    // From here to the rename the file has a name; nothing slow happens between.
    TemporaryName name(temporary);
    if (!file.close() || ::rename(name.path().c_str(), path.c_str()) != 0) {
        return Outcome::Failed;
    }
    name.keep();
    return Outcome::Written;
}

// Where files cannot be made without a name: a named temporary from the start.
bool WriteNamed(const std::string& path, const std::string& stem, std::string_view contents) {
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
    if (!Fill(file, contents) || !file.close()) {
        return false;
    }
    Step(WriteStep::Synced);
    if (::rename(name.path().c_str(), path.c_str()) != 0) {
        return false;
    }
    name.keep();
    return true;
}

bool g_unnamedOff = false;

}  // namespace

void SetWriteStepHook(WriteStepHook hook) { g_hook = hook; }

void SetUnnamedTemporariesForTests(bool on) { g_unnamedOff = !on; }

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

    RemoveStaleTemporaries(folder, hiddenName);
    const Outcome unnamed = g_unnamedOff ? Outcome::Unsupported : WriteUnnamed(path, folder, stem, contents);
    if (unnamed == Outcome::Failed || (unnamed == Outcome::Unsupported && !WriteNamed(path, stem, contents))) {
        return false;
    }
    Step(WriteStep::Renamed);
    SyncFolder(folder);
    return true;
}

}  // namespace prefs::detail
