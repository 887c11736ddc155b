/*
 * Reads typed values out of one JSON object and turns each refusal into an EnvironmentError
 * prefixed with the current place. Lookups go through find, which required builds on for fields
 * that must exist; the item helpers then check the kind and range, for single fields and for list
 * items alike. The object is held by reference, so the JSON document must outlive the reader and
 * any list or object taken from it. A caller can change the place with setWhere once it knows
 * more, and later errors carry the new one.
 */
#include "emulator/JsonFields.h"

#include <cstdio>

#include "emulator/Environment.h"

namespace emu {
namespace {

using nlohmann::json;

std::string quoted(FieldName field) { return std::string(field.words) + " (\"" + std::string(field.key) + "\")"; }

// Whole numbers only: 1e300 or -1.5 never reach an integer conversion.
std::optional<std::int64_t> wholeNumberIn(const json& value, std::int64_t min, std::int64_t max) {
    // Unsigned values must be tested first, since is_number_integer is true for them too.
    // Comparing before the cast matters: 18446744073709551615 would become -1 as a signed number
    // and could pass a range that allows negatives.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (max < 0 || number > static_cast<std::uint64_t>(max)) {
            return std::nullopt;
        }
        const auto signedNumber = static_cast<std::int64_t>(number);
        return signedNumber >= min ? std::optional(signedNumber) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= min && number <= max ? std::optional(number) : std::nullopt;
    }
    // Floating-point numbers end here even when their value is whole, so 6.0 is refused where 6 is
    // accepted.
    return std::nullopt;
}

std::string rangeText(std::int64_t min, std::int64_t max) {
    return "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

// The error must be built from where_, since the parameter has been moved from by the time the
// body runs.
JsonFields::JsonFields(const json& node, std::string where, std::string_view what)
    : node_(node), where_(std::move(where)) {
    if (!node_.is_object()) {
        fail(std::string(what) + " must be an object");
    }
}

void JsonFields::fail(const std::string& what) const { throw EnvironmentError(where_ + ": " + what); }

void JsonFields::wrongKind(FieldName field, std::string_view must) const {
    fail("the " + quoted(field) + " " + std::string(must));
}

// Null means that the key is absent. A key whose JSON value is null is still found, so has() says
// true and optionalText refuses it instead of returning nothing.
const json* JsonFields::find(FieldName field) const {
    auto it = node_.find(field.key);
    return it == node_.end() ? nullptr : &*it;
}

const json& JsonFields::required(FieldName field) const {
    const json* value = find(field);
    if (value == nullptr) {
        fail("the " + quoted(field) + " is missing");
    }
    return *value;
}

bool JsonFields::has(FieldName field) const { return find(field) != nullptr; }

std::string JsonFields::text(FieldName field) const { return itemText(required(field), field); }

std::optional<std::string> JsonFields::optionalText(FieldName field) const {
    const json* value = find(field);
    return value == nullptr ? std::nullopt : std::optional(itemText(*value, field));
}

bool JsonFields::flag(FieldName field, bool fallback) const {
    const json* value = find(field);
    if (value == nullptr) {
        return fallback;
    }
    // wrongKind does not return, so the conversion below it is reached only by a boolean.
    if (!value->is_boolean()) {
        wrongKind(field, "must be true or false");
    }
    return value->get<bool>();
}

std::int64_t JsonFields::integer(FieldName field, std::int64_t min, std::int64_t max) const {
    return itemInteger(required(field), field, min, max);
}

std::optional<std::int64_t> JsonFields::optionalInteger(FieldName field, std::int64_t min, std::int64_t max) const {
    const json* value = find(field);
    return value == nullptr ? std::nullopt : std::optional(itemInteger(*value, field, min, max));
}

const json& JsonFields::list(FieldName field) const {
    const json& value = required(field);
    if (!value.is_array()) {
        wrongKind(field, "must be a list");
    }
    return value;
}

const json& JsonFields::object(FieldName field) const {
    const json& value = required(field);
    if (!value.is_object()) {
        wrongKind(field, "must be an object");
    }
    return value;
}

std::string JsonFields::itemText(const json& item, FieldName field) const {
    if (!item.is_string()) {
        wrongKind(field, "must be text");
    }
    return item.get<std::string>();
}

std::int64_t JsonFields::itemInteger(const json& item, FieldName field, std::int64_t min, std::int64_t max) const {
    auto number = wholeNumberIn(item, min, max);
    if (!number) {
        wrongKind(field, rangeText(min, max));
    }
    return *number;
}

std::string networkPlace(const std::string& file, std::size_t position, std::string_view ssid) {
    std::string place = file + ": network " + std::to_string(position);
    if (ssid.empty()) {
        return place;
    }
    place += " (\"";
    for (const char c : ssid) {
        // The cast keeps bytes above 0x7F positive; a negative char would print as \xFFFFFFC3
        // instead of \xC3. Quotes and backslashes are escaped too, so the closing quote stays
        // unambiguous: a"b becomes a\x22b.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            place += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            place += escaped;
        }
    }
    return place + "\")";
}

}  // namespace emu
