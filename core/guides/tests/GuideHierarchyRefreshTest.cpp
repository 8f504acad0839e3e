/*
 * Exercises refresh, which roots primaries on the scalp and derives children from their parents,
 * together with the narrower refreshDescendants and refreshGuideTrees. Most tests build
 * smallGroom, refresh it, copy it as a reference, change the scalp or a guide and refresh again.
 * Values that must stay untouched are compared bit for bit, recomputed ones within a tolerance.
 * Parents have to be up to date before their children, since a child's points come from its
 * parent's frames and its own offsets.
 */
#include "guides/GuideHierarchy.h"

#include "guides/orientFrameUp.h"
#include "guides/tests/hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"
#include "mesh/tests/expectNear.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace velloran {
namespace {

using testkit::addTestChild;
using testkit::addTestGroup;
using testkit::addTestGuide;
using testkit::curvedScalp;
using testkit::curvedStrand;
using testkit::expectNear;
using testkit::sameBits;

// A paraboloid, 0.3 high in the middle and down to 0 at distance 1 from it. At (-0.3, 0.1) it
// gives 0.3 * 0.9 = 0.27, so primary 1 of smallGroom starts at 0.32.
float domeHeight(float x, float y) { return 0.3f * (1.0f - x * x - y * y); }

// Primaries 1 (round) and 2 (ribbon, lying low over the dome) in root group 1, three following
// children of each in group 2 and one grandchild in group 3. The primaries are drawn a little
// off the scalp.
GuideHierarchy smallGroom() {
    GuideHierarchy h;
    addTestGroup(h, 1, "primary");
    addTestGroup(h, 2, "children", 1);
    addTestGroup(h, 3, "grandchildren", 2);
    addTestGuide(h, 1, 1, curvedStrand(-0.3f, 0.1f, domeHeight(-0.3f, 0.1f) + 0.05f, 6));
    HierarchyGuide& ribbon = addTestGuide(h, 2, 1, {});
    // The x values run from 0.1 to 0.66, and each point lies 0.03 above the dome. The whole length
    // thus stays close to the scalp, which the roll test depends on.
    for (int i = 0; i < 8; ++i) {
        const float x = 0.1f + 0.08f * static_cast<float>(i);
        ribbon.points.push_back({x, -0.2f, domeHeight(x, -0.2f) + 0.03f});
    }
    ribbon.tube.shape = 1;
    ribbon.tube.aspect = {0.3f};
    // Steps of 2.1 radians are about 120 degrees, so the three children spread around their
    // parent. The ids are 10 to 12 under primary 1 and 20 to 22 under primary 2.
    for (uint64_t k = 0; k < 3; ++k) {
        const float a = 2.1f * static_cast<float>(k);
        addTestChild(h, 10 + k, 2, 1, 0.5f * std::cos(a), 0.5f * std::sin(a));
        addTestChild(h, 20 + k, 2, 2, 0.6f * std::cos(a), 0.4f * std::sin(a));
    }
    // Hangs under child 10, so its points are right only if that child was derived first.
    addTestChild(h, 30, 3, 10, 0.3f, -0.2f);
    return h;
}

// Compares, index by index, the points and the root, frame and twist values that a refresh may
// write. The order of the guides therefore matters, not only their ids.
void expectSameGuides(const GuideHierarchy& a, const GuideHierarchy& b) {
    ASSERT_EQ(a.guides.size(), b.guides.size());
    for (std::size_t i = 0; i < a.guides.size(); ++i) {
        const HierarchyGuide& x = a.guides[i];
        const HierarchyGuide& y = b.guides[i];
        EXPECT_TRUE(sameBits(x.points, y.points)) << "guide " << x.id;
        EXPECT_EQ(x.root, y.root) << "guide " << x.id;
        EXPECT_TRUE(sameBits(x.rootLocal, y.rootLocal)) << "guide " << x.id;
        EXPECT_EQ(x.frameUp, y.frameUp) << "guide " << x.id;
        EXPECT_EQ(x.rootNormal, y.rootNormal) << "guide " << x.id;
        EXPECT_EQ(x.tube.extraTwist, y.tube.extraTwist) << "guide " << x.id;
    }
}

TEST(GuideHierarchyRefresh, RootsEveryGuideOnTheScalp) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h = smallGroom();
    h.refresh(&scalp);
    EXPECT_EQ(h.scalpTopology, scalp.topologyHash());
    for (const HierarchyGuide& g : h.guides) {
        ASSERT_TRUE(scalp.isValidRoot(g.root)) << g.id;
        ASSERT_FALSE(g.points.empty()) << g.id;
        // The point may differ by rounding, but the normal on the next line has tolerance 0: it
        // must be the very value the scalp gives for that root.
        expectNear(g.points.front(), scalp.positionAt(g.root), 1e-5f, "root on the scalp");
        expectNear(g.rootNormal, scalp.normalAt(g.root), 0.0f, "root normal");
    }
    EXPECT_EQ(h.guide(1)->rootLocal.size(), 6u);
    EXPECT_TRUE(h.guide(10)->rootLocal.empty()) << "children keep no root-local shape";
    EXPECT_EQ(h.guide(30)->points.size(), 6u) << "a grandchild takes its parent's points";
}

// A refresh must settle in one pass. If the second moved even the last bit, guides would drift and
// the hash would change with each call.
TEST(GuideHierarchyRefresh, TwiceGivesTheSameBits) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy once = smallGroom();
    once.refresh(&scalp);
    GuideHierarchy twice = once;
    twice.refresh(&scalp);
    expectSameGuides(once, twice);
    EXPECT_EQ(once.hash(), twice.hash());
}

TEST(GuideHierarchyRefresh, PrimariesRideAlongAMovedScalp) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h = smallGroom();
    h.refresh(&scalp);
    const GuideHierarchy before = h;
    // A pure translation, so each point of a primary should move by the same vector and nothing
    // should turn.
    std::vector<Vec3f> moved = scalp.points();
    for (Vec3f& p : moved)
        p += Vec3f{0.25f, 0.0f, 0.5f};
    // withPoints keeps the triangles, so the topology hash stays the same. The stored roots
    // therefore remain valid, and the guides are carried along instead of being snapped anew.
    const ScalpMesh shifted = scalp.withPoints(std::move(moved));
    h.refresh(&shifted);
    EXPECT_EQ(h.scalpTopology, scalp.topologyHash());
    for (const uint64_t id : {1, 2}) {
        const HierarchyGuide& now = *h.guide(id);
        const HierarchyGuide& old = *before.guide(id);
        EXPECT_EQ(now.root, old.root) << "same triangle, same place on it";
        EXPECT_TRUE(sameBits(now.rootLocal, old.rootLocal));
        for (std::size_t i = 0; i < now.points.size(); ++i)
            expectNear(now.points[i], old.points[i] + Vec3f{0.25f, 0.0f, 0.5f}, 1e-5f, "moved");
    }
}

// A root names a triangle, which means nothing on a mesh with other triangles. The new root is
// then the closest place to the guide's current first point, and the whole guide shifts by the gap
// between the two without turning.
TEST(GuideHierarchyRefresh, AnotherTopologySnapsFromTheCurrentPoints) {
    const ScalpMesh scalp = curvedScalp(8);
    const ScalpMesh other = curvedScalp(5, 0.2f);
    GuideHierarchy h = smallGroom();
    h.refresh(&scalp);
    const GuideHierarchy before = h;
    h.refresh(&other);
    EXPECT_EQ(h.scalpTopology, other.topologyHash());
    const HierarchyGuide& now = *h.guide(1);
    const HierarchyGuide& old = *before.guide(1);
    const SurfacePoint closest = other.closestPoint(old.points.front(), kNoDistanceLimit);
    EXPECT_EQ(now.root, closest.location);
    const Vec3f shift = closest.position - old.points.front();
    for (std::size_t i = 0; i < now.points.size(); ++i)
        expectNear(now.points[i], old.points[i] + shift, 1e-5f, "rigidly snapped");
}

TEST(GuideHierarchyRefresh, TipFirstGuideIsTurnedAround) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    std::vector<Vec3f> drawn = curvedStrand(0.2f, 0.3f, domeHeight(0.2f, 0.3f), 5);
    // Puts the tip first, so the end lying on the dome is now the last point.
    std::reverse(drawn.begin(), drawn.end());
    HierarchyGuide& g = addTestGuide(h, 1, 1, drawn);
    g.pointAttributes["clump"] = {5, 4, 3, 2, 1};
    h.refresh(&scalp);
    const HierarchyGuide& turned = *h.guide(1);
    const float tipHeight = turned.points.back().z - turned.points.front().z;
    EXPECT_GT(tipHeight, 0.5f) << "the root is now the end on the scalp";
    EXPECT_EQ(turned.pointAttributes.at("clump"), (std::vector<float>{1, 2, 3, 4, 5}))
        << "per-point values follow their points";
    // The up vector belongs to the direction at the root, so it has to be made anew once the other
    // end becomes the root.
    expectNear(turned.frameUp, anyPerpendicular(rootDirection(turned.points)), 1e-5f, "frameUp");
}

TEST(GuideHierarchyRefresh, ChildWithoutItsParentKeepsItsPoints) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    addTestGroup(h, 2, "b", 1);
    // No guide 99 exists. Nothing can be derived for this child, so it keeps its points and
    // offsets and stays without a root (face -1), although a scalp is given.
    HierarchyGuide& orphan = addTestGuide(h, 5, 2, {{0, 0, 0.3f}, {0, 0, 0.6f}}, 99);
    orphan.offsets = {{0.1f, 0, 0}};
    const GuideHierarchy before = h;
    h.refresh(&scalp);
    EXPECT_TRUE(sameBits(h.guides[0].points, before.guides[0].points));
    EXPECT_TRUE(sameBits(h.guides[0].offsets, before.guides[0].offsets));
    EXPECT_EQ(h.guides[0].root.face, -1);
}

TEST(GuideHierarchyRefresh, ChildTakesItsParentsPointCount) {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    addTestGroup(h, 2, "b", 1);
    addTestGuide(h, 1, 1, curvedStrand(0, 0, 0, 10));
    // Three equal offsets for a parent of ten points: the child must still end up with ten. An
    // offset is measured in tube widths, so 0.5 at the default width of 0.1 gives a distance of
    // 0.05.
    addTestGuide(h, 2, 2, {}, 1).offsets = {{0.5f, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}};
    h.refresh(nullptr);
    const HierarchyGuide& child = *h.guide(2);
    const HierarchyGuide& parent = *h.guide(1);
    ASSERT_EQ(child.points.size(), 10u);
    const std::vector<StrandFrame> frames = parent.frames();
    for (std::size_t i = 0; i < 10; ++i)
        expectNear(child.points[i], parent.points[i] + frames[i].normal * 0.05f, 1e-6f,
                   "half a width along the parent's up vector");
}

// computeOffsets and deriveChild must undo each other. The parent's width runs from 0.2 to 0.05,
// so the unit of the offsets changes along the guide, and the width scale must enter both
// directions alike to cancel out.
TEST(GuideHierarchyRefresh, OffsetsGiveTheChildBack) {
    const struct {
        const char* name;
        float widthScale;
    } cases[] = {{"unscaled", 1.0f}, {"scaled", 2.5f}};
    for (const auto& c : cases) {
        GuideHierarchy h;
        h.setWidthScale(c.widthScale);
        addTestGroup(h, 1, "a");
        addTestGroup(h, 2, "b", 1);
        addTestGuide(h, 1, 1, curvedStrand(0, 0, 0, 12)).tube.width = {0.2f, 0.05f};
        std::vector<Vec3f> drawn = curvedStrand(0.03f, -0.02f, 0.01f, 12, 0.55f);
        addTestGuide(h, 2, 2, drawn, 1);
        // Taken only after both guides are added, since adding may move the stored guides.
        HierarchyGuide& child = h.guides[1];
        child.offsets = h.computeOffsets(child, h.guides[0]);
        ASSERT_EQ(child.offsets.size(), 12u) << c.name;
        // Without a scalp the root is not pulled onto a surface, which would move the points away
        // from the drawn ones.
        h.deriveChild(child, h.guides[0], nullptr, nullptr);
        ASSERT_EQ(child.points.size(), 12u) << c.name;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            expectNear(child.points[i], drawn[i], 1e-5f, c.name);
    }
}

TEST(GuideHierarchyRefresh, ChildrenAreReRootedWithTheirTipsKept) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h = smallGroom();
    // Derives the children without a scalp first, which gives the tip positions from before the
    // root correction.
    h.refresh(nullptr);
    const GuideHierarchy unrooted = h;
    h.refresh(&scalp);
    for (const uint64_t id : {10, 11, 12}) {
        const HierarchyGuide& child = *h.guide(id);
        const SurfacePoint closest = scalp.closestPoint(child.points.front(), kNoDistanceLimit);
        EXPECT_LT(length(closest.position - child.points.front()), 1e-5f) << id;
        // The parent moved by its snap; the tip moved with it and nothing else.
        const Vec3f parentShift = h.guide(1)->points.back() - unrooted.guide(1)->points.back();
        expectNear(child.points.back(), unrooted.guide(id)->points.back() + parentShift, 1e-5f,
                   "tip");
    }
}

TEST(GuideHierarchyRefresh, DescendantsFollowAMovedParent) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h = smallGroom();
    h.refresh(&scalp);
    const GuideHierarchy before = h;
    HierarchyGuide* primary = h.editGuide(1);
    for (Vec3f& p : primary->points)
        p.y += 0.1f;
    // Copied before the call, to show that refreshDescendants starts below the listed guide and
    // does not re-root the guide itself.
    const std::vector<Vec3f> set = primary->points;
    h.refreshDescendants(&scalp, {1});
    EXPECT_TRUE(sameBits(h.guide(1)->points, set)) << "the listed guide is left alone";
    // Tips are compared, not roots: the root ends are put back on the scalp and need not move by
    // the same step. Grandchild 30 is included to show that the change travels down more than one
    // level.
    for (const uint64_t id : {10, 11, 12, 30})
        EXPECT_NEAR(h.guide(id)->points.back().y, before.guide(id)->points.back().y + 0.1f, 2e-3f)
            << id;
    EXPECT_TRUE(sameBits(h.guide(20)->points, before.guide(20)->points)) << "another parent's";
}

TEST(GuideHierarchyRefresh, GuideTreesRefreshOnlyTheListedBranches) {
    GuideHierarchy h = smallGroom();
    h.refresh(nullptr);
    const GuideHierarchy before = h;
    for (Vec3f& p : h.editGuide(1)->points)
        p.x += 0.2f;
    // Unlike refreshDescendants, this call derives the listed guide too, here 10 and below it 30.
    // Sibling 11 keeps its old points although their common parent has moved, and the unknown id
    // 777 is skipped.
    h.refreshGuideTrees(nullptr, {10, 777});
    EXPECT_NEAR(h.guide(10)->points[0].x, before.guide(10)->points[0].x + 0.2f, 1e-5f);
    EXPECT_NEAR(h.guide(30)->points[0].x, before.guide(30)->points[0].x + 0.2f, 1e-5f);
    EXPECT_TRUE(sameBits(h.guide(11)->points, before.guide(11)->points)) << "a sibling";
}

// A level of `children` children of 4 primaries; the children's level runs on the pool from 8.
GuideHierarchy wideLevel(std::size_t children) {
    GuideHierarchy h;
    addTestGroup(h, 1, "a");
    addTestGroup(h, 2, "b", 1);
    // The primaries stand at x = -0.25, 0.1, 0.45 and 0.8. The even ones are ribbons and all four
    // are twisted, so neighbouring children in the level need different work.
    for (uint64_t p = 1; p <= 4; ++p) {
        const float x = -0.6f + 0.35f * static_cast<float>(p);
        HierarchyGuide& g = addTestGuide(h, p, 1, curvedStrand(x, 0.1f, domeHeight(x, 0.1f), 9));
        g.tube.shape = p % 2 == 0 ? 1 : 0;
        g.tube.twist = {0.0f, 0.4f};
    }
    // Child k depends on k alone and goes to parent 1 + k % 4. A level with one more child is thus
    // the same level with one guide appended at the end.
    for (std::size_t k = 0; k < children; ++k) {
        const float a = 0.37f * static_cast<float>(k);
        addTestChild(h, 100 + k, 2, 1 + k % 4, 0.8f * std::cos(a), 0.8f * std::sin(a));
    }
    return h;
}

// A level one guide short of the pool's, or of 63, against the same level one guide longer,
// pooled at any thread count: the guides they share come out with the same bits.
TEST(ConcurrentGuideHierarchyRefresh, ParallelLevelEqualsSerialLevel) {
    const ScalpMesh scalp = curvedScalp();
    for (const std::size_t threads : {1, 2, 8}) {
        setThreadCount(threads);
        // From 7 to 8 children the work moves from the plain loop to the pool.
        for (const std::size_t shorter : {7, 63}) {
            SCOPED_TRACE(std::to_string(shorter) + " children at " + std::to_string(threads) +
                         " threads");
            GuideHierarchy serial = wideLevel(shorter);
            GuideHierarchy parallel = wideLevel(shorter + 1);
            serial.refresh(&scalp);
            parallel.refresh(&scalp);
            // The extra child was added last, so removing it leaves the two lists with the same
            // guides in the same order.
            parallel.guides.pop_back();
            expectSameGuides(serial, parallel);
        }
    }
    // The thread count outlives the test, so it is not left at 8 for the tests that run
    // afterwards.
    setThreadCount(0);
}

// Extra twist needs two things at once: a tube that is not round and a path near the scalp.
// Primary 1 meets only the second and must get none; the ribbon meets both and gets one value for
// each of its eight points.
TEST(GuideHierarchyRefresh, RollOnlyForShapedTubesNearTheScalp) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h = smallGroom();
    h.guides[0].points[2].z -= 0.1f; // round, and passing close to the scalp
    h.refresh(&scalp);
    EXPECT_TRUE(h.guide(1)->tube.extraTwist.empty()) << "round";
    EXPECT_EQ(h.guide(2)->tube.extraTwist.size(), 8u) << "a ribbon lying along the scalp";
}

TEST(GuideHierarchyRefresh, ReorientFrameLaysFrameUpAcrossTheGuide) {
    const ScalpMesh scalp = curvedScalp();
    GuideHierarchy h = smallGroom();
    h.refresh(&scalp);
    HierarchyGuide* g = h.editGuide(1);
    // Points the up vector along the guide, where it has no part across it. Only a real
    // recomputation can then pass the checks below.
    g->frameUp = normalized(g->points[1] - g->points[0]);
    // A one-time request: refresh carries it out and clears the flag.
    g->reorientFrame = true;
    h.refresh(&scalp);
    const HierarchyGuide& now = *h.guide(1);
    EXPECT_FALSE(now.reorientFrame);
    const Vec3f normal = scalp.normalAt(now.root);
    expectNear(now.frameUp, orientFrameUp(now.points, normal, Vec3f{}), 1e-6f, "across");
    EXPECT_NEAR(dot(now.frameUp, normal), 0.0f, 1e-5f);
    // The flag is now off, so this refresh must bring the new up vector back from what was stored
    // and not work it out again.
    GuideHierarchy again = h;
    again.refresh(&scalp);
    expectNear(again.guide(1)->frameUp, now.frameUp, 1e-6f, "kept through frameUpLocal");
}

TEST(GuideHierarchyRefresh, WithoutAScalpPrimariesStayAsDrawn) {
    GuideHierarchy h = smallGroom();
    const GuideHierarchy drawn = h;
    h.refresh(nullptr);
    const ScalpMesh empty;
    // A mesh without triangles must act like no scalp at all: no roots, and the topology stays 0.
    h.refresh(&empty);
    for (const uint64_t id : {1, 2}) {
        EXPECT_TRUE(sameBits(h.guide(id)->points, drawn.guide(id)->points)) << id;
        EXPECT_EQ(h.guide(id)->root.face, -1);
    }
    EXPECT_EQ(h.scalpTopology, 0u);
    // Children are derived from their parents even when there is no scalp to root them on.
    EXPECT_EQ(h.guide(10)->points.size(), 6u);
}

} // namespace
} // namespace velloran
