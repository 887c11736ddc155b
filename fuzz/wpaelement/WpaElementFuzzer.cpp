// Feeds arbitrary element areas to the WPA element reading. The first four bytes
// choose the entry's Length and mode; the rest is the IELength bytes, copied to
// an exactly sized buffer so that any read past them is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pages/survey/WpaElement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    std::uint16_t lengthBits = 0;
    std::memcpy(&lengthBits, data, sizeof(lengthBits));
    const ULONG entryLength = lengthBits;
    const ULONG mode = data[2] % 4;
    std::vector<std::byte> ies(size - 4);
    if (!ies.empty()) {
        std::memcpy(ies.data(), data + 4, ies.size());
    }
    const WpaReading reading = ReadWpaElement(ies, entryLength, mode);
    const unsigned kind = WpaKind(reading);
    if (kind > 3 || (kind != 0 && !reading.authentication)) {
        __builtin_trap();
    }
    return 0;
}
