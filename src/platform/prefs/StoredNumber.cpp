/*
 * Reads an int from the front of a text, skipping blanks and taking one sign, then stops at the
 * first character that is not a digit, so "12abc" gives 12.
 */
#include "platform/prefs/StoredNumber.h"

#include <cctype>
#include <climits>

int LeadingInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        value = value * 10 + (text[at] - '0');
        // The limit is one past INT_MAX so that INT_MIN can be reached: "-2147483648" negates
        // 2147483648 exactly, while the same digits without the sign are clamped on return.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturated; further digits change nothing
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
