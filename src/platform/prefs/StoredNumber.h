#pragma once
// Numbers in the preference files are stored as decimal text ("%d") and read
// back by their leading integer, as the platform's string reading does.
#include <string_view>

// Optional blanks, an optional sign, decimal digits; 0 without digits. A number
// beyond the range of int gives the nearest end of it.
int LeadingInteger(std::string_view text);
