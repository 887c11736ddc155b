// Environment files as a person may write them, or anything else: each is
// loaded or refused with an EnvironmentError. Any other exception escaping is
// a finding, and so is a network that breaks the loader's own rules.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emulator/Environment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > emu::kMaxEnvironmentBytes) {
        return 0;
    }
    try {
        const auto environment = emu::parseEnvironment(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
        for (const auto& network : environment.networks) {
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
    } catch (const emu::EnvironmentError&) {
    }
    return 0;
}
