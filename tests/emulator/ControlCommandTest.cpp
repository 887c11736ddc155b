// What the control command sends for what the caller typed: the daemon runs in
// a folder of its own, so a relative file is named by its absolute path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempRegistry.h"
#include "emulator/ControlCommand.h"

namespace {

namespace fs = std::filesystem;

TEST(ControlCommand, ALoadOfARelativeFileNamesItFromTheCallersFolder) {
    const emutest::TempRegistry scratch;
    const fs::path caller = scratch.folder();
    fs::create_directories(caller / "envs");
    std::ofstream(caller / "mine.json") << "{}";
    struct Case {
        const char* typed;
        std::string sent;
    };
    const Case cases[] = {
        {"load mine.json", "load " + (caller / "mine.json").string()},
        {"load ./mine.json", "load " + (caller / "mine.json").string()},
        {"load envs/other.json", "load " + (caller / "envs/other.json").string()},  // a path, even if missing
        {"load city", "load city"},                                                  // a shipped environment
        {"load /etc/env.json", "load /etc/env.json"},
        {"status", "status"},
        {"journal", "journal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emu::commandFromCaller(c.typed, caller), c.sent) << c.typed;
    }
}

}  // namespace
