#pragma once
// Values that are bytes rather than text (network names, BSSIDs, keys) are
// stored one character per byte, so that every byte 0x00-0xFF comes back
// unchanged and the file stays XML any property-list reader accepts:
//  - 0x20-0x7E, tab, newline and carriage return as themselves (the writer
//    puts a carriage return as a character reference),
//  - 0x80-0xFF as the Latin-1 characters U+0080-U+00FF,
//  - the bytes XML 1.0 cannot hold (0x00-0x08, 0x0B, 0x0C, 0x0E-0x1F, 0x7F) as
//    the private-use characters U+E000 + byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prefs {

// UTF-8 text holding `bytes` by the mapping above.
std::string TextFromBytes(std::span<const std::uint8_t> bytes);
std::string TextFromBytes(std::string_view bytes);

// The bytes of stored text. A character outside the mapping (text typed into a
// file by hand) gives its own UTF-8 bytes; invalid UTF-8 gives its bytes as
// they are. Nothing is dropped.
std::vector<std::uint8_t> BytesFromText(std::string_view text);
std::string ByteStringFromText(std::string_view text);

}  // namespace prefs
