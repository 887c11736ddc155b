// Turns a parsed XML document into a value tree. Anything that is not exactly
// a property list makes the whole document read as none, as the platform's own
// reader does: a half-understood file is never passed on as if it were whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "platform/prefs/Base64.h"
#include "platform/prefs/PropertyList.h"
#include "platform/prefs/Utf8.h"
#include "platform/prefs/XmlText.h"

namespace prefs {

namespace {

// Deeper nesting than this is no settings file; the limit also bounds recursion.
constexpr int kMaxDepth = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsBlank(std::string_view text) {
    for (const char c : text) {
        if (!IsSpace(c)) {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// A text node's characters: references replaced in character data, a CDATA
// section as it stands. None when a reference is not one XML allows.
std::optional<std::string> CharactersOf(const pugi::xml_node& node) {
    if (node.type() == pugi::node_cdata) {
        return std::string(node.value());
    }
    return xmltext::Unescaped(node.value());
}

bool IsBlankText(const pugi::xml_node& node) {
    const auto text = CharactersOf(node);
    return text && IsBlank(*text);
}

// The character data of an element that may hold nothing else.
std::optional<std::string> TextOf(const pugi::xml_node& element) {
    std::string text;
    for (const pugi::xml_node& child : element.children()) {
        if (!IsText(child)) {
            return std::nullopt;
        }
        const auto characters = CharactersOf(child);
        if (!characters) {
            return std::nullopt;
        }
        if (text.empty()) {
            text = std::move(*characters);
        } else {
            text += *characters;
        }
    }
    if (!utf8::IsValid(text)) {
        return std::nullopt;
    }
    return text;
}

bool IsEmptyElement(const pugi::xml_node& element) {
    const auto text = TextOf(element);
    return text && IsBlank(*text);
}

std::optional<Integer> IntegerOf(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    // Read as unsigned so that the most negative value fits on the way.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr std::uint64_t kMaxPositive = std::uint64_t{INT64_MAX};
    if (negative) {
        if (magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        return Integer{magnitude == kMaxPositive + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude)};
    }
    if (magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return Integer{static_cast<std::int64_t>(magnitude)};
}

std::optional<Real> RealOf(std::string_view text) {
    text = Trimmed(text);
    if (text == "+infinity" || text == "infinity" || text == "inf" || text == "+inf") {
        return Real{HUGE_VAL};
    }
    if (text == "-infinity" || text == "-inf") {
        return Real{-HUGE_VAL};
    }
    if (text == "nan") {
        return Real{std::nan("")};
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' ||
                          text.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return Real{value};
}

// "YYYY-MM-DDTHH:MM:SSZ"
std::optional<Date> DateOf(std::string_view text) {
    text = Trimmed(text);
    constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kForm.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const bool ok = kForm[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == kForm[i];
        if (!ok) {
            return std::nullopt;
        }
    }
    return Date{std::string(text)};
}

std::optional<Value> ValueOf(const pugi::xml_node& element, int depth);

// Element children only; character data between them must be blank.
std::optional<std::vector<pugi::xml_node>> ElementsOf(const pugi::xml_node& container) {
    std::vector<pugi::xml_node> elements;
    for (const pugi::xml_node& child : container.children()) {
        if (child.type() == pugi::node_element) {
            elements.push_back(child);
        } else if (!IsText(child) || !IsBlankText(child)) {
            return std::nullopt;
        }
    }
    return elements;
}

std::optional<Value> ArrayOf(const pugi::xml_node& element, int depth) {
    const auto children = ElementsOf(element);
    if (!children) {
        return std::nullopt;
    }
    Array array;
    array.reserve(children->size());
    for (const pugi::xml_node& child : *children) {
        auto value = ValueOf(child, depth + 1);
        if (!value) {
            return std::nullopt;
        }
        array.push_back(std::move(*value));
    }
    return Value(std::move(array));
}

std::optional<Value> DictOf(const pugi::xml_node& element, int depth) {
    const auto children = ElementsOf(element);
    if (!children || children->size() % 2 != 0) {
        return std::nullopt;
    }
    Dict dict;
    dict.entries.reserve(children->size() / 2);
    for (std::size_t i = 0; i < children->size(); i += 2) {
        const pugi::xml_node& keyElement = (*children)[i];
        if (std::strcmp(keyElement.name(), "key") != 0) {
            return std::nullopt;
        }
        auto key = TextOf(keyElement);
        auto value = ValueOf((*children)[i + 1], depth + 1);
        if (!key || !value) {
            return std::nullopt;
        }
        dict.entries.push_back(DictEntry{std::move(*key), std::move(*value)});
    }
    return Value(std::move(dict));
}

std::optional<Value> ValueOf(const pugi::xml_node& element, int depth) {
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    const std::string_view name = element.name();
    if (name == "array") {
        return ArrayOf(element, depth);
    }
    if (name == "dict") {
        return DictOf(element, depth);
    }
    if (name == "true" || name == "false") {
        if (!IsEmptyElement(element)) {
            return std::nullopt;
        }
        return Value(Boolean{name == "true"});
    }
    auto text = TextOf(element);
    if (!text) {
        return std::nullopt;
    }
    if (name == "string") {
        return Value(std::move(*text));
    }
    if (name == "integer") {
        const auto integer = IntegerOf(*text);
        return integer ? std::optional<Value>(*integer) : std::nullopt;
    }
    if (name == "real") {
        const auto real = RealOf(*text);
        return real ? std::optional<Value>(*real) : std::nullopt;
    }
    if (name == "date") {
        auto date = DateOf(*text);
        return date ? std::optional<Value>(std::move(*date)) : std::nullopt;
    }
    if (name == "data") {
        auto bytes = base64::Decode(*text);
        return bytes ? std::optional<Value>(Data{std::move(*bytes)}) : std::nullopt;
    }
    return std::nullopt;
}

// The one element at the document's top; declarations, the DOCTYPE, comments
// and processing instructions around it are allowed, anything else is not.
std::optional<pugi::xml_node> TopElement(const pugi::xml_document& document) {
    std::optional<pugi::xml_node> top;
    for (const pugi::xml_node& child : document.children()) {
        if (child.type() == pugi::node_element) {
            if (top) {
                return std::nullopt;
            }
            top = child;
        } else if (IsText(child) && !IsBlankText(child)) {
            return std::nullopt;
        }
    }
    return top;
}

}  // namespace

namespace {

// Parses in the buffer itself: a list near the limit is not held twice.
std::optional<Value> ParseInPlace(std::string& document) {
    if (document.empty() || document.size() > kMaxFileBytes) {
        return std::nullopt;
    }
    pugi::xml_document xml;
    // Blank text is kept only where it is all an element holds: `<string> </string>`.
    // References are replaced here, not by the parser (see XmlText.h).
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata_single;
    if (!xml.load_buffer_inplace(document.data(), document.size(), options, pugi::encoding_auto)) {
        return std::nullopt;
    }
    const auto top = TopElement(xml);
    if (!top) {
        return std::nullopt;
    }
    if (std::strcmp(top->name(), "plist") != 0) {
        return ValueOf(*top, 0);
    }
    const auto inside = ElementsOf(*top);
    if (!inside || inside->size() != 1) {
        return std::nullopt;
    }
    return ValueOf(inside->front(), 0);
}

}  // namespace

std::optional<Value> ParsePropertyList(std::string_view document) {
    if (document.empty() || document.size() > kMaxFileBytes) {
        return std::nullopt;
    }
    std::string copy(document);
    return ParseInPlace(copy);
}

std::optional<Value> ReadPropertyList(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hang the pane.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string contents;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              static_cast<std::uint64_t>(info.st_size) <= kMaxFileBytes;
    if (ok) {
        // Read to the end rather than trusting the size, refusing a file that
        // grew past the limit meanwhile.
        contents.reserve(static_cast<std::size_t>(info.st_size));
        char chunk[16384];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            if (contents.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
                ok = false;
                break;
            }
            contents.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return ParseInPlace(contents);
}

}  // namespace prefs
