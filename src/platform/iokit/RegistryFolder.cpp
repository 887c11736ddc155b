/*
 * Locates the directory that holds the registry's sockets and tests whether a directory or socket
 * belongs to a given user and keeps others out. The public checks share one lstat-based helper and
 * differ in the file type and permission bits they ask for. The chosen folder is process-wide
 * state behind a mutex, while the checks take no lock and look at the file system afresh on each
 * call.
 */
#include "platform/iokit/RegistryFolder.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace iokit {
namespace {

std::mutex folderMutex;
std::filesystem::path chosenFolder;

// The first failing test decides the result, so a foreign folder with open rights gives
// WrongOwner, not TooOpen. lstat judges a link as itself, which then fails the kind test.
PathCheck checkPath(const std::filesystem::path& path, uid_t owner, bool wantFolder, mode_t forbidden,
                    struct stat& info) {
    if (::lstat(path.c_str(), &info) != 0) {
        return PathCheck::Missing;
    }
    const bool kindFits = wantFolder ? S_ISDIR(info.st_mode) : S_ISSOCK(info.st_mode);
    if (!kindFits) {
        return PathCheck::WrongKind;
    }
    if (info.st_uid != owner) {
        return PathCheck::WrongOwner;
    }
    if ((info.st_mode & forbidden) != 0) {
        return PathCheck::TooOpen;
    }
    return PathCheck::Ok;
}

}  // namespace

std::filesystem::path defaultRegistryFolder() {
    const uid_t uid = ::geteuid();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to /tmp, as does a folder of mode 0755.
    if (runtime != nullptr && *runtime == '/' && checkPrivateFolder(runtime, uid) == PathCheck::Ok) {
        return std::filesystem::path(runtime) / "qw7100-registry";
    }
    return std::filesystem::path("/tmp") / ("qw7100-registry-" + std::to_string(uid));
}

std::filesystem::path registryFolder() {
    std::lock_guard lock(folderMutex);
    return chosenFolder.empty() ? defaultRegistryFolder() : chosenFolder;
}

void setRegistryFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(folderMutex);
    chosenFolder = folder;
}

PathCheck checkPrivateFolder(const std::filesystem::path& folder, uid_t owner) {
    struct stat info {};
    return checkPath(folder, owner, true, S_IRWXG | S_IRWXO, info);
}

std::optional<FolderStamp> privateFolderStamp(const std::filesystem::path& folder, uid_t owner) {
    struct stat info {};
    if (checkPath(folder, owner, true, S_IRWXG | S_IRWXO, info) != PathCheck::Ok) {
        return std::nullopt;
    }
    // The stamp comes from the same lstat that passed the check, so both describe one folder.
    return FolderStamp{info.st_dev, info.st_ino, static_cast<long long>(info.st_mtim.tv_sec),
                       static_cast<long long>(info.st_mtim.tv_nsec)};
}

PathCheck checkServiceSocket(const std::filesystem::path& socket, uid_t owner) {
    struct stat info {};
    // Only write bits are refused here: mode 0644 passes, 0660 gives TooOpen.
    return checkPath(socket, owner, false, S_IWGRP | S_IWOTH, info);
}

bool makePrivateFolder(const std::filesystem::path& folder) {
    // mkdir never follows or replaces what is there: an existing path is checked as it is.
    ::mkdir(folder.c_str(), S_IRWXU);
    return checkPrivateFolder(folder, ::geteuid()) == PathCheck::Ok;
}

std::filesystem::path serviceSocketPath(const std::filesystem::path& folder, const std::string& className,
                                        const std::string& instance) {
    return folder / (className + "@" + instance + ".sock");
}

}  // namespace iokit
