/*
 * Tests how the voxel scale is parsed from text and read from the environment. Parsing is checked
 * field by field against the defaults; the environment test needs its variables set before the
 * process starts and proves that the first reading is kept.
 */
#include "app/lookdev/renderer/lookdevVisibility.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velloran::app {
namespace {

// Fields are judged by position and one at a time: ",0.25" sets just the second, "0,x,1.5" just
// the third, and a fourth field is ignored.
TEST(LookdevVoxelScale, FieldsThatAreNotPositiveNumbersKeepTheirDefaults) {
    const VoxelScale defaults;
    const struct {
        const char* text;
        VoxelScale scale;
    } cases[] = {
        {"0.5,0.3,3", {0.5f, 0.3f, 3.0f}},
        {"-1", defaults},
        {"", defaults},
        {"2", {2.0f, defaults.skySpread, defaults.offset}},
        {",0.25", {defaults.spread, 0.25f, defaults.offset}},
        {"0,x,1.5", {defaults.spread, defaults.skySpread, 1.5f}},
        {"1,1,1,9", {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const VoxelScale scale = parseVoxelScale(c.text);
        EXPECT_FLOAT_EQ(scale.spread, c.scale.spread);
        EXPECT_FLOAT_EQ(scale.skySpread, c.scale.skySpread);
        EXPECT_FLOAT_EQ(scale.offset, c.scale.offset);
    }
}

// Run by ctest once per value, with the three numbers expected in EXPECTED_VOXEL_SCALE.
TEST(LookdevVoxelScaleFromEnvironment, ReadsTheVariableOnce) {
    const QList<QByteArray> expected = qgetenv("EXPECTED_VOXEL_SCALE").split(',');
    // Stops the test here if there are not three fields, since the indexing below would go out of
    // range.
    ASSERT_EQ(expected.size(), 3);
    const VoxelScale first = voxelScaleFromEnvironment();
    EXPECT_FLOAT_EQ(first.spread, expected[0].toFloat());
    EXPECT_FLOAT_EQ(first.skySpread, expected[1].toFloat());
    EXPECT_FLOAT_EQ(first.offset, expected[2].toFloat());
    // Changes the variable after the first reading; an equal second result shows that the value
    // was kept.
    setenv("VELLORAN_APP_VOXEL_SCALE", "9,9,9", 1);
    EXPECT_EQ(voxelScaleFromEnvironment(), first);
}

} // namespace
} // namespace velloran::app
