#pragma once
// The fields of one object of an environment file, read with every check a
// person writing the file needs: a field that is missing, of the wrong kind or
// out of range is refused with an EnvironmentError that names the place (the
// file, the network's position and SSID) and the field in plain words.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace emu {

// A field: its key in the file and what a person calls it.
struct FieldName {
    std::string_view key;
    std::string_view words;
};

class JsonFields final {
public:
    // Throws unless `node` is an object; `what` names it in that error.
    JsonFields(const nlohmann::json& node, std::string where, std::string_view what);

    const std::string& where() const { return where_; }
    void setWhere(std::string where) { where_ = std::move(where); }
    bool has(FieldName field) const;

    std::string text(FieldName field) const;
    std::optional<std::string> optionalText(FieldName field) const;
    bool flag(FieldName field, bool fallback) const;
    std::int64_t integer(FieldName field, std::int64_t min, std::int64_t max) const;
    std::optional<std::int64_t> optionalInteger(FieldName field, std::int64_t min, std::int64_t max) const;
    // A list; its items are checked by the caller with the helpers below.
    const nlohmann::json& list(FieldName field) const;
    const nlohmann::json& object(FieldName field) const;

    std::string itemText(const nlohmann::json& item, FieldName field) const;
    std::int64_t itemInteger(const nlohmann::json& item, FieldName field, std::int64_t min, std::int64_t max) const;

    [[noreturn]] void fail(const std::string& what) const;

private:
    const nlohmann::json* find(FieldName field) const;
    const nlohmann::json& required(FieldName field) const;
    [[noreturn]] void wrongKind(FieldName field, std::string_view must) const;

    const nlohmann::json& node_;
    std::string where_;
};

// A network's place for messages: `file: network 3 ("CafeOpen")`, with bytes
// that are not printable shown as \xHH.
std::string networkPlace(const std::string& file, std::size_t position, std::string_view ssid);

}  // namespace emu
