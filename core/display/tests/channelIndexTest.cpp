/*
 * Checks that the one-letter names r, g, b and a give 0 to 3, and upper case, longer, empty or
 * other names -1.
 */
#include "display/channelIndex.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(channelIndex, OneLowerCaseLetterPerChannel) {
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"r", 0},    {"g", 1}, {"b", 2},  {"a", 3},  {"G", -1},
                 {"rgb", -1}, {"", -1}, {"x", -1}, {"rr", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(channelIndex(c.name), c.index) << "'" << c.name << "'";
}

} // namespace
} // namespace velloran
