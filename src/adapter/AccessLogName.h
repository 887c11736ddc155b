#pragma once

#include <string_view>

// The name the card access writes its lines under, from each of its files.
inline constexpr std::string_view kAccessLogName = "QW7100Access";
