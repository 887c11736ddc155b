#include <cstring>

#include "security/MathFunc.h"

UCHAR BtoH(char ch) {
    if (ch >= '0' && ch <= '9') {
        return static_cast<UCHAR>(ch - '0');
    }
    if (ch >= 'A' && ch <= 'F') {
        return static_cast<UCHAR>(ch - 'A' + 10);
    }
    if (ch >= 'a' && ch <= 'f') {
        return static_cast<UCHAR>(ch - 'a' + 10);
    }
    return 255;
}

namespace {

char charAt(std::span<const char> src, std::size_t position) {
    return position < src.size() ? src[position] : '\0';
}

}  // namespace

void AtoH(std::span<const char> src, std::span<UCHAR> dest) {
    for (std::size_t i = 0; i < dest.size(); ++i) {
        // The sum wraps by design: that is how a bad digit has always converted.
        const unsigned high = BtoH(charAt(src, 2 * i));
        const unsigned low = BtoH(charAt(src, 2 * i + 1));
        dest[i] = static_cast<UCHAR>((high << 4) + low);
    }
}

void AtoH(const char* src, UCHAR* dest, int destlen) {
    if (destlen <= 0 || dest == nullptr) {
        return;
    }
    const auto outputs = static_cast<std::size_t>(destlen);
    // Only as far as the terminator is ours to read; the rest counts as NUL.
    const std::size_t available = src == nullptr ? 0 : strnlen(src, 2 * outputs);
    AtoH(std::span<const char>(src, available), std::span<UCHAR>(dest, outputs));
}
