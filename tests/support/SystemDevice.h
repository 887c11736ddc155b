#pragma once
// System devices a test may read, only when they are what they should be: the
// machine is not the test's, and another program may have replaced one.
#include <filesystem>
#include <optional>

namespace testsupport {

// /dev/zero when it is the kernel's character device of endless zeros (1, 5);
// none when anything else stands at that path.
std::optional<std::filesystem::path> ZeroDevice();

}  // namespace testsupport
