/*
 * Words the note on how many of the networks heard are shown.
 */
#include "surveydata/ListExtent.h"

#include <cstddef>

std::string GroupedCount(std::uint64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right so that earlier positions stay valid: 1234567 gets commas at 4, then 1.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return digits;
}

std::string ListExtentText(std::uint32_t shown, std::uint32_t leftOut) {
    if (leftOut == 0) {
        return {};
    }
    // Widened before adding, so the sum cannot wrap.
    const std::uint64_t heard = std::uint64_t{shown} + leftOut;
    return "Showing " + GroupedCount(shown) + " of " + GroupedCount(heard) + " networks (strongest first)";
}
