// One control line as any process of the user may send it (at most the
// daemon's 4096 bytes): a command, or an error reply that is one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "emulator/ControlCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    const auto parsed = emu::parseControlLine(std::string(reinterpret_cast<const char*>(data), size));
    if (const auto* reply = std::get_if<std::string>(&parsed)) {
        if (!reply->starts_with("error: ") || !reply->ends_with("\n")) {
            __builtin_trap();
        }
    }
    return 0;
}
