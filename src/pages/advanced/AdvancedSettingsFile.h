#pragma once
// "~/Library/Preferences/AdvancedProfileSetting.plist": an array whose element 0
// is the page's record of five decimal strings. Elements after the first belong
// to no one here and are written back as they were read.
#include <string>

#include "pages/advanced/AdvancedSettings.h"
#include "platform/prefs/PropertyList.h"

inline constexpr const char* kAdvancedSettingsFile = "~/Library/Preferences/AdvancedProfileSetting.plist";

class AdvancedSettingsFile final {
public:
    // `path` is taken as it is; ExpandTilde the page's file name first.
    explicit AdvancedSettingsFile(std::string path);

    // Reads the file's elements; a file that is missing or whose root is not an
    // array gives none.
    void Load();
    bool HasRecord() const { return !records_.empty(); }
    // Element 0's values. A key that is missing or does not hold a string, or an
    // element 0 that is not a dictionary, reads as 0.
    AdvancedSettings ReadRecord() const;
    // Element 0 becomes the record of `settings` (appended when there are no
    // elements), then every element is written. False when the file could not
    // be written; the elements in memory are changed all the same.
    bool Save(const AdvancedSettings& settings);

    const std::string& path() const { return path_; }
    const prefs::Array& records() const { return records_; }

private:
    std::string path_;
    prefs::Array records_;
};
