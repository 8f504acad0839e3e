/*
 * Checks the decision whether the preview path is slower than the CPU path.
 */
#include "app/window/previewPathTimes.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The three numbers are the preview's frame, the CPU's evaluation and the CPU's frame, with 0 for
// not timed. 130 against 20 + 5 is slower; 25 against 20 + 5 is a tie and is not.
TEST(PreviewPathTimes, TheTimedPathsDecideAndTheDeviceKindOnlyBeforeThem) {
    const struct {
        const char* what;
        PreviewPathTimes times;
        bool slower;
    } cases[] = {
        {"nothing known on a GPU", {false, 0.0, 0.0, 0.0}, false},
        {"nothing timed on a CPU rasteriser", {true, 0.0, 0.0, 0.0}, true},
        {"only the preview timed", {true, 130.0, 0.0, 20.0}, true},
        {"the preview's frame above the CPU's evaluation and frame",
         {false, 130.0, 20.0, 5.0},
         true},
        {"a CPU rasteriser where the preview is timed faster", {true, 12.0, 20.0, 5.0}, false},
        {"equal times", {false, 25.0, 20.0, 5.0}, false},
        {"the frame decides", {false, 24.0, 20.0, 5.0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewSlowerThanCpu(c.times), c.slower) << c.what;
}

} // namespace
} // namespace velloran::app
