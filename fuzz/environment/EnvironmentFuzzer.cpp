// Environment files as a person may write them, or anything else: each is
// loaded or refused with a message that names the file. Any exception
// escaping is a finding, and so is a network that breaks the loader's own
// rules. The reading that throws nothing for a text that is not JSON is used:
// most inputs are refused, and a thrown exception cost more than the reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "emulator/Environment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > emu::kMaxEnvironmentBytes) {
        return 0;
    }
    const auto result = emu::tryParseEnvironment(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (const auto* refusal = std::get_if<std::string>(&result)) {
        if (refusal->rfind("fuzz: ", 0) != 0) {
            __builtin_trap();
        }
        return 0;
    }
    for (const auto& network : std::get<emu::Environment>(result).networks) {
        if (network.ssid.size() > 32 || network.rates.empty() || network.rates.size() > 16 ||
            network.frequencyKHz == 0) {
            __builtin_trap();
        }
        for (const auto& key : network.wepKeys) {
            if (key.index > 3 || (key.material.size() != 5 && key.material.size() != 13)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
