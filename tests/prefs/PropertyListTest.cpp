// The reader and writer of property lists, on documents in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/prefs/ByteText.h"
#include "platform/prefs/PropertyList.h"

namespace {

using namespace prefs;

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

std::string Document(std::string_view body) { return std::string(kHead) + std::string(body) + "</plist>\n"; }

Dict Record(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Dict dict;
    for (const auto& [key, value] : pairs) {
        dict.set(key, Value(value));
    }
    return dict;
}

TEST(PropertyList, WritesThePlatformLayout) {
    const Value root(Array{Value(Record({{"Profile Name", "PROF1"}, {"SSID", "a&b<c>"}})), Value(Array{}), Value(Dict{})});
    EXPECT_EQ(FormatPropertyList(root), Document("<array>\n"
                                                 "\t<dict>\n"
                                                 "\t\t<key>Profile Name</key>\n"
                                                 "\t\t<string>PROF1</string>\n"
                                                 "\t\t<key>SSID</key>\n"
                                                 "\t\t<string>a&amp;b&lt;c&gt;</string>\n"
                                                 "\t</dict>\n"
                                                 "\t<array/>\n"
                                                 "\t<dict/>\n"
                                                 "</array>\n"));
}

TEST(PropertyList, EveryKindOfValueReadsBackUnchanged) {
    Dict dict;
    dict.set("string", Value("caf\xC3\xA9 \xE6\x97\xA5 \r\n\t x"));
    dict.set("empty", Value(""));
    dict.set("blank", Value("  "));
    dict.set("integer", Value(Integer{-9223372036854775807LL - 1}));
    dict.set("big", Value(Integer{9223372036854775807LL}));
    dict.set("real", Value(Real{0.1}));
    dict.set("infinite", Value(Real{-HUGE_VAL}));
    dict.set("true", Value(Boolean{true}));
    dict.set("false", Value(Boolean{false}));
    dict.set("date", Value(Date{"2001-09-11T12:00:00Z"}));
    std::vector<std::uint8_t> bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    dict.set("data", Value(Data{bytes}));
    dict.set("no data", Value(Data{}));
    dict.set("nested", Value(Array{Value(Array{Value(Dict{})}), Value("x")}));
    const Value root(Array{Value(dict), Value("later"), Value(Integer{3})});

    const auto back = ParsePropertyList(FormatPropertyList(root));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, root);
}

TEST(PropertyList, ReadsWhatOtherWritersWrite) {
    const auto value = ParsePropertyList(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
        "<!-- a comment -->\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>A</key>  <string>x<!-- split -->y<![CDATA[<z>]]></string>\n"
        "  <key>B</key><string/>\n"
        "  <key>C</key><integer> +42 </integer>\n"
        "  <key>D</key><data>AAEC\n  /w==</data>\n"
        "  <key>E</key><true></true>\n"
        "  <key>F</key><real>1e3</real>\n"
        "</dict></plist>");
    ASSERT_TRUE(value);
    const Dict* dict = value->asDict();
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(*dict->findString("A"), "xy<z>");
    EXPECT_EQ(*dict->findString("B"), "");
    EXPECT_EQ(*dict->find("C"), Value(Integer{42}));
    EXPECT_EQ(*dict->find("D"), Value(Data{{0, 1, 2, 255}}));
    EXPECT_EQ(*dict->find("E"), Value(Boolean{true}));
    EXPECT_EQ(*dict->find("F"), Value(Real{1000}));
    // A document in another declared encoding is read as that encoding.
    const auto latin1 = ParsePropertyList("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>\xE9</string></plist>");
    ASSERT_TRUE(latin1);
    EXPECT_EQ(*latin1->asString(), "\xC3\xA9");
}

TEST(PropertyList, EntitiesDeclaredInTheDoctypeAreNeverExpanded) {
    const auto value = ParsePropertyList(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE plist [ <!ENTITY a \"aaaaaaaaaa\"> <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"> "
        "<!ENTITY file SYSTEM \"file:///etc/passwd\"> ]>\n"
        "<plist version=\"1.0\"><array><string>&b;</string><string>&file;</string></array></plist>");
    // The references stay as the text they are.
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value(Array{Value("&b;"), Value("&file;")}));
}

TEST(PropertyList, AnythingButAWholePropertyListReadsAsNone) {
    const std::string good = Document("<array>\n\t<dict>\n\t\t<key>SSID</key>\n\t\t<string>x</string>\n\t</dict>\n</array>\n");
    ASSERT_TRUE(ParsePropertyList(good));
    std::string deep;
    for (int i = 0; i < 100; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 100; ++i) {
        deep += "</array>";
    }
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"blank", "  \n"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut before the end tag", good.substr(0, good.size() - 9)},
        {"not XML", "SSID=x\n"},
        {"mismatched tags", Document("<array><dict></array></dict>")},
        {"empty plist", Document("")},
        {"two values", Document("<string>a</string><string>b</string>")},
        {"two roots", "<plist><string>a</string></plist><plist/>"},
        {"text beside values", Document("<array>x<string>a</string></array>")},
        {"unknown element", Document("<array><strong>a</strong></array>")},
        {"key outside a dict", Document("<key>a</key>")},
        {"key without value", Document("<dict><key>a</key></dict>")},
        {"value without key", Document("<dict><string>a</string></dict>")},
        {"element inside a string", Document("<string>a<b/></string>")},
        {"integer overflow", Document("<integer>9223372036854775808</integer>")},
        {"integer garbage", Document("<integer>12abc</integer>")},
        {"real garbage", Document("<real>one</real>")},
        {"bad date", Document("<date>yesterday</date>")},
        {"bad base64", Document("<data>AA*A</data>")},
        {"text in true", Document("<true>no</true>")},
        {"invalid UTF-8", Document("<string>\xC3\x28</string>")},
        {"surrogate reference", Document("<string>&#xD800;</string>")},
        {"too deep", Document(deep)},
        {"huge", Document("<string>" + std::string(kMaxFileBytes, 'x') + "</string>")},
    };
    for (const auto& [name, document] : cases) {
        EXPECT_FALSE(ParsePropertyList(document)) << name;
    }
}

// A reference to a character XML has no place for makes the whole file
// unreadable; before, "&#0;" silently cut a key short at that point.
TEST(PropertyList, ReferencesToCharactersXmlForbidsReadAsNone) {
    for (const char* reference : {"&#0;", "&#x0;", "&#1;", "&#xD800;", "&#x110000;", "&#xDFFF;", "&#xFFFE;",
                                  "&#99999999999999999999;", "&#x;", "&#;", "&#12", "&#x1G;"}) {
        EXPECT_FALSE(ParsePropertyList(Document(std::string("<string>p") + reference + "q</string>"))) << reference;
        EXPECT_FALSE(ParsePropertyList(Document(std::string("<dict><key>k") + reference + "</key><string/></dict>")))
            << reference;
    }
    const std::pair<const char*, const char*> allowed[] = {
        {"&#9;&#xA;&#13;", "\t\n\r"},
        {"&#x20;&#xd7ff;&#xE000;", " \xED\x9F\xBF\xEE\x80\x80"},
        {"&#xFFFD;&#x10000;&#1114111;", "\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&amp;#0;", "&#0;"},
        {"<![CDATA[&#0;]]>", "&#0;"},
        {"a & b &unknown;", "a & b &unknown;"},
    };
    for (const auto& [written, read] : allowed) {
        const auto value = ParsePropertyList(Document(std::string("<string>") + written + "</string>"));
        ASSERT_TRUE(value) << written;
        EXPECT_EQ(*value->asString(), read) << written;
    }
    // A reference to a blank character is blank between elements, as before.
    EXPECT_TRUE(ParsePropertyList(Document("<array>&#32;&#10;<string/></array>")));
}

TEST(PropertyList, StringsKeepEveryCharacterAndTheDocumentStaysXml) {
    // Characters XML cannot hold go out as the byte mapping's private-use
    // characters, a carriage return as a reference, broken UTF-8 as U+FFFD.
    std::string raw;
    for (int c = 1; c < 0x20; ++c) {
        raw.push_back(static_cast<char>(c));
    }
    raw += "\x7F\xFF";
    const std::string written = FormatPropertyList(Value(raw));
    EXPECT_NE(written.find("&#13;"), std::string::npos);
    EXPECT_EQ(written.find('\r'), std::string::npos);
    const auto back = ParsePropertyList(written);
    ASSERT_TRUE(back);
    std::vector<std::uint8_t> expected;
    for (int c = 1; c < 0x20; ++c) {
        expected.push_back(static_cast<std::uint8_t>(c));
    }
    expected.push_back(0x7F);
    EXPECT_EQ(BytesFromText(back->asString()->substr(0, back->asString()->size() - 3)), expected);
    EXPECT_EQ(back->asString()->substr(back->asString()->size() - 3), "\xEF\xBF\xBD");
}

TEST(ByteText, EveryByteComesBackUnchangedThroughAFile) {
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    const std::string text = TextFromBytes(bytes);
    const auto back = ParsePropertyList(FormatPropertyList(Value(Array{Value(Record({{"WEPKey1", text.c_str()}}))})));
    ASSERT_TRUE(back);
    // c_str() stops at the first byte: the text itself must hold no zero byte.
    EXPECT_EQ(BytesFromText(*back->asArray()->front().asDict()->findString("WEPKey1")), bytes);
}

TEST(ByteText, MapsBytesToTheAgreedCharacters) {
    const struct {
        std::uint8_t byte;
        std::string_view text;
    } cases[] = {
        {0x00, "\xEE\x80\x80"}, {0x08, "\xEE\x80\x88"}, {0x09, "\t"},     {0x0A, "\n"},
        {0x0B, "\xEE\x80\x8B"}, {0x0D, "\r"},           {0x1F, "\xEE\x80\x9F"}, {0x20, " "},
        {0x7E, "~"},            {0x7F, "\xEE\x81\xBF"}, {0x80, "\xC2\x80"},     {0xE9, "\xC3\xA9"},
        {0xFF, "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        const std::uint8_t byte[] = {c.byte};
        EXPECT_EQ(TextFromBytes(byte), c.text) << int{c.byte};
        EXPECT_EQ(BytesFromText(c.text), std::vector<std::uint8_t>{c.byte}) << int{c.byte};
    }
    // Text typed into a file by hand keeps its bytes: a character beyond the
    // mapping as its UTF-8, broken UTF-8 as it is.
    EXPECT_EQ(ByteStringFromText("\xE6\x97\xA5"), "\xE6\x97\xA5");
    EXPECT_EQ(ByteStringFromText("\xEE\x80\xA0"), "\xEE\x80\xA0");
    EXPECT_EQ(ByteStringFromText("a\xC3"), "a\xC3");
}

TEST(Dict, SetReplacesTheFirstEntryAndKeepsTheOrder) {
    auto value = ParsePropertyList(Document("<dict><key>b</key><string>1</string><key>a</key><integer>2</integer>"
                                            "<key>b</key><string>3</string></dict>"));
    ASSERT_TRUE(value);
    Dict* dict = value->asDict();
    EXPECT_EQ(*dict->findString("b"), "1");
    EXPECT_EQ(dict->findString("a"), nullptr);
    dict->set("b", Value("4"));
    dict->set("c", Value("5"));
    ASSERT_EQ(dict->entries.size(), 4U);
    EXPECT_EQ(dict->entries[0].key, "b");
    EXPECT_EQ(*dict->entries[0].value.asString(), "4");
    EXPECT_EQ(*dict->entries[2].value.asString(), "3");
    EXPECT_EQ(dict->entries[3].key, "c");
}

}  // namespace
