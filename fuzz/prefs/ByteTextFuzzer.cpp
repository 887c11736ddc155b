// Arbitrary bytes through the mapping between a stored text and its bytes,
// which must give every byte back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/prefs/ByteText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto back = prefs::BytesFromText(prefs::TextFromBytes(bytes));
    if (back.size() != size || !std::equal(back.begin(), back.end(), bytes.begin())) {
        __builtin_trap();
    }
    return 0;
}
