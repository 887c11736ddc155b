/*
 * Holds one dictionary in memory between the read in the constructor and the write in synchronize.
 * The process-wide object is made on first request and kept until it is reset or the process ends.
 * Setting and removing touch the memory copy alone, so changes not yet synchronized are lost on a
 * reset.
 */
#include "platform/prefs/UserDefaults.h"

#include <memory>

#include "platform/prefs/Paths.h"

namespace prefs {

namespace {

std::unique_ptr<UserDefaults>& Standard() {
    static std::unique_ptr<UserDefaults> standard;
    return standard;
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    auto& standard = Standard();
    if (!standard) {
        const std::string folder = PreferencesFolder();
        standard = std::make_unique<UserDefaults>(folder.empty() ? std::string()
                                                                 : folder + "/" + std::string(kDomain) + ".plist");
    }
    return *standard;
}

void UserDefaults::resetStandardUserDefaults() { Standard().reset(); }

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
    if (auto root = ReadPropertyList(path_)) {
        if (Dict* values = root->asDict()) {
            values_ = std::move(*values);
        }
    }
}

const Value* UserDefaults::objectForKey(std::string_view key) const { return values_.find(key); }

const Array* UserDefaults::arrayForKey(std::string_view key) const {
    const Value* value = values_.find(key);
    return value != nullptr ? value->asArray() : nullptr;
}

void UserDefaults::setObject(Value value, std::string_view key) { values_.set(key, std::move(value)); }

void UserDefaults::removeObjectForKey(std::string_view key) {
    // Erases every entry under the key, because a file may hold it twice; with just the first one
    // gone, lookups would find the next.
    std::erase_if(values_.entries, [&](const DictEntry& entry) { return entry.key == key; });
}

bool UserDefaults::synchronize() { return WritePropertyList(path_, Value(values_)); }

}  // namespace prefs
