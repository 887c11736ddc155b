#include "platform/prefs/KeptFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace prefs {

namespace {

std::vector<KeptFile>& Kept() {
    static std::vector<KeptFile> kept;
    return kept;
}

detail::KeptFileClock g_clock = nullptr;

std::time_t Now() { return g_clock != nullptr ? g_clock() : std::time(nullptr); }

// "-YYYYMMDD-HHMMSS" in local time: the name says when the file was set aside.
std::string Stamp() {
    const std::time_t now = Now();
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) == 0) {
        return "unknown";
    }
    return text;
}

bool IsReadableAs(const std::string& path, const Value& root) {
    const auto value = ReadPropertyList(path);
    return value && value->storage().index() == root.storage().index();
}

// Renames without replacing anything already at `to`.
bool RenameAside(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a hard link never replaces either.
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

// Owner-only: the file may hold keys. Through a descriptor, so that nothing
// put in the file's place meanwhile has its mode changed.
void MakeOwnerOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // A file of someone else's keeps its mode; it is kept all the same.
        (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    ::close(fd);
}

}  // namespace

std::vector<KeptFile> TakeKeptFiles() { return std::exchange(Kept(), {}); }

namespace detail {

void SetKeptFileClock(KeptFileClock clock) { g_clock = clock; }

bool KeepUnreadableFile(const std::string& path, const Value& root) {
    struct stat info {};
    // An empty file holds nothing to lose.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0 ||
        IsReadableAs(path, root)) {
        return true;
    }
    const std::string stem = path + ".unreadable-" + Stamp();
    std::string keptAs = stem;
    // Two in the same second get "-2", "-3" and so on.
    for (int n = 2; !RenameAside(path, keptAs); ++n) {
        if (errno != EEXIST || n > 100) {
            return false;
        }
        keptAs = stem + "-" + std::to_string(n);
    }
    MakeOwnerOnly(keptAs);
    Kept().push_back(KeptFile{path, std::move(keptAs)});
    return true;
}

}  // namespace detail

}  // namespace prefs
