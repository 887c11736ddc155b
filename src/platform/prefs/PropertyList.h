#pragma once
// Property lists as the platform keeps them: a tree of values read from and
// written to XML files. Every kind of element is kept, so a file can be read,
// changed in one place and written back with the rest as it was.
//
// Reading never fails loudly: a file that is missing, empty, malformed, too
// large or not a property list reads as none. Writing is atomic and leaves the
// file readable and writable by its owner only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace prefs {

class Value;
struct DictEntry;

struct Integer {
    std::int64_t value = 0;
    bool operator==(const Integer&) const = default;
};
// Equal when the bits are: a NaN equals itself, 0 and -0 differ.
struct Real {
    double value = 0;
    bool operator==(const Real& other) const;
};
struct Boolean {
    bool value = false;
    bool operator==(const Boolean&) const = default;
};
// Kept as its text ("2001-09-11T12:00:00Z"), checked for that form when read.
struct Date {
    std::string text;
    bool operator==(const Date&) const = default;
};
struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
};
using Array = std::vector<Value>;

// Entries in file order; a key read twice is kept twice, lookups find the first.
struct Dict {
    std::vector<DictEntry> entries;

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value under `key` when it is a string, else null.
    const std::string* findString(std::string_view key) const;
    // Replaces the first entry under `key`, or appends one.
    void set(std::string_view key, Value value);
};

// Strings are UTF-8 text.
class Value final {
public:
    using Storage = std::variant<std::string, Integer, Real, Boolean, Date, Data, Array, Dict>;

    Value() = default;
    Value(std::string text);
    Value(const char* text);
    Value(Integer v);
    Value(Real v);
    Value(Boolean v);
    Value(Date v);
    Value(Data v);
    Value(Array v);
    Value(Dict v);

    const Storage& storage() const { return storage_; }
    Storage& storage() { return storage_; }

    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    Array* asArray() { return std::get_if<Array>(&storage_); }
    const Dict* asDict() const { return std::get_if<Dict>(&storage_); }
    Dict* asDict() { return std::get_if<Dict>(&storage_); }

private:
    Storage storage_;
};

struct DictEntry {
    std::string key;
    Value value;
};

// Defined here, where every kind of value is complete.
inline Value::Value(std::string text) : storage_(std::move(text)) {}
inline Value::Value(const char* text) : storage_(std::string(text)) {}
inline Value::Value(Integer v) : storage_(v) {}
inline Value::Value(Real v) : storage_(v) {}
inline Value::Value(Boolean v) : storage_(v) {}
inline Value::Value(Date v) : storage_(std::move(v)) {}
inline Value::Value(Data v) : storage_(std::move(v)) {}
inline Value::Value(Array v) : storage_(std::move(v)) {}
inline Value::Value(Dict v) : storage_(std::move(v)) {}

bool operator==(const Value& a, const Value& b);
bool operator==(const Dict& a, const Dict& b);
bool operator==(const DictEntry& a, const DictEntry& b);

// The largest property list read or written. Far beyond any real list (about
// 60,000 ordinary profiles) and still small enough that reading one stays
// quick; the writer refuses a document past it, so every file written reads back.
inline constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

// The document's value, or none for anything that is not a whole property list.
// A DOCTYPE is accepted; entities it declares are never expanded.
std::optional<Value> ParsePropertyList(std::string_view document);
std::optional<Value> ReadPropertyList(const std::string& path);

// The platform's layout: XML declaration, DOCTYPE, `plist version="1.0"`, tabs.
// The result is well-formed XML 1.0 whatever the strings hold.
std::string FormatPropertyList(const Value& root);

// Atomic: a reader sees the old file or the new one, never a mix. The file is
// 0600 afterwards. When the file goes into the preferences folder, that folder
// is made (0700) when missing. A document larger than kMaxFileBytes is not
// written. A file in the way that does not read back is set aside first
// (KeptFiles.h). False when anything failed; the old file, if any, is then
// left as it was.
bool WritePropertyList(const std::string& path, const Value& root);

}  // namespace prefs
