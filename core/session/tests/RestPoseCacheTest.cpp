/*
 * Checks that RestPoseCache hands back the same object while nothing its result depends on has
 * changed, and a fresh one once something has. Small builders make a square scalp, a one-guide
 * hierarchy, a one-part set and a one-pin flow set, each from a single number, so a test gets a
 * differing input by changing that number. The table-driven tests ask once, apply a case's change
 * to the inputs, ask again and compare the two pointers. They also build the expected result
 * directly from the changed inputs, so a stale object shows by its content as well as its address.
 */
#include "session/RestPoseCache.h"

#include "SessionTestOperators.h"
#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The unit square at its rest pose, height z.
std::shared_ptr<const ScalpMesh> restSquare(float z) {
    auto scalp = sessiontest::squareScalp(z);
    // The rest points are set to the mesh's own points, so z decides the rest pose itself: two
    // squares of z 0 have the same content, squares of z 0 and z 1 do not.
    scalp->setRestPoints(scalp->points());
    return scalp;
}

std::shared_ptr<GuideHierarchy> oneGuide(float x) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    hierarchy->addGuide(hierarchy->addGroup("g", 0), {{x, 0.25f, 0.0f}, {x, 0.25f, 1.0f}},
                        TubeSpec{});
    return hierarchy;
}

PartSet onePart(float v) {
    // v goes into the first of the three points alone, which is enough to make onePart(0.2f) and
    // onePart(0.3f) different sets.
    return PartSet{{{"p", {{0, 0.2f, v}, {0, 0.5f, 0.2f}, {1, 0.3f, 0.3f}}}}};
}

FlowSet onePin(float u) { return FlowSet{{FlowPin{{1, u, 0.5f}, {1, 0, 0}}}, {}}; }

TEST(RestPoseCache, TheRestHierarchyIsMadeOnceWhileItsSourceAndTheRestScalpStay) {
    // The change gets references to the variables of the second request, so a case can edit the
    // hierarchy, point to another object or raise the revision.
    struct Case {
        const char* name;
        // Changes what the second request asks with.
        std::function<void(std::shared_ptr<GuideHierarchy>&, uint64_t&,
                           std::shared_ptr<const ScalpMesh>&)>
            change;
        bool reused;
    };
    const std::vector<Case> cases = {
        {"the same again", [](auto&, auto&, auto&) {}, true},
        {"a rest scalp of the same content",
         [](auto&, auto&, auto& rest) { rest = restSquare(0.0f); }, true},
        {"another rest scalp", [](auto&, auto&, auto& rest) { rest = restSquare(1.0f); }, false},
        {"the hierarchy edited in place",
         [](auto& hierarchy, auto&, auto&) {
             // Neither the pointer nor the revision changes here, so the cache has to notice the
             // edit from the state of the hierarchy itself.
             hierarchy->addGuide(hierarchy->groups[0].id, {{0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}},
                                 TubeSpec{});
         },
         false},
        {"an equal hierarchy",
         [](auto& hierarchy, auto&, auto&) {
             // The copy has equal content at another address and is still not reused, while a rest
             // scalp of equal content is: the hierarchy counts by identity, the scalp by content.
             hierarchy = std::make_shared<GuideHierarchy>(*hierarchy);
         },
         false},
        {"another revision", [](auto&, auto& revision, auto&) { ++revision; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestPoseCache cache;
        std::shared_ptr<GuideHierarchy> hierarchy = oneGuide(0.25f);
        uint64_t revision = 1;
        std::shared_ptr<const ScalpMesh> rest = restSquare(0.0f);
        const auto first = cache.hierarchy(hierarchy, revision, rest.get());
        ASSERT_NE(first, nullptr);
        // Getting the source itself back would mean it had been refreshed in place or not at all.
        ASSERT_NE(first, hierarchy);
        c.change(hierarchy, revision, rest);
        const auto second = cache.hierarchy(hierarchy, revision, rest.get());
        // The first result is still held here, so a rebuilt hierarchy cannot land at its address
        // and pass for a reused one.
        EXPECT_EQ(second == first, c.reused);

        // The expected hash comes from a copy refreshed after the change was applied, so reused
        // and rebuilt results are held to the same content check.
        GuideHierarchy direct(*hierarchy);
        direct.refresh(rest.get());
        EXPECT_EQ(second->hash(), direct.hash()) << "the hierarchy refreshed on the rest scalp";
    }
    RestPoseCache cache;
    EXPECT_EQ(cache.hierarchy(nullptr, 1, restSquare(0.0f).get()), nullptr);
    const auto unscalped = cache.hierarchy(oneGuide(0.25f), 1, nullptr);
    ASSERT_NE(unscalped, nullptr) << "refreshed without a scalp";
}

TEST(RestPoseCache, TheLastTwoHierarchiesAskedForAreKept) {
    RestPoseCache cache;
    const auto rest = restSquare(0.0f);
    const std::shared_ptr<const GuideHierarchy> groom = oneGuide(0.25f);
    const std::shared_ptr<const GuideHierarchy> stroke = oneGuide(0.5f);
    const auto groomRested = cache.hierarchy(groom, 1, rest.get());
    const auto strokeRested = cache.hierarchy(stroke, 1, rest.get());
    // The repeats follow the order of the first requests, so groom is the older entry whether age
    // goes by making or by last use.
    EXPECT_EQ(cache.hierarchy(groom, 1, rest.get()), groomRested);
    EXPECT_EQ(cache.hierarchy(stroke, 1, rest.get()), strokeRested);
    EXPECT_NE(strokeRested, groomRested);

    cache.hierarchy(oneGuide(0.75f), 1, rest.get());
    // stroke is asked for before groom because the groom request misses and takes a place of its
    // own, which could push stroke out.
    EXPECT_EQ(cache.hierarchy(stroke, 1, rest.get()), strokeRested) << "the later of the two";
    EXPECT_NE(cache.hierarchy(groom, 1, rest.get()), groomRested) << "the older one went";
}

TEST(RestPoseCache, PartLinesAndFlowFieldAreMadeOnceWhileTheirSetAndTheRestScalpStay) {
    struct Case {
        const char* name;
        std::function<void(PartSet&, FlowSet&, std::shared_ptr<const ScalpMesh>&)> change;
        // The two results are kept independently: new parts leave the flow field in place and new
        // flow leaves the part lines, while another rest scalp replaces both.
        bool partsReused;
        bool flowReused;
    };
    const std::vector<Case> cases = {
        {"the same again", [](auto&, auto&, auto&) {}, true, true},
        {"a rest scalp of the same content",
         [](auto&, auto&, auto& rest) { rest = restSquare(0.0f); }, true, true},
        {"another rest scalp", [](auto&, auto&, auto& rest) { rest = restSquare(1.0f); }, false,
         false},
        {"other parts", [](auto& parts, auto&, auto&) { parts = onePart(0.3f); }, false, true},
        {"other flow", [](auto&, auto& flow, auto&) { flow = onePin(0.5f); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestPoseCache cache;
        PartSet parts = onePart(0.2f);
        FlowSet flow = onePin(0.25f);
        std::shared_ptr<const ScalpMesh> rest = restSquare(0.0f);
        const auto firstParts = cache.partLines(parts, rest.get());
        const auto firstFlow = cache.flowField(flow, rest.get());
        ASSERT_NE(firstParts, nullptr);
        ASSERT_NE(firstFlow, nullptr);
        c.change(parts, flow, rest);
        const auto secondParts = cache.partLines(parts, rest.get());
        const auto secondFlow = cache.flowField(flow, rest.get());
        EXPECT_EQ(secondParts == firstParts, c.partsReused);
        EXPECT_EQ(secondFlow == firstFlow, c.flowReused);
        EXPECT_EQ(secondParts->contentKey, PartLines(parts, *rest).contentKey);
        EXPECT_EQ(secondFlow->key(), FlowField(flow, *rest).key());
    }
}

TEST(RestPoseCache, NoPartsFlowOrRestScalpGiveNothingAndDropWhatWasKept) {
    RestPoseCache cache;
    const auto rest = restSquare(0.0f);
    const PartSet parts = onePart(0.2f);
    const FlowSet flow = onePin(0.25f);
    // Holding both results to the end keeps their addresses taken, so an object made later cannot
    // reuse one and upset the inequality checks below.
    const auto keptParts = cache.partLines(parts, rest.get());
    const auto keptFlow = cache.flowField(flow, rest.get());
    // An empty set gives null and also clears the kept entry, so the earlier set is built again
    // although neither it nor the rest scalp changed.
    EXPECT_EQ(cache.partLines(PartSet{}, rest.get()), nullptr);
    EXPECT_EQ(cache.flowField(FlowSet{}, rest.get()), nullptr);
    EXPECT_NE(cache.partLines(parts, rest.get()), keptParts) << "made again";
    EXPECT_NE(cache.flowField(flow, rest.get()), keptFlow) << "made again";
    EXPECT_EQ(cache.partLines(parts, nullptr), nullptr);
    EXPECT_EQ(cache.flowField(flow, nullptr), nullptr);
}

} // namespace
} // namespace velloran
