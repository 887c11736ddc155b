/*
 * Compares property-list values and finds or replaces dictionary entries by a linear scan in entry
 * order. Equality goes down through nested arrays and dictionaries, and the order of entries
 * counts: the same entries in another order make an unequal dictionary.
 */
#include "platform/prefs/PropertyList.h"

#include <bit>
#include <cstdint>

namespace prefs {

bool Real::operator==(const Real& other) const {
    return std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(other.value);
}

const Value* Dict::find(std::string_view key) const {
    for (const DictEntry& entry : entries) {
        if (entry.key == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

Value* Dict::find(std::string_view key) {
    for (DictEntry& entry : entries) {
        if (entry.key == key) {
            return &entry.value;
        }
    }
    return nullptr;
}

const std::string* Dict::findString(std::string_view key) const {
    const Value* value = find(key);
    return value != nullptr ? value->asString() : nullptr;
}

void Dict::set(std::string_view key, Value value) {
    // Assigning in place keeps the entry's position in the file; later duplicates of the key stay
    // as they are.
    if (Value* old = find(key)) {
        *old = std::move(value);
        return;
    }
    // Appending may move the entries, which invalidates pointers that find returned earlier.
    entries.push_back(DictEntry{std::string(key), std::move(value)});
}

bool operator==(const Value& a, const Value& b) { return a.storage() == b.storage(); }
bool operator==(const Dict& a, const Dict& b) { return a.entries == b.entries; }
bool operator==(const DictEntry& a, const DictEntry& b) { return a.key == b.key && a.value == b.value; }

}  // namespace prefs
