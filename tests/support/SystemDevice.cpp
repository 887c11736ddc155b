/*
 * Accepts /dev/zero by its type and device numbers, using lstat so that a symbolic link at that
 * path is refused too.
 */
#include "SystemDevice.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace testsupport {

std::optional<std::filesystem::path> ZeroDevice() {
    const std::filesystem::path zero = "/dev/zero";
    struct stat seen {};
    if (::lstat(zero.c_str(), &seen) != 0 || !S_ISCHR(seen.st_mode) || major(seen.st_rdev) != 1 ||
        minor(seen.st_rdev) != 5) {
        return std::nullopt;
    }
    return zero;
}

}  // namespace testsupport
