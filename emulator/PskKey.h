#pragma once
// The pre-shared key a WPA network expects: PBKDF2-HMAC-SHA1 of the passphrase
// over the SSID, 4096 rounds, 32 bytes. Computed with OpenSSL, never with the
// utility's own code, so a slip in either shows up as a refused join.
#include <array>
#include <span>
#include <string_view>

#include "records/NdisTypes.h"

namespace emu {

using PskKey = std::array<UCHAR, 32>;

PskKey derivePskKey(std::string_view passphrase, std::span<const UCHAR> ssid);

}  // namespace emu
