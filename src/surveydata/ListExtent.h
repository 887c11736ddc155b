#pragma once
// What the survey says under its list when the networks in range did not all
// fit in the scan list's bytes: "Showing 373 of 2,000 networks (strongest first)".
#include <cstdint>
#include <string>

// Empty when nothing was left out: a whole list needs no words.
std::string ListExtentText(std::uint32_t shown, std::uint32_t leftOut);

// A count with its thousands grouped by commas: 2000 is "2,000".
std::string GroupedCount(std::uint64_t count);
