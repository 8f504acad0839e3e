/*
 * Checks how alembicGroomOptions turns ExportOptions and an engine number into
 * AlembicGroomOptions. Each test builds its options in memory and compares the returned fields, so
 * no groom or file is involved.
 */
#include "app/document/alembicGroomOptions.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// Gives the fields a test compares known values, so that a field passed on, dropped or crossed
// with another shows up.
ExportOptions engineOptions() {
    ExportOptions options;
    options.groomGroups = false;
    options.shafts = true;
    options.featherGuides = true;
    options.iridescenceAsAo = true;
    options.barbDensity = 0.5f;
    options.barbWidth = 2.0f;
    options.scale = 3.0f;
    options.pointsPerStrand = 8;
    options.barbPoints = 6;
    return options;
}

TEST(AlembicGroomOptions, UnityTakesScaleAndPointsUnrealLeavesThem) {
    struct Case {
        int32_t engine;
        float scale;
        uint64_t points;
        uint64_t barbPoints;
    };
    // Engine 0 drops the scale of 3 to 1 and both point counts to 0, while engine 1 keeps 3, 8 and
    // 6.
    for (const Case& c : {Case{0, 1.0f, 0, 0}, Case{1, 3.0f, 8, 6}}) {
        SCOPED_TRACE(c.engine);
        const AlembicGroomOptions groom = alembicGroomOptions(engineOptions(), c.engine);
        EXPECT_EQ(groom.engine, c.engine);
        EXPECT_EQ(groom.groupChannel, "");
        EXPECT_TRUE(groom.shaftsChosen);
        EXPECT_TRUE(groom.keepShafts);
        EXPECT_TRUE(groom.featherGuides);
        EXPECT_TRUE(groom.iridescenceAsAO);
        EXPECT_EQ(groom.barbDensity, 0.5f);
        EXPECT_EQ(groom.barbWidthScale, 2.0f);
        EXPECT_EQ(groom.scale, c.scale);
        EXPECT_EQ(groom.pointsPerStrand, c.points);
        EXPECT_EQ(groom.barbPoints, c.barbPoints);
        EXPECT_EQ(groom.maxGroupStrands, 64000u);
    }
}

TEST(AlembicGroomOptions, DefaultsGroupByGroupIdAndChooseNoShafts) {
    const AlembicGroomOptions groom = alembicGroomOptions(ExportOptions{}, 1);
    EXPECT_EQ(groom.groupChannel, "groupId");
    EXPECT_FALSE(groom.shaftsChosen);
    ExportOptions leftOut;
    // An explicit false still counts as a choice: shaftsChosen turns true while keepShafts stays
    // false, unlike the untouched options above.
    leftOut.shafts = false;
    EXPECT_TRUE(alembicGroomOptions(leftOut, 0).shaftsChosen);
    EXPECT_FALSE(alembicGroomOptions(leftOut, 0).keepShafts);
}

TEST(AlembicGroomOptions, NegativeCountsBecomeZero) {
    ExportOptions options;
    // A plain conversion of -3 to an unsigned 64-bit count would wrap to a huge number, so
    // negatives have to be clamped first.
    options.pointsPerStrand = -3;
    options.barbPoints = -1;
    const AlembicGroomOptions groom = alembicGroomOptions(options, 1);
    EXPECT_EQ(groom.pointsPerStrand, 0u);
    EXPECT_EQ(groom.barbPoints, 0u);
}

} // namespace
} // namespace velloran::app
