/*
 * Edits existing hierarchies and checks the state left behind: removals, attributes, parents,
 * locks, new points, cross-sections and frames. Following children carry offsets against their
 * parent, while primaries and locked guides carry a root-local shape that refresh fills in, so
 * many tests edit, refresh and then read. The setPoints overload for lists is held to the result
 * of single calls in the same order, at several thread counts. Repeated edits must also leave
 * roots exactly where they were, since small shifts would add up.
 */
#include "guides/GuideHierarchy.h"

#include "guides/tests/editFixtures.h"
#include "mesh/ScalpMesh.h"
#include "mesh/noDistanceLimit.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

using testkit::curvedStrand;
using testkit::EditFixture;
using testkit::pointsOf;
using testkit::sameBits;

TEST(GuideHierarchyEditing, RemovingGuidesAndGroupsTakesDescendants) {
    EditFixture f;
    GuideHierarchy guides = f.h;
    // Guide 2 takes its child 12 and grandchild 13 with it, and the unknown id 999 is ignored. The
    // edit is made on a copy because the group removal below needs the full fixture.
    guides.removeGuides({2, 999});
    for (const uint64_t gone : {2u, 12u, 13u})
        EXPECT_EQ(guides.guide(gone), nullptr) << gone;
    for (const uint64_t kept : {1u, 10u, 11u})
        ASSERT_NE(guides.guide(kept), nullptr) << kept;

    f.h.removeGroup(f.roots);
    ASSERT_EQ(f.h.groups.size(), 1u);
    EXPECT_EQ(f.h.groups[0].name, "empty");
    EXPECT_TRUE(f.h.guides.empty());
    // An unknown group id is ignored.
    f.h.removeGroup(99);
    EXPECT_EQ(f.h.groups.size(), 1u);
}

TEST(GuideHierarchyEditing, RemovingAKidsGroupKeepsTheIndexRight) {
    EditFixture f;
    f.h.removeGroup(f.kids);
    EXPECT_EQ(f.h.groups.size(), 2u);
    ASSERT_EQ(f.h.guides.size(), 2u);
    // Removing guides shifts the slots of those after them, so a stale index would return a guide
    // with another id, or none.
    for (const uint64_t id : {1u, 2u})
        EXPECT_EQ(f.h.guide(id)->id, id);
}

TEST(GuideHierarchyEditing, AttributesRenamedAndRemoved) {
    EditFixture f;
    // Renaming to the same name must keep the attribute; adding the new name and then erasing the
    // old would lose it.
    f.h.renameAttribute("a", "a");
    f.h.renameAttribute("pa", "pb");
    EXPECT_EQ(f.h.attributeNames(), (std::vector<std::string>{"a", "pb"}));
    f.h.removeAttribute("a");
    f.h.removeAttribute("never");
    EXPECT_EQ(f.h.attributeNames(), std::vector<std::string>{"pb"});
    f.h.renameGroup(f.kids, "kids");
    // A change of case alone must still take effect.
    f.h.renameGroup(f.kids, "Kids");
    EXPECT_EQ(f.h.group(f.kids)->name, "Kids");
}

// Two values on a guide of five points become five, linear from the first to the second; an
// empty list erases.
TEST(GuideHierarchyEditing, PointAttributeResampledToThePoints) {
    GuideHierarchy h;
    const uint32_t g = h.addGroup("g", 0);
    h.addGuide(g, curvedStrand(0, 0, 0, 5), {}, 1);
    h.setPointAttribute(1, "p", {1.0f, 2.0f});
    EXPECT_EQ(h.guide(1)->pointAttributes.at("p"),
              (std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f}));
    // New points resample the stored values too: the five values are read at 0, 0.5 and 1 along
    // the list, giving 1, 1.5 and 2.
    h.setPoints(1, curvedStrand(0, 0, 0, 3));
    EXPECT_EQ(h.guide(1)->pointAttributes.at("p"), (std::vector<float>{1.0f, 1.5f, 2.0f}));
    h.setPointAttribute(1, "p", {});
    EXPECT_TRUE(h.guide(1)->pointAttributes.empty());
    // Setting values on an unknown guide does nothing, and in particular does not register the
    // attribute names.
    h.setPointAttribute(99, "p", {1.0f});
    h.setAttribute(99, "q", 1.0f);
    EXPECT_FALSE(h.hasAttributes());
}

TEST(GuideHierarchyEditing, ReparentingAndLocking) {
    EditFixture f;
    const std::vector<Vec3f> before = pointsOf(f.h, 10);
    // An unlocked child keeps its points through new offsets against the new parent.
    f.h.reparent({10}, 2);
    EXPECT_EQ(f.h.guide(10)->parent, 2u);
    // The refresh rebuilds the points from the new offsets, so closeness to the old points shows
    // that the offsets were computed against guide 2.
    f.h.refresh(&f.scalp);
    const std::vector<Vec3f> after = pointsOf(f.h, 10);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(length(after[i] - before[i]), 0.0f, 1e-4f) << i;

    // A locked child keeps empty offsets and loses its root-local shape.
    ASSERT_NE(f.h.lockGuide(11), nullptr);
    EXPECT_TRUE(f.h.guide(11)->offsets.empty());
    // The root-local shape exists only after a refresh; without this one the later check that
    // reparenting clears it would prove nothing.
    f.h.refresh(&f.scalp);
    EXPECT_FALSE(f.h.guide(11)->rootLocal.empty());
    const std::vector<Vec3f> locked = pointsOf(f.h, 11);
    f.h.reparent({11}, 2);
    EXPECT_TRUE(f.h.guide(11)->offsets.empty());
    EXPECT_TRUE(f.h.guide(11)->rootLocal.empty());
    // Reparenting itself leaves a locked guide's points untouched, hence the exact comparison
    // before any refresh.
    EXPECT_EQ(pointsOf(f.h, 11), locked);

    EXPECT_EQ(f.h.lockGuide(999), nullptr);
    // A primary has no parent to be locked against: the call returns the guide but leaves it
    // unlocked.
    EXPECT_FALSE(f.h.lockGuide(1)->locked);
    ASSERT_NE(f.h.unlockGuide(11), nullptr);
    EXPECT_FALSE(f.h.guide(11)->locked);
    // Unlocking measures offsets against the present parent, guide 2, one for each of its points.
    EXPECT_EQ(f.h.guide(11)->offsets.size(), f.h.guide(2)->points.size());
    // An empty list is accepted and changes nothing.
    f.h.reparent({}, 2);
}

// An unlocked child whose parent is gone keeps its offsets when given new points.
TEST(GuideHierarchyEditing, SetPointsWithoutTheParentKeepsOffsets) {
    EditFixture f;
    // Erases from the vector directly because removeGuides would take the children along. The
    // slots shift by one, so the index must be rebuilt by hand before the next lookup.
    f.h.guides.erase(f.h.guides.begin()); // guide 1, leaving 10 and 11 orphaned
    f.h.rebuildIndex();
    const std::vector<Vec3f> offsets = f.h.guide(10)->offsets;
    f.h.setPoints(10, curvedStrand(0, 0, 0.3f, 3));
    EXPECT_EQ(f.h.guide(10)->offsets, offsets);
    EXPECT_EQ(pointsOf(f.h, 10).size(), 3u);
    // Unlocking a guide that has no parent to measure against still returns the guide, not null.
    EXPECT_EQ(f.h.unlockGuide(10), f.h.guide(10));
}

// Many primaries on the dome, each with one following child (ids 1000 + its parent's).
GuideHierarchy manyFamilies(const ScalpMesh& scalp, int side) {
    // The primaries form a grid starting at -0.6 with a step of 1.2 / side: for side 12 the step
    // is 0.1, so i = 13 lies in column 1, row 1, at (-0.5, -0.5).
    GuideHierarchy h;
    const uint32_t roots = h.addGroup("roots", 0);
    const uint32_t kids = h.addGroup("kids", roots);
    for (int i = 0; i < side * side; ++i) {
        const float x = -0.6f + 1.2f * static_cast<float>(i % side) / static_cast<float>(side);
        const float y = -0.6f + 1.2f * static_cast<float>(i / side) / static_cast<float>(side);
        h.addGuide(roots, curvedStrand(x, y, 0.2f, 6), {}, static_cast<uint64_t>(i + 1));
    }
    // Set after the primaries are in, so that the children get 1001, 1002 and so on in parent
    // order. This needs side * side to be at most 1000; from side 32 on the primaries' ids would
    // run into the children's.
    h.nextGuideId = 1001;
    for (int i = 0; i < side * side; ++i)
        h.addChildGuide(kids, static_cast<uint64_t>(i + 1),
                        curvedStrand(-0.58f + 1.2f * static_cast<float>(i % side) / side,
                                     -0.6f + 1.2f * static_cast<float>(i / side) / side, 0.2f, 6));
    // Leaves roots and root-local shapes filled in, so that the tests edit a settled hierarchy.
    h.refresh(&scalp);
    return h;
}

// Listed new points end as setPoints one guide after another would leave them, at 1, 2 and 8
// threads: primaries alone and children alone go to the pool (same and other point counts),
// parents listed with their children and a guide listed twice are taken in order.
TEST(ConcurrentGuideHierarchyEditing, ListedPointsEqualOneGuideAfterAnother) {
    const ScalpMesh scalp = testkit::curvedScalp();
    const GuideHierarchy original = manyFamilies(scalp, 12);
    struct Case {
        const char* name;
        std::vector<uint64_t> ids;
    };
    std::vector<Case> cases{{"primaries", {}},
                            {"children", {}},
                            {"parents, then children", {}},
                            {"children, then parents", {}},
                            {"twice", {}}};
    // 144 is 12 * 12, the number of families built above, and must change with it.
    for (uint64_t p = 1; p <= 144; ++p) {
        cases[0].ids.push_back(p);
        cases[1].ids.push_back(1000 + p);
    }
    cases[2].ids = cases[0].ids;
    cases[2].ids.insert(cases[2].ids.end(), cases[1].ids.begin(), cases[1].ids.end());
    cases[3].ids = cases[1].ids;
    cases[3].ids.insert(cases[3].ids.end(), cases[0].ids.begin(), cases[0].ids.end());
    cases[4].ids = cases[0].ids;
    // Guide 7 is now listed at k = 6 and k = 144 with different shapes, so the result shows
    // whether the later list wins.
    cases[4].ids.push_back(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<Vec3f>> lists;
        for (std::size_t k = 0; k < c.ids.size(); ++k) {
            const Vec3f root = original.guide(c.ids[k])->points[0];
            // One list in three has four points and the others six, so guides that keep their
            // point count are mixed with guides that change it. The last argument grows with k to
            // make the lists differ.
            lists.push_back(curvedStrand(root.x, root.y, root.z, k % 3 == 0 ? 4 : 6,
                                         0.5f + 0.001f * static_cast<float>(k)));
        }
        // The reference result comes from single calls in list order.
        GuideHierarchy expected = original;
        for (std::size_t k = 0; k < c.ids.size(); ++k)
            expected.setPoints(c.ids[k], lists[k]);
        for (const std::size_t threads : {1u, 2u, 8u}) {
            GuideHierarchy listed = original;
            // The call empties the lists it is given, so each thread count needs a fresh copy.
            std::vector<std::vector<Vec3f>> given = lists;
            // runWithThreads takes a plain function and a context pointer, so the arguments travel
            // in this struct. It only points at locals, which must outlive the run.
            struct Run {
                GuideHierarchy* h;
                const std::vector<uint64_t>* ids;
                std::vector<std::vector<Vec3f>>* points;
                static void call(void* ctx) {
                    Run& r = *static_cast<Run*>(ctx);
                    r.h->setPoints(*r.ids, *r.points);
                }
            } run{&listed, &c.ids, &given};
            runWithThreads(threads, &Run::call, &run);
            EXPECT_EQ(listed.hash(), expected.hash()) << threads << " threads";
            for (std::size_t g = 0; g < original.guides.size(); ++g) {
                // The hash already covers the whole hierarchy; comparing points and offsets guide
                // by guide shows where a difference lies.
                ASSERT_EQ(listed.guides[g].points, expected.guides[g].points) << g;
                ASSERT_EQ(listed.guides[g].offsets, expected.guides[g].offsets) << g;
            }
            // Each list is consumed, including the earlier one of a guide listed twice.
            for (const std::vector<Vec3f>& emptied : given)
                ASSERT_TRUE(emptied.empty());
        }
    }
}

// Primaries reshaped dab after dab on their own first points keep their roots and first
// points bit for bit (snapped afresh, a root moves by rounding every time), and a refresh after
// that changes nothing; a moved first point is snapped again.
TEST(GuideHierarchyEditing, NewPointsOnTheSameFirstPointKeepTheRoot) {
    const ScalpMesh scalp = testkit::curvedScalp();
    const GuideHierarchy original = manyFamilies(scalp, 6);
    std::vector<uint64_t> primaries;
    for (uint64_t id = 1; id <= 36; ++id)
        primaries.push_back(id);
    struct Case {
        const char* name;
        bool listed;
        std::size_t count;
        // With two sets per refresh, the second meets a guide whose new points have not been
        // refreshed yet, and the root must be kept there as well.
        int setsPerRefresh;
    };
    const Case cases[] = {{"one guide at a time", false, 6, 1},
                          {"listed", true, 6, 1},
                          {"another point count", true, 9, 1},
                          {"twice before a refresh", false, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideHierarchy h = original;
        for (int dab = 1; dab <= 4; ++dab) {
            for (int set = 0; set < c.setsPerRefresh; ++set) {
                std::vector<std::vector<Vec3f>> lists;
                for (const uint64_t id : primaries) {
                    // Read from the edited hierarchy and not from the original, so that any drift
                    // in one dab feeds the next and adds up over the four.
                    const Vec3f first = h.guide(id)->points.front();
                    lists.push_back(curvedStrand(first.x, first.y, first.z, c.count,
                                                 0.5f + 0.02f * static_cast<float>(dab) +
                                                     0.005f * static_cast<float>(set)));
                }
                if (c.listed)
                    h.setPoints(primaries, lists);
                else
                    for (std::size_t k = 0; k < primaries.size(); ++k)
                        h.setPoints(primaries[k], lists[k]);
            }
            h.refreshGuideTrees(&scalp, primaries);
        }
        for (const uint64_t id : primaries) {
            const HierarchyGuide& now = *h.guide(id);
            const HierarchyGuide& old = *original.guide(id);
            EXPECT_EQ(now.root, old.root) << id;
            // Compares bits because == on floats would let -0 pass for 0.
            EXPECT_TRUE(sameBits({now.points.front()}, {old.points.front()})) << id;
            // The root must be kept while the root-local shape is still rebuilt for the new point
            // count.
            EXPECT_EQ(now.rootLocal.size(), c.count) << id;
            // Guards against passing for the wrong reason: had the new points been ignored, the
            // root checks above would hold too.
            EXPECT_FALSE(sameBits(now.points, old.points)) << id;
        }
        GuideHierarchy again = h;
        again.refresh(&scalp);
        for (std::size_t g = 0; g < h.guides.size(); ++g) {
            EXPECT_EQ(again.guides[g].root, h.guides[g].root) << h.guides[g].id;
            EXPECT_TRUE(sameBits(again.guides[g].points, h.guides[g].points)) << h.guides[g].id;
        }
    }
    GuideHierarchy h = original;
    const Vec3f moved = h.guide(1)->points.front() + Vec3f{0.05f, 0.0f, 0.0f};
    h.setPoints(1, curvedStrand(moved.x, moved.y, moved.z, 6));
    h.refreshGuideTrees(&scalp, {1});
    // The root is expected where the moved point, as given, falls on the scalp, and the next check
    // makes sure that this is a different place from before.
    EXPECT_EQ(h.guide(1)->root, scalp.closestPoint(moved, kNoDistanceLimit).location);
    EXPECT_NE(h.guide(1)->root, original.guide(1)->root);
}

// A new shaped cross-section re-fits the frame only on a primary without children.
TEST(GuideHierarchyEditing, SetTubeReorientsOnlyChildlessPrimaries) {
    EditFixture f;
    // Added after the fixture's own guides, so it is the last in the vector; the direct access
    // through back() below relies on that.
    const uint64_t lone = f.h.addGuide(f.roots, curvedStrand(0, 0.5f, 0.2f, 4), {});
    TubeSpec ribbon;
    ribbon.shape = 1;
    f.h.setTube(1, ribbon);
    f.h.setTube(10, ribbon);
    f.h.setTube(lone, ribbon);
    // Guide 1 has children and guide 10 is a child, so both take the new shape but keep their
    // frames. Offsets are relative to the parent, so turning a parent's frame could swing its
    // children round.
    EXPECT_FALSE(f.h.guide(1)->reorientFrame);
    EXPECT_FALSE(f.h.guide(10)->reorientFrame);
    EXPECT_TRUE(f.h.guide(lone)->reorientFrame);
    EXPECT_EQ(f.h.guide(1)->tube.shape, 1);
    // Clears the request by hand, so that the next call shows whether setting an unchanged shape
    // raises it again.
    f.h.guides.back().reorientFrame = false;
    f.h.setTube(lone, ribbon); // the same shape again
    EXPECT_FALSE(f.h.guide(lone)->reorientFrame);
}

TEST(GuideHierarchyEditing, ReshapingTurnsTheFrameAndOnePointChangesNothing) {
    GuideHierarchy h;
    const uint32_t g = h.addGroup("g", 0);
    h.addGuide(g, {{0, 0, 0}, {0, 0, 1}}, {}, 1);
    // A known starting frame, so that the turn below has an exact expected result.
    h.editGuide(1)->frameUp = {1, 0, 0};
    const GuideHierarchy before = h;
    // One point gives no root direction to turn the frame by, so both calls leave points and frame
    // as they were.
    h.reshapeGuide(1, {{0, 0, 0}});
    h.setGuideShape(1, {{0, 0, 0}}, {0, 1, 0});
    EXPECT_EQ(h.guide(1)->points, before.guide(1)->points);
    EXPECT_EQ(h.guide(1)->frameUp, before.guide(1)->frameUp);

    // Root direction +z to +x turns frameUp +x to -z.
    h.reshapeGuide(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_NEAR(h.guide(1)->frameUp.z, -1.0f, 1e-6f);
    EXPECT_EQ(h.guide(1)->points.size(), 3u);
    h.setGuideShape(1, {{0, 0, 0}, {0, 2, 0}}, {0, 0, 1});
    // Here the frame is given by the caller and not turned from the old one. It is already a unit
    // vector across the +y root direction, so it comes back exactly.
    EXPECT_EQ(h.guide(1)->frameUp, (Vec3f{0, 0, 1}));
}

} // namespace
} // namespace velloran
