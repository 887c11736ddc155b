#pragma once
// Channel numbers and their centre frequencies in kHz, as DSConfig carries them.
#include <optional>

#include "records/NdisTypes.h"

namespace emu {

std::optional<ULONG> frequencyOfChannel(unsigned channel);
std::optional<unsigned> channelOfFrequency(ULONG frequencyKHz);

// 802.11a's band, counted from 4.9 GHz.
inline bool isFiveGHz(ULONG frequencyKHz) { return frequencyKHz >= 4900000; }

}  // namespace emu
