/*
 * Pins the number of frames an export range yields and the independence of copied options. A table
 * of start, end and step values goes through frameCount(), from plain ranges to NaN, infinity and
 * counts too large to hold; then a copied ExportOptions is changed and the original read back.
 */
#include "app/document/ExportOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran::app {
namespace {

TEST(ExportOptions, FrameCountsOfEveryRange) {
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    // Up to 2^53 a double holds every whole number; longer ranges are expected to count exactly
    // this many.
    constexpr uint64_t mostFrames = uint64_t{1} << 53;
    // The start frame counts too: 1 to 2 by 0.5 is 1, 1.5 and 2, so 3. An end half a millionth of
    // a step short still reaches its last frame, one a hundredth short does not.
    const struct {
        const char* name;
        double start, end, step;
        uint64_t count;
    } cases[] = {
        {"default", 1.0, 1.0, 1.0, 1},
        {"half frames", 1.0, 2.0, 0.5, 3},
        {"end before start", 2.0, 1.0, 1.0, 1},
        {"step 0", 1.0, 9.0, 0.0, 1},
        {"negative step", 1.0, 9.0, -1.0, 1},
        {"step NaN", 1.0, 9.0, nan, 1},
        {"start NaN", nan, 9.0, 1.0, 1},
        {"end NaN", 1.0, nan, 1.0, 1},
        {"short of a step", 1.0, 1.99, 1.0, 1},
        {"within the tolerance", 1.0, 1.9999995, 1.0, 2},
        {"beyond doubles", 0.0, 1e300, 1.0, mostFrames},
        {"endless", 0.0, infinity, 1.0, mostFrames},
        {"2^53 - 1 steps", 0.0, 9007199254740991.0, 1.0, mostFrames},
        {"tiny step", 0.0, 1.0, 1e-300, mostFrames},
    };
    for (const auto& c : cases) {
        ExportOptions options;
        options.frameStart = c.start;
        options.frameEnd = c.end;
        options.frameStep = c.step;
        EXPECT_EQ(options.frameCount(), c.count) << c.name;
    }
}

TEST(ExportOptions, ACopyOwnsItsPreset) {
    ExportOptions options;
    options.mapPreset.files.push_back({"base", {"color.r", "color.g", "color.b"}});
    ExportOptions copy = options;
    copy.mapPreset.files[0].channels.push_back("alpha");
    copy.mapPreset.files.push_back({"normal", {"normal"}});
    copy.maps.nameTemplate = "{map}";
    ASSERT_EQ(options.mapPreset.files.size(), 1u);
    EXPECT_EQ(options.mapPreset.files[0].channels.size(), 3u);
    EXPECT_EQ(options.maps.nameTemplate, "{name}_{map}");
    EXPECT_FALSE(options.shafts.has_value());
}

} // namespace
} // namespace velloran::app
