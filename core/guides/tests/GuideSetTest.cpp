/*
 * Checks the guide container: the defaults of a new record, which fields the content hash covers,
 * and how guides are attached to a scalp and turned to grow away from it. The tests share one
 * small set of three guides, built afresh for each use, so that a hash can be compared with that
 * of an unchanged twin. The same twin serves to show that a scalp without triangles leaves the set
 * alone.
 */
#include "guides/GuideSet.h"

#include "guides/tests/hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/expectNear.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <functional>

namespace velloran {
namespace {

using testkit::expectNear;
using testkit::twoTriangleFloor;

// Barycentric round trips may move a coordinate by a few ulps.
GuideSet makeGuides() {
    // Guide 11 stands upright above the floor and carries attributes, guide 12 lies flat at height
    // 0.5, and guide 13 has no points. The references are finished with before the next addGuide,
    // in case growing the set moves the records.
    GuideSet set;
    Guide& a = set.addGuide(11, {{0.25f, 0.5f, 1}, {0.25f, 0.5f, 2}, {0.25f, 0.5f, 3}});
    a.attributes["clump"] = 0.5f;
    a.pointAttributes["width"] = {1, 2, 3};
    Guide& b = set.addGuide(12, {{1, 1, 0.5f}, {1, 2, 0.5f}});
    b.level = 1;
    set.addGuide(13, {});
    return set;
}

TEST(GuideSet, AddGuideAppendsADefaultRecord) {
    GuideSet set;
    Guide& guide = set.addGuide(7, {{1, 2, 3}});
    EXPECT_EQ(&guide, &set.guides.back());
    EXPECT_EQ(guide.id, 7u);
    EXPECT_EQ(guide.points.size(), 1u);
    // Face -1 marks a guide that is not attached to a triangle yet.
    EXPECT_EQ(guide.root.face, -1);
    EXPECT_FALSE(guide.hasTube);
    EXPECT_EQ(guide.frameUp, (Vec3f{1, 0, 0}));
    EXPECT_EQ(guide.level, 0);
}

TEST(GuideSet, TheDisplayColourStartsClearAndStaysOutOfTheHash) {
    GuideSet coloured = makeGuides();
    EXPECT_FALSE(coloured.hasColor);
    coloured.color = {0.25f, 0.85f, 0.55f};
    coloured.hasColor = true;
    EXPECT_EQ(coloured.contentHash(), makeGuides().contentHash());
}

TEST(GuideSet, ContentHashSeesEveryGuideField) {
    EXPECT_EQ(GuideSet{}.contentHash(), hashMix(0));
    const uint64_t base = makeGuides().contentHash();
    // Two sets built separately agree, so the hash depends on content and not on addresses.
    EXPECT_EQ(makeGuides().contentHash(), base);

    // Each entry makes one change that must show in the hash. Order counts, as the swapped guides
    // show, and a null relatedGuides differs from an empty list.
    const std::vector<std::pair<const char*, std::function<void(GuideSet&)>>> changes = {
        {"a guide more", [](GuideSet& s) { s.addGuide(14, {}); }},
        {"a coordinate", [](GuideSet& s) { s.guides[0].points[1].y = 0.75f; }},
        {"an attribute value", [](GuideSet& s) { s.guides[0].attributes["clump"] = 0.25f; }},
        {"an attribute name",
         [](GuideSet& s) {
             // The value stays 0.5 under the new key, so the name alone differs.
             s.guides[0].attributes.erase("clump");
             s.guides[0].attributes["clumps"] = 0.5f;
         }},
        {"a point value", [](GuideSet& s) { s.guides[0].pointAttributes["width"][2] = 4; }},
        {"swapped guides", [](GuideSet& s) { std::swap(s.guides[0], s.guides[1]); }},
        {"a level", [](GuideSet& s) { s.guides[1].level = 2; }},
        {"a root",
         [](GuideSet& s) {
             s.guides[2].root = {0, 0.5f, 0};
         }},
        {"an id", [](GuideSet& s) { s.guides[2].id = 99; }},
        {"a tube", [](GuideSet& s) { s.guides[1].hasTube = true; }},
        {"empty related guides",
         [](GuideSet& s) { s.relatedGuides = std::make_shared<const std::vector<Guide>>(); }},
        {"related guides",
         [](GuideSet& s) {
             s.relatedGuides = std::make_shared<const std::vector<Guide>>(1, Guide{});
         }},
    };
    for (const auto& [what, change] : changes) {
        // A fresh set for each change, so that one cannot hide or help another.
        GuideSet set = makeGuides();
        change(set);
        EXPECT_NE(set.contentHash(), base) << what;
    }

    // Without a tube, frameUp and the extra twist are not part of the guide.
    GuideSet untubed = makeGuides();
    untubed.guides[0].frameUp = {0, 1, 0};
    untubed.guides[0].tube.extraTwist = {0.5f};
    EXPECT_EQ(untubed.contentHash(), base);

    GuideSet tubed = makeGuides();
    tubed.guides[0].hasTube = true;
    // Switching the tube on changes the hash by itself, so the tube fields are compared with this
    // value and not with base.
    const uint64_t withTube = tubed.contentHash();
    for (const auto& change :
         std::vector<std::function<void(Guide&)>>{[](Guide& g) {
                                                      g.frameUp = {0, 1, 0};
                                                  },
                                                  [](Guide& g) { g.tube.extraTwist = {0.5f}; },
                                                  [](Guide& g) { g.tube.width = {0.2f}; }}) {
        GuideSet set = tubed;
        change(set.guides[0]);
        EXPECT_NE(set.contentHash(), withTube);
    }
}

TEST(GuideSet, AttachSnapsGuidesWithPoints) {
    GuideSet set = makeGuides();
    // Guide 13 has no first point to snap, so the root set by hand here must survive the attach.
    set.guides[2].root = {1, 0.25f, 0.25f};
    set.attachToScalp(twoTriangleFloor());
    EXPECT_GE(set.guides[0].root.face, 0);
    EXPECT_EQ(set.guides[0].points[0], (Vec3f{0.25f, 0.5f, 0}));
    // The whole guide moves with its root: the root drops from z = 1 to 0, and the tip from 3 to
    // 2.
    EXPECT_EQ(set.guides[0].points[2], (Vec3f{0.25f, 0.5f, 2}));
    // Compared with a tolerance because the position is rebuilt from the stored triangle
    // coordinates.
    expectNear(twoTriangleFloor().positionAt(set.guides[1].root), {1, 1, 0}, 1e-6f);
    EXPECT_EQ(set.guides[2].root, (StrandRoot{1, 0.25f, 0.25f}));

    GuideSet untouched = makeGuides();
    const uint64_t before = untouched.contentHash();
    // One vertex and no triangles: there is nothing to attach to, and both calls must leave the
    // set as it was.
    const ScalpMesh noTriangles({{0, 0, 0}}, {});
    untouched.attachToScalp(noTriangles);
    untouched.orientRootsToScalp(noTriangles);
    EXPECT_EQ(untouched.contentHash(), before);
}

TEST(GuideSet, OrientTurnsGuidesGrownTowardsTheScalp) {
    GuideSet set = makeGuides();
    // The guide now runs from z = 3 down to 1, tip first. The widths are reversed too, so that
    // they stay with their points.
    std::reverse(set.guides[0].points.begin(), set.guides[0].points.end());
    std::reverse(set.guides[0].pointAttributes["width"].begin(),
                 set.guides[0].pointAttributes["width"].end());
    set.orientRootsToScalp(twoTriangleFloor());
    // Turned back to 1, 2, 3 and then snapped down by 1. The widths below must turn together with
    // the points.
    EXPECT_EQ(set.guides[0].points,
              (std::vector<Vec3f>{{0.25f, 0.5f, 0}, {0.25f, 0.5f, 1}, {0.25f, 0.5f, 2}}));
    EXPECT_EQ(set.guides[0].pointAttributes["width"], (std::vector<float>{1, 2, 3}));
    EXPECT_GE(set.guides[0].root.face, 0);
    // A guide lying flat is left as it is, and attached.
    expectNear(set.guides[1].points[0], {1, 1, 0}, 1e-6f);
    expectNear(set.guides[1].points[1], {1, 2, 0}, 1e-6f);
}

} // namespace
} // namespace velloran
