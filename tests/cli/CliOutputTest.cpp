// The command line's output forms: a JSON document any parser reads, whatever
// bytes a network's name holds, and columns lined up by characters shown.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliArguments.h"
#include "cli/JsonWriter.h"
#include "cli/TextTable.h"

namespace {

TEST(CliOutput, JsonOfAwkwardTextsReadsBack) {
    // The explicit length 8 keeps the zero byte inside the text (3 + 1 + 4); built from the bare
    // literal, the string would stop after "nul".
    const std::vector<std::string> texts = {"", "plain", "quote \" and \\ backslash", std::string("nul\0byte", 8),
                                            "tab\tnew\nline\rreturn", "\x01\x1f\x7f", "caf\xC3\xA9 \xE2\x9C\x93"};
    JsonWriter json;
    // The array stays open across the loop, and each string goes in as one element, so the writer
    // has to place the commas between calls.
    json.beginObject().key("texts").beginArray();
    for (const auto& text : texts) {
        json.string(text);
    }
    json.endArray().key("empty").beginObject().endObject().key("none").beginArray().endArray();
    json.key("n").number(-42).key("yes").boolean(true).key("nothing").null().endObject();
    // A malformed document makes parse throw, which fails the test before any value is compared.
    const auto read = nlohmann::json::parse(json.text());
    ASSERT_EQ(read["texts"].size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read["texts"][i].get<std::string>(), texts[i]) << i;
    }
    EXPECT_TRUE(read["empty"].is_object() && read["empty"].empty());
    EXPECT_TRUE(read["none"].is_array() && read["none"].empty());
    EXPECT_EQ(read["n"].get<int>(), -42);
    EXPECT_TRUE(read["yes"].get<bool>());
    EXPECT_TRUE(read["nothing"].is_null());
}

TEST(CliOutput, ColumnsLineUpByCharactersShown) {
    TextTable table({"SSID", "Signal"});
    table.addRow({"caf\xC3\xA9", "90"});
    table.addRow({"LongerName", "7"});
    // The widest first cell has 10 characters and two spaces follow it, so the second column
    // starts at 12. The accented name is 5 bytes but 4 characters, hence 8 spaces after it. The
    // last column gets no padding.
    EXPECT_EQ(table.text(false), "SSID        Signal\n"
                                 "caf\xC3\xA9        90\n"
                                 "LongerName  7\n");
    EXPECT_EQ(table.text(true).substr(0, 4), "\x1b[1m");
}

TEST(CliOutput, OptionsAreKnownGivenOnceAndTakeTheirValues) {
    const std::vector<CliOption> known = {{"json", false}, {"key-file", true}};
    const auto parse = [&](std::vector<std::string> words) { return ParseInvocation(words, known); };
    // The bare "--" ends the options, so the word after it is an operand despite its dashes.
    const auto ok = parse({"Lab", "--key-file=/k", "--json", "--", "--not-an-option"});
    ASSERT_TRUE(std::holds_alternative<Invocation>(ok));
    const auto& invocation = std::get<Invocation>(ok);
    EXPECT_EQ(invocation.operands, (std::vector<std::string>{"Lab", "--not-an-option"}));
    EXPECT_EQ(invocation.value("key-file"), std::optional<std::string>("/k"));
    EXPECT_TRUE(invocation.has("json"));
    // std::get throws when the parse succeeded, so each of these lines also proves that the words
    // were refused.
    EXPECT_EQ(std::get<std::string>(parse({"--json=yes"})), "--json takes no value");
    EXPECT_EQ(std::get<std::string>(parse({"--key-file"})), "--key-file needs a value");
    EXPECT_EQ(std::get<std::string>(parse({"-k"})), "unknown option -k");
    EXPECT_EQ(std::get<std::string>(parse({"--json", "--json"})), "--json is given more than once");
}

}  // namespace
