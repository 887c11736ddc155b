#pragma once
// One JSON document written piece by piece, indented by two spaces. The writer
// puts the commas; the caller opens and closes in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter final {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the open object.
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::string_view text);
    JsonWriter& number(std::int64_t value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();

    // The document with its final newline.
    std::string text() const { return out_ + "\n"; }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newline();

    std::string out_;
    std::vector<bool> hasMembers_;  // one per open object or array
    bool afterKey_ = false;
};

// `text` as a JSON string literal, quotes included. Bytes that are not valid
// UTF-8 never reach here: every shown text is made valid first.
std::string JsonQuoted(std::string_view text);
