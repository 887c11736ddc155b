#pragma once
// The standard user defaults: one property-list dictionary per application in
// the preferences folder. Read once, changed in memory, written by
// `synchronize` the same atomic, owner-only way as every property list.
#include <string>
#include <string_view>

#include "platform/prefs/PropertyList.h"

namespace prefs {

class UserDefaults final {
public:
    // The defaults of this application's domain, read from the file at first use.
    static UserDefaults& standardUserDefaults();
    // Drops the process-wide object, so the next use reads the file again (for
    // a new HOME, say). References taken before are no longer valid.
    static void resetStandardUserDefaults();

    // The application's defaults domain and its file name in the preferences folder.
    static constexpr std::string_view kDomain = "com.tevaro.Tevaro7100";

    // Defaults kept in the file at `path`; a missing or unreadable file, or one
    // whose root is not a dictionary, starts empty.
    explicit UserDefaults(std::string path);

    const Value* objectForKey(std::string_view key) const;
    // The value under `key` when it is an array, else null.
    const Array* arrayForKey(std::string_view key) const;
    void setObject(Value value, std::string_view key);  // setObject:forKey:
    void removeObjectForKey(std::string_view key);

    // Writes every default to the file; false when it could not be written.
    bool synchronize();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    Dict values_;
};

}  // namespace prefs
