/*
 * Checks that the refinement's sample count follows the lighting's, held between 1 and 256.
 */
#include "app/window/refineSampleTarget.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Zero and negative counts still give one sample.
TEST(RefineSampleTarget, TheLightingsSamplesWithinOneTo256) {
    const struct {
        int32_t samples;
        int32_t target;
    } cases[] = {{-4, 1}, {0, 1}, {1, 1}, {64, 64}, {256, 256}, {1000, 256}};
    for (const auto& c : cases)
        EXPECT_EQ(refineSampleTarget(c.samples), c.target) << c.samples;
}

} // namespace
} // namespace velloran::app
