#pragma once
// The name the survey page's lines carry.
#include <string_view>

inline constexpr std::string_view kSurveyLogName = "SiteSurveyPageController";
