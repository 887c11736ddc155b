/*
 * Finds the home folder, expands a leading tilde with it, and creates the preferences folder on
 * request. An unknown home travels through as an empty string, which callers have to check before
 * using the path.
 */
#include "platform/prefs/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace prefs {

namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        std::string folder(home);
        // A lone "/" is kept, or the root folder would look like no home at all.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return folder;
    }
    // sysconf gives -1 when there is no fixed limit.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null `found`, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return found->pw_dir;
    }
    return {};
}

// Makes `folder` 0700 when missing; true when it is a folder afterwards.
bool MakeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) == 0) {
        // mkdir's mode passes through the umask, which may leave the owner out.
        if (::chmod(folder.c_str(), S_IRWXU) != 0) {
            return false;
        }
    } else if (errno != EEXIST) {
        return false;
    }
    // EEXIST may also mean a plain file; stat follows links, so a link to a folder passes.
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ExpandTilde(std::string_view path) {
    if (path != "~" && !path.starts_with("~/")) {
        return std::string(path);
    }
    std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    path.remove_prefix(1);
    // Keeps "~/a" from becoming "//a", while "~" alone still gives "/".
    if (home == "/" && !path.empty()) {
        home.clear();
    }
    return home + std::string(path);
}

std::string PreferencesFolder() { return ExpandTilde("~/Library/Preferences"); }

bool EnsurePreferencesFolder() {
    const std::string library = ExpandTilde("~/Library");
    // The parent goes first, as mkdir makes only the last part of a path.
    return !library.empty() && MakeFolder(library) && MakeFolder(PreferencesFolder());
}

}  // namespace prefs
