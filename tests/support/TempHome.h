#pragma once
// A home folder of the test's own: HOME points at a fresh private folder for
// the fixture's life, the standard user defaults are read from it anew, and
// everything is removed afterwards.
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class TempHome final {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // "~/Library/Preferences/<name>" in this home.
    std::filesystem::path preferences(const std::string& name = {}) const;

private:
    std::filesystem::path folder_;
    std::optional<std::string> oldHome_;
};

}  // namespace testsupport
