// Every shipped program answers --help and --version on standard output with
// exit 0, and refuses what it does not understand with exit 2 and one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QwVersion.h"
#include "RunProgram.h"

namespace {

using testsupport::runProgram;

// `name` is what the program has to print about itself in its usage and version lines, while
// `path` is what gets run, so the file on disk may be called something else.
struct Program {
    const char* name;
    const char* path;
};

const std::vector<Program> kPrograms{{"tevaro7100", QW_PANE_PATH},
                                     {"tevaro7100-snapshots", QW_SNAPSHOTS_PATH},
                                     {"qw7100-emulatord", QW_EMULATORD_PATH},
                                     {"qw7100-emuctl", QW_EMUCTL_PATH}};

// Counts newline characters, so an unterminated line gives 0. An expected count of 1 therefore
// also demands that the message ends its line.
std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    for (const auto& program : kPrograms) {
        for (const char* help : {"--help", "-h"}) {
            const auto result = runProgram({program.path, help});
            EXPECT_EQ(result.exitCode, 0) << program.name << " " << help;
            // The first letter is left out so that both "Usage: " and "usage: " match.
            EXPECT_NE(result.out.find(std::string("sage: ") + program.name), std::string::npos)
                << program.name << " " << help << ":\n" << result.out;
            EXPECT_EQ(result.err, "") << program.name << " " << help;
        }
        const auto version = runProgram({program.path, "--version"});
        EXPECT_EQ(version.exitCode, 0) << program.name;
        // The same text as the About page shows.
        EXPECT_EQ(version.out, std::string(program.name) + " " + QW_VERSION + "\n");
        // The comparison above passes for whatever QW_VERSION holds; this one pins the value, so a
        // new version has to be entered here too.
        EXPECT_EQ(std::string(QW_VERSION), "1.0.0.0");
    }
}

TEST(CommandLine, UnknownOptionsAreRefusedWithOneLine) {
    for (const auto& program : kPrograms) {
        const auto result = runProgram({program.path, "--bogus"});
        EXPECT_EQ(result.exitCode, 2) << program.name;
        EXPECT_EQ(result.out, "") << program.name;
        EXPECT_EQ(lines(result.err), 1U) << program.name << ":\n" << result.err;
        EXPECT_NE(result.err.find("unknown option --bogus"), std::string::npos) << program.name << ": " << result.err;
    }
}

TEST(CommandLine, WrongArgumentsAreRefusedWithOneLine) {
    // Each row is a whole command line with the program first: operands missing or in excess,
    // options without their value, and a seed that is not a number.
    const std::vector<std::vector<std::string>> cases{
        {QW_PANE_PATH, "extra"},
        // Taken apart only after the application has taken its own option.
        {QW_PANE_PATH, "-platform", "offscreen", "extra"},
        {QW_SNAPSHOTS_PATH},
        {QW_SNAPSHOTS_PATH, "one", "two"},
        {QW_EMULATORD_PATH},
        {QW_EMULATORD_PATH, "demo", "crowded"},
        {QW_EMULATORD_PATH, "--seed"},
        {QW_EMULATORD_PATH, "--seed", "seven", "demo"},
        {QW_EMUCTL_PATH},
        {QW_EMUCTL_PATH, "--registry"},
        {QW_EMUCTL_PATH, "--pid", "status"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& arg : args) {
            shown += arg + " ";
        }
        const auto result = runProgram(args);
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        // The application may add its own note about the session first.
        ASSERT_GE(lines(result.err), 1U) << shown;
        // Cuts out the last line. The search starts before the closing newline, or it would find
        // that one and leave nothing: in "a\nb\n" it starts at index 2, finds index 1 and yields
        // "b\n". With a single line rfind returns npos, and npos + 1 is 0, so the whole text is
        // taken.
        const auto last = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
        EXPECT_NE(last.find("--help)"), std::string::npos) << shown << ":\n" << result.err;
    }
}

}  // namespace
