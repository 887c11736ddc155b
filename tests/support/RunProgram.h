#pragma once
// Runs a program to its end and keeps what it wrote, for tests of command
// lines. Gives up (and kills the program) at the time limit.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// `folder`, when given, is the program's working folder.
ProgramResult runProgram(const std::vector<std::string>& args,
                         std::chrono::milliseconds limit = std::chrono::seconds(30),
                         const std::filesystem::path& folder = {});

}  // namespace testsupport
