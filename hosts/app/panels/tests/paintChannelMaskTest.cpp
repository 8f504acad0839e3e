/*
 * Checks how ticked channel boxes become a bit mask: box i adds 1 << i, so the first and third
 * give 1 + 4 = 5. An empty list gives 15, just as four unticked boxes do.
 */
#include "app/panels/paintChannelMask.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(paintChannelMask, SumsTheTickedBitsAndPaintsAllForNone) {
    struct Case {
        std::vector<bool> ticked;
        int32_t mask;
    };
    for (const Case& c :
         {Case{{false, false, false, false}, 15}, Case{{true, true, true, true}, 15},
          Case{{false, false, false, true}, 8}, Case{{true, false, true, false}, 5},
          Case{{false, true, false, false}, 2}, Case{{}, 15}}) {
        EXPECT_EQ(paintChannelMask(c.ticked), c.mask) << testing::PrintToString(c.ticked);
    }
}

} // namespace
} // namespace velloran::app
