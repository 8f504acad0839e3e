/*
 * Checks the link between the scalp that holds part lines and flow and the surface that strokes
 * are made on. When the stroke surface is a subdivision of the host's cage, the link has a plan
 * and converts locations in both directions; otherwise it has none and the stroke surface is its
 * own base. The test takes a part line and a flow sink to the refined surface and back, and
 * compares positions in space.
 */
#include "brush/ScalpLink.h"

#include "brushFixtures.h"
#include "brushToolFixtures.h"
#include "mesh/subdivideScalp.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using brushtest::ToolFixture;

// A host whose maps and part lines live on a cage that asks for one level of subdivision.
struct CageHost : brushtest::ToolHost {
    using ToolHost::ToolHost;
    std::shared_ptr<const ScalpMesh> cage;
    std::shared_ptr<const ScalpMesh> paintScalp() const override { return cage; }
};

TEST_F(ToolFixture, AScalpLinkCarriesPartsAndFlowToTheSubdividedStrokeSurfaceAndBack) {
    const std::shared_ptr<ScalpMesh> asking = brushtest::toolScalp();
    // Set through the non-const pointer before the mesh is shared as const; from then on the host
    // and the links see a cage that asks for one level.
    asking->setSubdivision(1, "test");
    const std::shared_ptr<const ScalpMesh> base = asking;
    CageHost host{session};
    host.cage = base;
    // Stroking on the cage itself needs no conversion, so there is no plan even though the cage
    // asks for subdivision.
    const ScalpLink plain = makeScalpLink(host, base);
    EXPECT_EQ(plain.plan, nullptr);
    EXPECT_EQ(plain.base, base);

    const std::shared_ptr<const ScalpMesh> refined = subdivideScalp(base, 1);
    ASSERT_EQ(refined->subdivisionLevels(), 0) << "a refined surface asks for nothing more";
    const ScalpLink link = makeScalpLink(host, refined);
    ASSERT_NE(link.plan, nullptr);
    EXPECT_EQ(link.base, base);
    EXPECT_EQ(link.stroke, refined);

    PartSet parts;
    parts.parts.push_back({"part", {{10, 0.2f, 0.3f}, {40, 0.5f, 0.25f}}});
    FlowSet flow;
    flow.sinks.push_back({StrandRoot{12, 0.1f, 0.6f}, 70.0f, 1.0f});
    const PartSet onStroke = link.partsToStroke(parts);
    const PartSet back = link.partsToBase(onStroke);
    const FlowSet flowBack = link.flowToBase(link.flowToStroke(flow));
    ASSERT_EQ(back.parts.size(), 1u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Vec3f original = base->positionAt(parts.parts[0].points[i]);
        // The two tolerances differ on purpose: the refined surface may lie slightly off the cage,
        // so 0.05 is allowed there, while the round trip ends on the cage again and must return to
        // within 0.0001.
        EXPECT_LT(length(refined->positionAt(onStroke.parts[0].points[i]) - original), 0.05f);
        EXPECT_LT(length(base->positionAt(back.parts[0].points[i]) - original), 1e-4f) << i;
    }
    ASSERT_EQ(flowBack.sinks.size(), 1u);
    EXPECT_LT(length(base->positionAt(flowBack.sinks[0].location) -
                     base->positionAt(flow.sinks[0].location)),
              1e-4f);

    // A refined surface of another cage: no plan, the stroke surface is its own base.
    const auto other = subdivideScalp(brushtest::unitSphere(), 1);
    // The host still offers its own cage, yet that cage must not be linked to a surface that was
    // not refined from it.
    const ScalpLink unrelated = makeScalpLink(host, other);
    EXPECT_EQ(unrelated.plan, nullptr);
    EXPECT_EQ(unrelated.base, other);
}

} // namespace
} // namespace velloran
