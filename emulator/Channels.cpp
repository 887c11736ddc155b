/*
 * Converts channel numbers to centre frequencies and back; the way back searches with the forward
 * function, so the two cannot disagree.
 */
#include "emulator/Channels.h"

#include <algorithm>
#include <array>

namespace emu {
namespace {

constexpr std::array<unsigned, 24> k5GHzChannels{36,  40,  44,  48,  52,  56,  60,  64,  100, 104, 108, 112, 116,
                                                 120, 124, 128, 132, 136, 140, 149, 153, 157, 161, 165};

}  // namespace

std::optional<ULONG> frequencyOfChannel(unsigned channel) {
    if (channel >= 1 && channel <= 13) {
        // Channel 6 gives (2407 + 30) * 1000 = 2437000 kHz.
        return (2407 + 5 * channel) * 1000;
    }
    if (channel == 14) {
        // Channel 14 lies off the 5 MHz grid; the formula above would give 2477000.
        return 2484000;
    }
    if (std::find(k5GHzChannels.begin(), k5GHzChannels.end(), channel) != k5GHzChannels.end()) {
        return (5000 + 5 * channel) * 1000;
    }
    return std::nullopt;
}

std::optional<unsigned> channelOfFrequency(ULONG frequencyKHz) {
    // 165 is the highest channel in the table.
    for (unsigned channel = 1; channel <= 165; ++channel) {
        if (frequencyOfChannel(channel) == frequencyKHz) {
            return channel;
        }
    }
    return std::nullopt;
}

}  // namespace emu
