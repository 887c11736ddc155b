#pragma once
// Channel numbers and their centre frequencies in kHz, as DSConfig carries them.
#include <optional>

#include "adapter/NdisTypes.h"

namespace emu {

std::optional<ULONG> frequencyOfChannel(unsigned channel);
std::optional<unsigned> channelOfFrequency(ULONG frequencyKHz);

}  // namespace emu
