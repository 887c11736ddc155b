// The words under a survey list that left networks out.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "surveydata/ListExtent.h"

namespace {

TEST(ListExtent, SaysHowManyOfHowManyWhileAnythingIsLeftOut) {
    EXPECT_EQ(ListExtentText(373, 1627), "Showing 373 of 2,000 networks (strongest first)");
    EXPECT_EQ(ListExtentText(1, 1), "Showing 1 of 2 networks (strongest first)");
    EXPECT_EQ(ListExtentText(373, 0), "");
    EXPECT_EQ(ListExtentText(0, 0), "");
    // Counts at the top of their type still add up.
    EXPECT_EQ(ListExtentText(4294967295u, 1), "Showing 4,294,967,295 of 4,294,967,296 networks (strongest first)");
}

TEST(ListExtent, GroupsThousandsByCommas) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {2000, "2,000"}, {12345, "12,345"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(GroupedCount(count), text) << count;
    }
}

}  // namespace
