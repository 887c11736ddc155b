// Writes the value tree in the platform's layout. Strings are escaped so that
// whatever they hold the document stays well-formed XML 1.0: the three markup
// characters as entities, a carriage return as a character reference (a bare
// one would be read back as a newline), characters XML has no place for as the
// private-use characters the byte mapping uses, broken UTF-8 as U+FFFD.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/Base64.h"
#include "platform/prefs/KeptFiles.h"
#include "platform/prefs/Paths.h"
#include "platform/prefs/PropertyList.h"
#include "platform/prefs/Utf8.h"

namespace prefs {

namespace {

constexpr std::size_t kDataLineLength = 68;

class Writer final {
public:
    std::string text;
    // Past this many bytes the document will not be written: writing stops
    // there rather than building a document that only goes to waste.
    std::size_t limit = std::string::npos;

    bool over() const { return overflowed_ || text.size() > limit; }

    void value(const Value& v, int depth) {
        if (over()) {
            return;
        }
        std::visit([&](const auto& held) { put(held, depth); }, v.storage());
    }

private:
    bool overflowed_ = false;

    void indent(int depth) { text.append(static_cast<std::size_t>(depth), '\t'); }

    // Printable ASCII but the markup characters is written as it stands.
    static bool isPlain(char c) { return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>'; }

    void escaped(std::string_view s) {
        for (std::size_t at = 0; at < s.size();) {
            // Runs of plain characters in one append: a list near the size
            // limit is mostly such runs.
            std::size_t plain = at;
            while (plain < s.size() && isPlain(s[plain])) {
                ++plain;
            }
            if (plain > at) {
                if (plain - at > limit - std::min(limit, text.size())) {
                    overflowed_ = true;
                    return;
                }
                text.append(s, at, plain - at);
                at = plain;
                continue;
            }
            const auto c = utf8::DecodeAt(s, at);
            if (!c) {
                utf8::Append(text, 0xFFFD);
                ++at;
                continue;
            }
            at += c->length;
            switch (c->value) {
            case '&':
                text += "&amp;";
                break;
            case '<':
                text += "&lt;";
                break;
            case '>':
                text += "&gt;";
                break;
            case '\r':
                text += "&#13;";
                break;
            case '\t':
            case '\n':
                text.push_back(static_cast<char>(c->value));
                break;
            case 0xFFFE:
            case 0xFFFF:
                utf8::Append(text, 0xFFFD);
                break;
            default:
                utf8::Append(text, c->value < 0x20 ? 0xE000 + c->value : c->value);
                break;
            }
        }
    }

    void element(std::string_view name, std::string_view body, int depth) {
        indent(depth);
        text += '<';
        text += name;
        text += '>';
        text += body;
        text += "</";
        text += name;
        text += ">\n";
    }

    void put(const std::string& s, int depth) {
        indent(depth);
        text += "<string>";
        escaped(s);
        text += "</string>\n";
    }
    void put(const Integer& v, int depth) { element("integer", std::to_string(v.value), depth); }
    void put(const Real& v, int depth) {
        if (std::isnan(v.value)) {
            element("real", "nan", depth);
        } else if (std::isinf(v.value)) {
            element("real", v.value > 0 ? "+infinity" : "-infinity", depth);
        } else {
            char buffer[64];
            const auto result = std::to_chars(std::begin(buffer), std::end(buffer), v.value);
            element("real", std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), depth);
        }
    }
    void put(const Boolean& v, int depth) {
        indent(depth);
        text += v.value ? "<true/>\n" : "<false/>\n";
    }
    void put(const Date& v, int depth) {
        indent(depth);
        text += "<date>";
        escaped(v.text);
        text += "</date>\n";
    }
    void put(const Data& v, int depth) {
        indent(depth);
        text += "<data>\n";
        const std::string encoded = base64::Encode(v.bytes);
        for (std::size_t at = 0; at < encoded.size(); at += kDataLineLength) {
            indent(depth);
            text.append(encoded, at, kDataLineLength);
            text += '\n';
        }
        indent(depth);
        text += "</data>\n";
    }
    void put(const Array& v, int depth) {
        indent(depth);
        if (v.empty()) {
            text += "<array/>\n";
            return;
        }
        text += "<array>\n";
        for (const Value& item : v) {
            value(item, depth + 1);
        }
        indent(depth);
        text += "</array>\n";
    }
    void put(const Dict& v, int depth) {
        indent(depth);
        if (v.entries.empty()) {
            text += "<dict/>\n";
            return;
        }
        text += "<dict>\n";
        for (const DictEntry& entry : v.entries) {
            indent(depth + 1);
            text += "<key>";
            escaped(entry.key);
            text += "</key>\n";
            value(entry.value, depth + 1);
        }
        indent(depth);
        text += "</dict>\n";
    }
};

// The document, or none when it would be longer than `limit` bytes.
std::optional<std::string> Format(const Value& root, std::size_t limit) {
    Writer writer;
    writer.limit = limit;
    writer.text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writer.value(root, 0);
    writer.text += "</plist>\n";
    if (writer.over()) {
        return std::nullopt;
    }
    return std::move(writer.text);
}

}  // namespace

std::string FormatPropertyList(const Value& root) { return *Format(root, std::string::npos); }

bool WritePropertyList(const std::string& path, const Value& root) {
    if (path.empty()) {
        return false;
    }
    const std::filesystem::path target(path);
    const std::string folder = PreferencesFolder();
    if (!folder.empty() && target.parent_path().lexically_normal() == std::filesystem::path(folder).lexically_normal()) {
        if (!EnsurePreferencesFolder()) {
            return false;
        }
    }
    const auto document = Format(root, kMaxFileBytes);
    if (!document || !detail::KeepUnreadableFile(path, root)) {
        return false;
    }
    return detail::WriteFileAtomically(path, *document);
}

}  // namespace prefs
