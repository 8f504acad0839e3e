/*
 * Checks what lowering gives an Interpolate node: which records are kept from one plan to the
 * next, when moved guides make it bind again, and which grooms it refuses. Interpolated holds an
 * evaluated groom and the LookInputs cache; each Lowered takes the output chain, plans it with the
 * drag values and lowers it against that cache. Tests build several Lowered objects on one
 * Interpolated in turn and compare pointers, flags and counters, so the order of the plans within
 * a test matters.
 */
#include "gpu/InterpolateInputs.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/lowerChain.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "graph/PortValue.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran::gpu {
namespace {

using gputest::EvaluatedGroom;
using gputest::NodeText;

// Interpolate takes strands, guides and scalp from three branches, and Noise follows it so that a
// test can drag a later node without touching Interpolate itself.
std::string interpolateChain(const nlohmann::json& interpolate) {
    return gputest::graphText({{"scalp", "Scalp"},
                               {"scatter", "Scatter", {{"density", 20.0}}},
                               {"guides", "Guides"},
                               {"interpolate", "Interpolate", interpolate},
                               {"noise", "Noise"},
                               {"output", "Output"}},
                              {{"scalp", "scatter", "scalp"},
                               {"scatter", "interpolate"},
                               {"guides", "interpolate", "guides"},
                               {"scalp", "interpolate", "scalp"},
                               {"interpolate", "noise"},
                               {"noise", "output"}},
                              "output");
}

struct Interpolated {
    EvaluatedGroom groom;
    // The cache lasts as long as the groom. Reuse between plans can therefore be seen only when
    // they are made on the same Interpolated.
    LookInputs cache;

    explicit Interpolated(const nlohmann::json& params = nlohmann::json::object())
        : groom(interpolateChain(params)) {}

    void guidesAt(std::initializer_list<float> xs) {
        groom.session.setGuideData(
            writeGuideHierarchy(brushtest::uprightGuides(*brushtest::flatPlane(), xs)));
        // The evaluation is needed for the graph's cached outputs and the session's last result to
        // match the new guides, as the lowering reads both.
        groom.evaluate();
    }

    // The set returned is the graph's own cached output, so a test that wants other guides changes
    // a copy.
    std::shared_ptr<const GuideSet> cachedGuides() const {
        return sharedInput<GuideSet>(groom.doc().graph.cachedOutput(groom.id("guides")));
    }
};

// The output chain (Interpolate first) planned with the drag values and lowered, with the
// guides a sculpt drag would make when given.
struct Lowered {
    LookChain chain;
    LookPlan plan;
    LoweringInputs inputs;
    std::string reason;
    bool lowered = false;

    // Non-fatal checks are used because GoogleTest's fatal ones cannot return from a constructor.
    // Whether the lowering itself succeeded is only stored, since several tests expect a refusal
    // and its reason.
    Lowered(Interpolated& p, const DragValues& values,
            std::shared_ptr<const GuideSet> guides = nullptr) {
        const GraphDocument& doc = p.groom.doc();
        EXPECT_TRUE(outputChain(doc, chain, reason)) << reason;
        EXPECT_TRUE(planChainNodes(doc, chain, values, plan.nodes, reason)) << reason;
        if (guides)
            inputs.guideOverrides[p.groom.id("guides")] = std::move(guides);
        // Part lines and scalp come from the last evaluation, so a test that changes the session
        // must evaluate before it makes a Lowered.
        inputs.partLines = p.groom.session.lastResult().partLines;
        inputs.groomScalp = p.groom.session.lastResult().scalp;
        lowered = lowerChain(p.cache, doc, chain, plan, inputs, reason);
    }

    std::shared_ptr<const InterpolateInputs> interpolate() const {
        // Index 0 is the Interpolate node because it comes first in the output chain. A lowering
        // that stopped before storing inputs gives null.
        return plan.inputs.empty() ? nullptr : plan.inputs[0].interpolate;
    }
};

std::shared_ptr<const InterpolateInputs> planned(Interpolated& p, const DragValues& values) {
    Lowered l(p, values);
    EXPECT_TRUE(l.lowered) << l.reason;
    // The record is shared, so it stays valid after the Lowered is gone.
    return l.interpolate();
}

TEST(InterpolateInputsTest, ALaterNodesDragReusesEveryRecord) {
    Interpolated p;
    const auto first = planned(p, {{"noise", {{"amplitude", 0.3}}}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->binding && first->guides && first->rootNormals && first->clearance);
    EXPECT_FALSE(first->cursors);
    const auto strands = cachedStrands(p.groom.doc(), p.groom.id("scatter"));
    ASSERT_EQ(first->rootNormals->size(), strands->strandCount());
    // The absolute value accepts a normal facing either way.
    for (const Vec3f& normal : *first->rootNormals)
        EXPECT_NEAR(std::abs(normal.y), 1.0f, 1e-5f) << "the plane's normal at every root";
    EXPECT_EQ(first->guides->roots.size(), 3u);
    // guidesRebuilt speaks of the latest lowering: 3 for the first plan and 0 for the second.
    // rebinds keeps counting over the life of the cache, so it is compared with an earlier
    // reading.
    EXPECT_EQ(p.cache.guidesRebuilt, 3u);
    const uint64_t rebinds = p.cache.rebinds;

    const auto second = planned(p, {{"noise", {{"amplitude", 0.5}}}});
    ASSERT_TRUE(second);
    EXPECT_NE(second, first) << "each plan gets its own record";
    EXPECT_EQ(second->binding, first->binding);
    EXPECT_EQ(second->guides, first->guides);
    EXPECT_EQ(second->rootNormals, first->rootNormals);
    EXPECT_EQ(second->clearance, first->clearance);
    EXPECT_EQ(p.cache.guidesRebuilt, 0u);
    EXPECT_EQ(p.cache.rebinds, rebinds);
}

TEST(InterpolateInputsTest, DraggingItsOwnLimitDistanceClearsTheKeptParams) {
    Interpolated p;
    // The first plan drags only the noise and keeps Interpolate's parameters. The second, on the
    // same cache, drags limitDistance, and the flag must go off although nothing else has changed.
    Lowered later(p, {{"noise", {{"amplitude", 0.3}}}});
    ASSERT_TRUE(later.lowered) << later.reason;
    EXPECT_TRUE(later.inputs.interpolateParamsKept);
    EXPECT_FALSE(later.inputs.rebound);
    Lowered own(p, {{"interpolate", {{"limitDistance", 0.4}}}});
    ASSERT_TRUE(own.lowered) << own.reason;
    EXPECT_FALSE(own.inputs.interpolateParamsKept);
}

// The cached guides with guide 0 rooted off the scalp at its first point moved along x.
std::shared_ptr<const GuideSet> movedRoot(const GuideSet& guides, float dx) {
    // The set is copied first, so the guides in the graph's cache stay as they were for the next
    // plan.
    auto moved = std::make_shared<GuideSet>(guides);
    Guide& guide = moved->guides[0];
    // A face of -1 makes the first point count as the root. With the old face left in place the
    // root would not follow the moved points.
    guide.root.face = -1;
    for (Vec3f& point : guide.points)
        point.x += dx;
    return moved;
}

TEST(InterpolateInputsTest, OnlyAGuideRootMovedPastTheToleranceBindsAgain) {
    Interpolated p;
    const auto first = planned(p, {{"noise", {{"amplitude", 0.3}}}});
    ASSERT_TRUE(first);
    const Vec3f bound = first->guides->roots[0];
    // The tolerance is 1e-5 times the root's distance from the origin, and never below 1e-5: a
    // root 0.5 away gets 1e-5, one 3 away gets 3e-5.
    const float tolerance = 1e-5f * std::max(length(bound), 1.0f);
    const uint64_t rebinds = p.cache.rebinds;

    // Off the scalp the root is the first point, which lies on the plane at the bound root.
    const float onPlane = bound.x - p.cachedGuides()->guides[0].points[0].x;
    Lowered near(p, {{"noise", {{"amplitude", 0.3}}}},
                 movedRoot(*p.cachedGuides(), onPlane + 0.3f * tolerance));
    ASSERT_TRUE(near.lowered) << near.reason;
    EXPECT_EQ(p.cache.rebinds, rebinds);
    EXPECT_FALSE(near.inputs.rebound);
    EXPECT_EQ(near.interpolate()->binding, first->binding);
    EXPECT_NE(near.interpolate()->guides, first->guides) << "new guides, new rows";

    // Here the offset is not added: the new root is the first point's x plus 0.05, which equals
    // bound.x - onPlane + 0.05, the value checked at the end.
    Lowered far(p, {{"noise", {{"amplitude", 0.3}}}}, movedRoot(*p.cachedGuides(), 0.05f));
    ASSERT_TRUE(far.lowered) << far.reason;
    EXPECT_EQ(p.cache.rebinds, rebinds + 1);
    EXPECT_TRUE(far.inputs.rebound);
    EXPECT_FALSE(far.inputs.interpolateParamsKept);
    const auto& rebound = far.interpolate()->binding;
    EXPECT_NE(rebound, first->binding);
    EXPECT_NEAR(rebound->guideRoots[0].x, bound.x + 0.05f - onPlane, 1e-5f);
}

TEST(InterpolateInputsTest, ChangedGuideSetsRefuse) {
    struct Case {
        const char* what;
        std::function<void(GuideSet&)> change;
        std::string reason;
    };
    // A guide cut down to one point is refused like a removed one, as it can no longer shape a
    // strand. The changed id leaves the count alone and so reaches the other reason. Guides are
    // addressed up to index 2, which the default groom's three guides allow.
    const std::vector<Case> cases = {
        {"added", [](GuideSet& g) { g.addGuide(99, g.guides[0].points); },
         "interpolate: guides were added or removed (the CPU binds again)"},
        {"removed", [](GuideSet& g) { g.guides.pop_back(); },
         "interpolate: guides were added or removed (the CPU binds again)"},
        {"one point left", [](GuideSet& g) { g.guides[1].points.resize(1); },
         "interpolate: guides were added or removed (the CPU binds again)"},
        {"other id", [](GuideSet& g) { g.guides[2].id += 100; },
         "interpolate: other guides (the CPU binds again)"},
    };
    for (const Case& c : cases) {
        // A new groom and cache for each case keep one changed set from affecting the next.
        Interpolated p;
        auto guides = std::make_shared<GuideSet>(*p.cachedGuides());
        c.change(*guides);
        Lowered r(p, {{"noise", {{"amplitude", 0.3}}}}, guides);
        EXPECT_FALSE(r.lowered) << c.what;
        EXPECT_EQ(r.reason, c.reason) << c.what;
    }
}

TEST(InterpolateInputsTest, StrandsBlendAtMostSixteenGuides) {
    // Neighbors and reach are the same for both grooms, so the number of guides, 16 against 17, is
    // what decides.
    const nlohmann::json allGuides = {{"neighbors", 16}, {"reach", 4.0}};
    Interpolated sixteen(allGuides);
    sixteen.guidesAt({-0.75f, -0.65f, -0.55f, -0.45f, -0.35f, -0.25f, -0.15f, -0.05f, 0.05f, 0.15f,
                      0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f});
    EXPECT_TRUE(planned(sixteen, {{"noise", {{"amplitude", 0.3}}}}));

    Interpolated seventeen(allGuides);
    seventeen.guidesAt({-0.8f, -0.7f, -0.6f, -0.5f, -0.4f, -0.3f, -0.2f, -0.1f, 0.0f, 0.1f, 0.2f,
                        0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f});
    Lowered refused(seventeen, {{"noise", {{"amplitude", 0.3}}}});
    EXPECT_FALSE(refused.lowered);
    EXPECT_EQ(refused.reason, "interpolate: strands blend more than 16 guides (the CPU's)");
}

TEST(InterpolateInputsTest, ClearanceOverADeformedScalpIsTheCpus) {
    const auto plane = brushtest::flatPlane();
    std::vector<Vec3f> lifted = plane->points();
    for (Vec3f& point : lifted)
        point.y += 0.01f;
    // The scalp is lifted by 0.01 and given the old points as its rest points, which makes it a
    // deformed one and not just another plane.
    const auto deformed = std::make_shared<ScalpMesh>(plane->withPoints(lifted));
    deformed->setRestPoints(plane->points());

    Interpolated keeps;
    keeps.groom.session.setScalp(deformed);
    keeps.groom.evaluate();
    Lowered refused(keeps, {{"noise", {{"amplitude", 0.3}}}});
    EXPECT_FALSE(refused.lowered);
    EXPECT_EQ(refused.reason,
              "interpolate: it keeps clearance over a deformed scalp its rest field "
              "cannot push from (the CPU's)");

    // The same deformed scalp is accepted once keepClearance is off, which shows that the refusal
    // above comes from the clearance and not from the deformation itself.
    Interpolated free(nlohmann::json{{"keepClearance", false}});
    free.groom.session.setScalp(deformed);
    free.groom.evaluate();
    const auto inputs = planned(free, {{"noise", {{"amplitude", 0.3}}}});
    ASSERT_TRUE(inputs);
    EXPECT_FALSE(inputs->clearance);
    EXPECT_FALSE(inputs->cursors);
}

} // namespace
} // namespace velloran::gpu
