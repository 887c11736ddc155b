#pragma once
// The driver's integer widths. Multi-byte values travel in host byte order: the
// driver is our own peer on the same host.
#include <cstdint>

using ULONG = std::uint32_t;
using LONG = std::int32_t;
using USHORT = std::uint16_t;
using UCHAR = std::uint8_t;
using BOOL = std::int8_t;

inline constexpr BOOL YES = 1;
inline constexpr BOOL NO = 0;
