#include "brush/symmetricDabs.h"

#include "brush/BrushToolSettings.h"
#include "brush/GuideDabCache.h"
#include "brushFixtures.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using brushtest::flatPlane;
using brushtest::hardBrush;

// Upright guides of 5 points at x = -0.6, -0.2, 0.2, 0.6 on the plane.
GuideHierarchy row(const ScalpMesh& plane) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    for (const float x : {-0.6f, -0.2f, 0.2f, 0.6f}) {
        std::vector<Vec3f> points;
        for (int i = 0; i < 5; ++i)
            points.push_back({x, 0.1f * static_cast<float>(i), 0});
        guides.addGuide(group, points, TubeSpec{});
    }
    guides.refresh(&plane);
    return guides;
}

GuideDabInput dabAt(const Vec3f& centre, const Vec3f& step) {
    GuideDabInput dab;
    dab.centre = centre;
    dab.step = step;
    return dab;
}

TEST(symmetricDabs, AGuideInBothHalvesIsChangedOnce) {
    const auto plane = flatPlane();
    BrushParams brush = hardBrush(BrushMode::comb, 1.0f, 0.5f);
    brush.collide = false;
    brush.symmetryAxis = 0;
    // Around x = 0.15 the dab holds the guides at -0.2, 0.2 and 0.6; its twin around -0.15 those
    // at -0.6, -0.2 and 0.2, the last two already combed.
    GuideHierarchy single = row(*plane);
    const GuideDabInput dab = dabAt({0.15f, 0.2f, 0}, {0.05f, 0, 0.1f});
    guideDab(single, plane.get(), brush, dab, nullptr, {});

    GuideHierarchy both = row(*plane);
    TouchedSet touched;
    GuideDabCache cache;
    EXPECT_EQ(symmetricGuideDab(both, *plane, brush, dab, &cache, &touched), 4);
    EXPECT_EQ(touched.size(), 4u);
    EXPECT_EQ(both.guides[1].points, single.guides[1].points) << "not combed twice";
    EXPECT_EQ(both.guides[2].points, single.guides[2].points);
    EXPECT_NE(both.guides[0].points, single.guides[0].points);
    EXPECT_LT(both.guides[0].points[4].x, -0.6f) << "the twin's step is mirrored in x";
    EXPECT_GT(both.guides[0].points[4].z, 0.0f);
}

TEST(symmetricDabs, NoSymmetryOrAnUnusableTopologyRunsOneDab) {
    const auto plane = flatPlane();
    const ScalpMesh empty;
    BrushParams brush = hardBrush(BrushMode::comb, 1.0f, 0.3f);
    brush.collide = false;
    for (const bool topology : {false, true}) {
        brush.topologySymmetry = topology;
        GuideHierarchy guides = row(*plane);
        TouchedSet touched;
        EXPECT_EQ(symmetricGuideDab(guides, topology ? empty : *plane, brush,
                                    dabAt({0.6f, 0.2f, 0}, {0, 0, 0.1f}), nullptr, &touched),
                  1);
        EXPECT_EQ(touched, TouchedSet{guides.guides[3].id});
    }
}

TEST(symmetricDabs, FlowAndPartTwinsJoinTheirRecords) {
    const auto plane = flatPlane();
    BrushParams brush = hardBrush(BrushMode::length, 1.0f, 0.1f);
    brush.symmetryAxis = 0;
    FlowSet flow;
    for (const float x : {-0.5f, 0.5f}) {
        FlowSink sink;
        sink.location = plane->closestPoint({x, 0, 0}, 1.0f).location;
        flow.sinks.push_back(sink);
    }
    FlowTouched flowTouched;
    EXPECT_EQ(symmetricFlowDab(flow, *plane, brush, {0.5f, 0, 0}, {}, {}, &flowTouched), 2);
    EXPECT_EQ(flowTouched.sinks, (std::set<uint64_t>{0, 1}));
    EXPECT_FLOAT_EQ(flow.sinks[0].radius, 1.05f);

    brush.mode = BrushMode::attract;
    brush.worldRadius = 0.2f;
    PartSet parts;
    PartSet::Part part{"crown", {}};
    for (const float x : {-0.5f, 0.0f, 0.5f})
        part.points.push_back(plane->closestPoint({x, 0, 0.1f}, 1.0f).location);
    parts.parts.push_back(part);
    PartTouched partTouched;
    EXPECT_EQ(symmetricPartDab(parts, *plane, brush, {0.5f, 0, 0}, {}, {}, &partTouched), 2)
        << "the part counts once per half";
    EXPECT_EQ(partTouched.points, (std::set<std::pair<uint64_t, uint64_t>>{{0, 0}, {0, 2}}));
}

} // namespace
} // namespace velloran
