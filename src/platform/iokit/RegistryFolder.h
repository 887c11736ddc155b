#pragma once
// The registry folder: where services of other processes show up as Unix
// sockets. It must be private to the user (a folder of their own, no access for
// anyone else), so nothing another user places there is ever talked to.
#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace iokit {

// $XDG_RUNTIME_DIR/qw7100-registry when that folder is set and private,
// otherwise /tmp/qw7100-registry-<uid>.
std::filesystem::path defaultRegistryFolder();

// The folder in use; tests point it at a folder of their own. An empty path
// goes back to the default.
std::filesystem::path registryFolder();
void setRegistryFolder(const std::filesystem::path& folder);

enum class PathCheck { Ok, Missing, WrongKind, WrongOwner, TooOpen };

// A real folder (not a link) owned by `owner` with no rights for group or others.
PathCheck checkPrivateFolder(const std::filesystem::path& folder, uid_t owner);
// What identifies a folder's listing: it changes whenever an entry is added or removed.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    bool operator==(const FolderStamp&) const = default;
};

// The stamp of a private folder (as checkPrivateFolder says); none otherwise.
std::optional<FolderStamp> privateFolderStamp(const std::filesystem::path& folder, uid_t owner);

// A socket (not a link) owned by `owner` that group and others cannot write.
PathCheck checkServiceSocket(const std::filesystem::path& socket, uid_t owner);

// Creates the folder with mode 0700 when missing; true when it is then private.
bool makePrivateFolder(const std::filesystem::path& folder);

// The socket of a service instance: "<className>@<instance>.sock" in `folder`.
std::filesystem::path serviceSocketPath(const std::filesystem::path& folder, const std::string& className,
                                        const std::string& instance);

}  // namespace iokit
