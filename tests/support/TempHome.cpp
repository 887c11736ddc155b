/*
 * Swaps HOME for a new temporary folder on construction and puts the old value back on
 * destruction, resetting the standard user defaults both times. HOME belongs to the whole process,
 * so two of these must be destroyed in the reverse order of their making.
 */
#include "TempHome.h"

#include <cstdlib>

#include "platform/prefs/UserDefaults.h"

namespace testsupport {

TempHome::TempHome() {
    if (const char* home = std::getenv("HOME")) {
        oldHome_ = home;
    }
    // mkdtemp writes the chosen name over the six X characters in place, so the pattern must be a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-home-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    folder_ = pattern;
    ::setenv("HOME", folder_.c_str(), 1);
    prefs::UserDefaults::resetStandardUserDefaults();
}

TempHome::~TempHome() {
    prefs::UserDefaults::resetStandardUserDefaults();
    // An empty optional means HOME was not set at all, which differs from set but empty.
    if (oldHome_) {
        ::setenv("HOME", oldHome_->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    std::error_code ignored;
    // A test may have left a folder without write access; give it back first.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    // The iterator opens a subfolder only when it advances, after this body has given the access
    // back, so locked folders inside locked folders are reached too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored)) {
        if (entry.is_directory(ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path TempHome::preferences(const std::string& name) const {
    const auto folder = folder_ / "Library" / "Preferences";
    return name.empty() ? folder : folder / name;
}

}  // namespace testsupport
