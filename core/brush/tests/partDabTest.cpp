/*
 * Runs partDab with each brush mode on parts lying on a flat plane, then checks the returned
 * number of changed parts against what is left in the set. Part points are stored as places on the
 * mesh, so the helpers project world positions onto the plane first and the moving test turns them
 * back with positionAt. partDab edits the set in place, so every case starts from its own copy.
 */
#include "brush/partDab.h"

#include "brush/BrushToolSettings.h"
#include "brushFixtures.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using brushtest::hardBrush;

// Projects each position with closestPoint and keeps its location, so a part holds surface places
// and not coordinates.
PartSet::Part partAlong(const ScalpMesh& plane, const std::string& name,
                        const std::vector<Vec3f>& at) {
    PartSet::Part part{name, {}};
    for (const Vec3f& p : at)
        part.points.push_back(plane.closestPoint(p, 1.0f).location);
    return part;
}

// "crown": 5 points along x from -0.4 to 0.4, 0.2 apart.
PartSet::Part crown(const ScalpMesh& plane) {
    return partAlong(plane, "crown",
                     {{-0.4f, 0, 0}, {-0.2f, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}, {0.4f, 0, 0}});
}

// Puts name and point count in one string, such as "crown:5", so a single comparison checks names,
// sizes and order of the parts.
std::vector<std::string> names(const PartSet& parts) {
    std::vector<std::string> out;
    for (const auto& part : parts.parts)
        out.push_back(part.name + ":" + std::to_string(part.points.size()));
    return out;
}

TEST(partDab, CutSplitsPartsIntoUniquelyNamedPieces) {
    const auto plane = brushtest::flatPlane();
    struct Case {
        const char* what;
        std::vector<PartSet::Part> parts;
        float strength;
        int64_t count;
        std::vector<std::string> after;
    };
    // The dab sits at the origin with reach 0.1 and takes only the point there. Crown loses its
    // third point, leaving -0.4 and -0.2 in "crown" and 0.2 and 0.4 in "crown1", or "crown2" if
    // that name is in use. In "short" one point remains on either side, too few for a part, so
    // both go and the count is still 1.
    const Case cases[] = {
        {"the middle of crown", {crown(*plane)}, 1.0f, 1, {"crown:2", "crown1:2"}},
        {"crown1 taken",
         {partAlong(*plane, "crown1", {{0, 0, 0.8f}, {0.1f, 0, 0.8f}}), crown(*plane)},
         1.0f,
         1,
         {"crown1:2", "crown:2", "crown2:2"}},
        {"point 2 of 3",
         {partAlong(*plane, "short", {{-0.2f, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}})},
         1.0f,
         1,
         {}},
        {"strength 0", {crown(*plane)}, 0.0f, 0, {"crown:5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartSet parts{c.parts};
        EXPECT_EQ(partDab(parts, *plane, hardBrush(BrushMode::cut, c.strength, 0.1f), {0, 0, 0}, {},
                          {}, nullptr, nullptr),
                  c.count);
        EXPECT_EQ(names(parts), c.after);
    }
}

TEST(partDab, EraseRemovesPartsWithAPointOfHalfWeight) {
    const auto plane = brushtest::flatPlane();
    for (const float strength : {0.4f, 1.0f}) {
        // The dab at x 0.4 reaches only crown's last point, which is enough to remove the whole
        // part. "far" lies 0.8 away in z.
        PartSet parts{{crown(*plane), partAlong(*plane, "far", {{0, 0, 0.8f}, {0.5f, 0, 0.8f}})}};
        EXPECT_EQ(partDab(parts, *plane, hardBrush(BrushMode::erase, strength, 0.1f), {0.4f, 0, 0},
                          {}, {}, nullptr, nullptr),
                  strength < 0.5f ? 0 : 1);
        EXPECT_EQ(parts.parts.back().name, "far");
    }
}

TEST(partDab, MovingModesKeepPointsOnTheScalp) {
    const auto plane = brushtest::flatPlane();
    const PartSet bent{{partAlong(*plane, "bent", {{-0.4f, 0, 0}, {0, 0, 0.2f}, {0.4f, 0, 0}})}};
    struct Case {
        BrushMode mode;
        Vec3f step;
        Vec3f middle; // where point 1 ends
        int64_t count;
    };
    // The middle starts at z 0.2 between ends at z 0. Smooth and straighten bring it halfway to
    // them, to 0.1, and attract a tenth of the way to the dab centre, to 0.18. Comb with no step
    // changes nothing and counts 0.
    const Case cases[] = {
        {BrushMode::comb, {0.1f, 0, 0}, {0.1f, 0, 0.2f}, 1},
        {BrushMode::comb, {}, {0, 0, 0.2f}, 0},
        {BrushMode::smooth, {}, {0, 0, 0.1f}, 1},
        {BrushMode::straighten, {}, {0, 0, 0.1f}, 1},
        {BrushMode::attract, {}, {0, 0, 0.18f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(brushModeName(c.mode));
        PartSet parts = bent;
        PartTouched touched;
        // Only the middle point is in reach; the dab centre is on the scalp at the origin.
        EXPECT_EQ(partDab(parts, *plane, hardBrush(c.mode, 1.0f, 0.25f), {0, 0, 0}, c.step, {},
                          nullptr, &touched),
                  c.count);
        const Vec3f middle = plane->positionAt(parts.parts[0].points[1]);
        EXPECT_NEAR(middle.x, c.middle.x, 1e-6f);
        EXPECT_NEAR(middle.y, 0.0f, 1e-6f);
        EXPECT_NEAR(middle.z, c.middle.z, 1e-6f);
        EXPECT_EQ(parts.parts[0].points[0], bent.parts[0].points[0]);
        EXPECT_EQ(touched.parts.size(), static_cast<std::size_t>(c.count));
    }

    PartSet parts = bent;
    PartTouched skip;
    // The pair is part index, then point index: the middle point of the only part is held while
    // the brush of 5 reaches all three.
    skip.points = {{0, 1}};
    EXPECT_EQ(partDab(parts, *plane, hardBrush(BrushMode::attract, 1.0f, 5.0f), {0, 0, 0}, {}, {},
                      &skip, nullptr),
              1)
        << "the other points still move, the part counts once";
    EXPECT_EQ(parts.parts[0].points[1], bent.parts[0].points[1]);
    EXPECT_NE(parts.parts[0].points[0], bent.parts[0].points[0]);
}

} // namespace
} // namespace velloran
