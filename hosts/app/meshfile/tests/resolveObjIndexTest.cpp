/*
 * Checks both ends of the index range: with 3 elements, -1 gives 3 - 1 = 2 and -3 gives 0, while
 * -4 gives -1 and throws.
 */
#include "meshFileErrorOf.h"

#include "app/meshfile/resolveObjIndex.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(resolveObjIndexTest, PositiveFromTheStartNegativeFromTheEnd) {
    EXPECT_EQ(resolveObjIndex(1, 3, "vertex", "m", 1), 0);
    EXPECT_EQ(resolveObjIndex(-1, 3, "vertex", "m", 1), 2);
    EXPECT_EQ(resolveObjIndex(-3, 3, "vertex", "m", 1), 0);
    EXPECT_EQ(errorOf([] { resolveObjIndex(-4, 3, "normal", "m", 9); }),
              "m:9: normal index -4 out of range");
}

} // namespace
} // namespace velloran::app
