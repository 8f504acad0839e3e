/*
 * Applies brush dabs together with their mirrored twins to guides, flow sinks and part points, and
 * checks what each half changed. The guide tests compare against a plain single dab, so a guide
 * reached by both halves must end up as if the twin had never touched it. The touched records
 * gather both halves in one set, while the returned count differs by kind: guides are counted
 * once, a part once for each half.
 */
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

using brushtest::dabAt;
using brushtest::flatPlane;
using brushtest::hardBrush;
using brushtest::uprightGuides;

TEST(symmetricDabs, AGuideInBothHalvesIsChangedOnce) {
    const auto plane = flatPlane();
    BrushParams brush = hardBrush(BrushMode::comb, 1.0f, 0.5f);
    brush.collide = false;
    brush.symmetryAxis = 0;
    // Around x = 0.15 the dab holds the guides at -0.2, 0.2 and 0.6; its twin around -0.15 those
    // at -0.6, -0.2 and 0.2, the last two already combed.
    GuideHierarchy single = uprightGuides(*plane, {-0.6f, -0.2f, 0.2f, 0.6f});
    // The guides at -0.2, 0.2 and 0.6 are 0.35, 0.05 and 0.45 from the dab in x, within 0.5; the
    // one at -0.6 is 0.75 away.
    const GuideDabInput dab = dabAt({0.15f, 0.2f, 0}, {0.05f, 0, 0.1f});
    guideDab(single, plane.get(), brush, dab, nullptr, {});

    GuideHierarchy both = uprightGuides(*plane, {-0.6f, -0.2f, 0.2f, 0.6f});
    TouchedSet touched;
    GuideDabCache cache;
    // Each half reaches three guides, but two are shared, so 3 + 3 - 2 = 4.
    EXPECT_EQ(symmetricGuideDab(both, *plane, brush, dab, &cache, &touched), 4);
    EXPECT_EQ(touched.size(), 4u);
    EXPECT_EQ(both.guides[1].points, single.guides[1].points) << "not combed twice";
    EXPECT_EQ(both.guides[2].points, single.guides[2].points);
    EXPECT_NE(both.guides[0].points, single.guides[0].points);
    // The step (0.05, 0, 0.1) becomes (-0.05, 0, 0.1) for the twin: the guide at -0.6 moves
    // further out in x and still forward in z.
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
        GuideHierarchy guides = uprightGuides(*plane, {-0.6f, -0.2f, 0.2f, 0.6f});
        TouchedSet touched;
        // The dab at 0.6 with radius 0.3 reaches one guide, the next being 0.4 away. A twin at
        // -0.6 would reach guide 0 and give 2.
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
    // Sink 0 is the one at x = -0.5, so its new radius can only come from the twin.
    EXPECT_FLOAT_EQ(flow.sinks[0].radius, 1.05f);

    brush.mode = BrushMode::attract;
    // The points at x = -0.5 and 0.5 lie 0.1 in z from a dab centre, inside 0.2; the middle one is
    // about 0.51 from both and stays untouched.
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
