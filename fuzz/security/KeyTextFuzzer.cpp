// Typed key text is the one untrusted input of the security code: hex
// conversion, the passphrase block function (with few iterations, to keep the
// fuzzer fast), the pre-shared key checks and the WEP key conversion, which must
// never write past its 14-byte key material.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "security/KeyRules.h"
#include "security/MathFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto input = std::span(data, size);
    const int selector = input[0];
    const auto rest = input.subspan(1);
    const std::span<const char> text(reinterpret_cast<const char*>(rest.data()), rest.size());

    std::array<UCHAR, 40> hex{};
    AtoH(text, std::span(hex).first(std::min(hex.size(), text.size() / 2 + 3)));

    const std::size_t split = rest.empty() ? 0 : rest[0] % (rest.size() + 1);
    std::array<UCHAR, 20> block{};
    F(text.first(split), rest.subspan(split), 1 + selector % 3, static_cast<std::uint32_t>(selector), block);

    (void)keyrules::PreSharedKeyFault(text);

    std::array<UCHAR, 32> area;
    area.fill(0xEE);
    const int type = selector % 3 - 1;  // no selection, hexadecimal, ASCII
    const UCHAR length = keyrules::ConvertWepKeyText(text, type, std::span(area).first<keyrules::kKeyMaterialSize>());
    if (length > keyrules::kMaxWepKeyBytes) {
        std::abort();
    }
    for (std::size_t i = keyrules::kKeyMaterialSize; i < area.size(); ++i) {
        if (area[i] != 0xEE) {
            std::abort();
        }
    }
    return 0;
}
