/*
 * Checks how strand roots are assigned to tube guides. `tubeFill` builds a table of tubes,
 * `assignTubes` fills in per strand the tube it lies in and a nearby tube with a weight, and
 * `writeTubeChannels` turns that into strand channels. The tests rely on one index rule: entry 0
 * is the usable guide without a tube, so the first tube of a case is number 1, and -1 means none.
 */
#include "operators/interpolate/assignTubes.h"

#include "guides/GuideSet.h"
#include "operators/interpolate/TubeFill.h"
#include "operators/interpolate/writeTubeChannels.h"
#include "operators/stableStrandIds.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace velloran {
namespace {

// A round tube guide of half-width `width` standing up z from (x, 0, 0), four long.
struct TubeGuide {
    float x;
    float width;
    int32_t level;
};

// One usable guide (which never gets a tube), then the tube guides as related guides.
std::unique_ptr<TubeFill> tubeFill(const std::vector<TubeGuide>& tubes) {
    GuideSet set;
    set.addGuide(1, {{50, 0, 0}, {50, 0, 4}});
    auto related = std::make_shared<std::vector<Guide>>();
    for (std::size_t k = 0; k < tubes.size(); ++k) {
        Guide guide;
        // Ids start at 100, clear of the usable guide's id 1. Tube k thus has id 100 + k but table
        // index k + 1.
        guide.id = 100 + k;
        guide.points = {{tubes[k].x, 0, 0}, {tubes[k].x, 0, 4}};
        guide.hasTube = true;
        guide.tube.width = {tubes[k].width, tubes[k].width};
        guide.level = tubes[k].level;
        related->push_back(guide);
    }
    set.relatedGuides = related;
    const std::vector<const Guide*> usable = {&set.guides[0]};
    return buildTubeFill(usable, set, 8, false, nullptr);
}

// Two-point strands rooted at the points.
StrandSet rootedAt(const std::vector<Vec3f>& roots) {
    StrandSet strands;
    // Strands get two points because a strand of one point is never given a tube.
    for (std::size_t i = 0; i < roots.size(); ++i)
        strands.addStrand(i, {roots[i], roots[i] + Vec3f{0, 0, 1}}, {}, StrandRoot{});
    return strands;
}

TEST(assignTubes, TheTubeTableListsAnEmptyTubePerUsableGuideFirst) {
    const auto fill = tubeFill({{0, 1, 0}, {5, 0, 0}});
    ASSERT_EQ(fill->tubes.size(), 3u);
    EXPECT_TRUE(fill->tubes[0].points.empty());
    EXPECT_EQ(fill->tubes[1].points.size(), 8u);
    EXPECT_EQ(fill->guideIds, (std::vector<uint64_t>{1, 100, 101}));
    // The root sits exactly on the zero-width tube at x = 5, so a tube without a section would be
    // caught taking it.
    assignTubes(rootedAt({{5, 0, 0}}), *fill, 0.25f);
    // Only the tube with a section takes strands and gets a number.
    EXPECT_EQ(fill->tubeIds[0], -1.0f);
    // The number given to a tube comes from its guide's id through `stableStrandIds`, not from its
    // table index.
    EXPECT_EQ(fill->tubeIds[1], stableStrandIds({100})[0]);
    EXPECT_EQ(fill->tubeIds[2], -1.0f);
    EXPECT_EQ(fill->inside[0], -1) << "a zero-width tube takes no strands";
}

// Level decides first, then relative depth, which is 1 on the axis and 0 on the outline, then
// table order. With equal levels 0.75 beats 1/6, so tube 1 wins, yet raising the second tube's
// level makes it win with 1/6. The outline itself counts as inside.
TEST(assignTubes, ARootLiesInTheHighestThenDeepestThenFirstTube) {
    struct Case {
        const char* name;
        std::vector<TubeGuide> tubes;
        Vec3f root;
        int32_t inside;
    };
    const Case cases[] = {
        // 0.75 deep in the level-1 tube, 1/6 deep in the level-2 one.
        {"higher level though shallower", {{0, 1, 1}, {0.5f, 0.3f, 2}}, {0.25f, 0, 0}, 2},
        {"same level: the deeper", {{0, 1, 1}, {0.5f, 0.3f, 1}}, {0.25f, 0, 0}, 1},
        {"same level and depth: the first", {{0, 1, 1}, {0, 1, 1}}, {0.5f, 0, 0}, 1},
        {"on the outline", {{0, 1, 1}}, {1, 0, 0}, 1},
        {"just outside", {{0, 1, 1}}, {1.01f, 0, 0}, -1},
        // The far wide tube makes cells large enough to hold both roots below.
        {"below the root within 4 half-widths", {{0, 1, 1}, {40, 3, 0}}, {0, 0, -3.5f}, 1},
        {"below the root beyond 4 half-widths", {{0, 1, 1}, {40, 3, 0}}, {0, 0, -4.5f}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fill = tubeFill(c.tubes);
        // A blend of 0 turns the soft edge off, so a root just outside gets neither a near tube
        // nor a weight.
        assignTubes(rootedAt({c.root}), *fill, 0.0f);
        EXPECT_EQ(fill->inside[0], c.inside);
        EXPECT_EQ(fill->near[0], -1) << "no soft edge";
        EXPECT_EQ(fill->nearWeight[0], 0.0f);
    }
}

// The weight falls smoothly from 1 at the outline to 0 at the soft edge, as 1 - (3t² - 2t³) with t
// the gap divided by the blend. A root at 1.8 is 0.2 from the outline of the tube at 3, so blend 1
// gives 1 - (0.12 - 0.016) = 0.896. At the edge itself the weight is 0 and the near tube is -1. A
// root already inside a tube can still lean toward one of a higher level.
TEST(assignTubes, ARootOutsideLeansTowardTheNearOutlineWithinTheSoftEdge) {
    struct Case {
        const char* name;
        std::vector<TubeGuide> tubes;
        Vec3f root;
        float tubeBlend;
        int32_t inside;
        int32_t near;
        float weight;
    };
    const Case cases[] = {
        {"halfway to the soft edge", {{0, 1, 1}}, {1.25f, 0, 0}, 0.5f, -1, 1, 0.5f},
        {"at the soft edge", {{0, 1, 1}}, {1.5f, 0, 0}, 0.5f, -1, -1, 0.0f},
        {"beyond the soft edge", {{0, 1, 1}}, {1.75f, 0, 0}, 0.5f, -1, -1, 0.0f},
        {"on the outline is inside", {{0, 1, 1}}, {1, 0, 0}, 0.5f, 1, -1, 0.0f},
        {"a soft edge above 1 counts as 1", {{0, 1, 1}}, {1.5f, 0, 0}, 3.0f, -1, 1, 0.5f},
        {"the nearer of two", {{0, 1, 1}, {3, 1, 1}}, {1.8f, 0, 0}, 1.0f, -1, 2, 0.896f},
        // Inside the level-2 tube only higher levels are looked at: none.
        {"a lower tube near", {{0, 1, 2}, {2.1f, 1, 1}}, {0.9f, 0, 0}, 1.0f, 1, -1, 0.0f},
        {"a higher tube near", {{0, 1, 1}, {2.1f, 1, 2}}, {0.9f, 0, 0}, 1.0f, 1, 2, 0.896f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fill = tubeFill(c.tubes);
        assignTubes(rootedAt({c.root}), *fill, c.tubeBlend);
        EXPECT_EQ(fill->inside[0], c.inside);
        EXPECT_EQ(fill->near[0], c.near);
        EXPECT_NEAR(fill->nearWeight[0], c.weight, 1e-5f);
    }
}

// Only the first strand qualifies. The others have a single point, a NaN or an infinite coordinate
// at the root, and must get -1 for both tubes even though the soft edge is at its widest.
TEST(assignTubes, StrandsOfOnePointOrWithoutAFiniteRootGetNoTube) {
    const auto fill = tubeFill({{0, 1, 1}});
    StrandSet strands = rootedAt({{0.5f, 0, 0}});
    strands.addStrand(7, {{0.5f, 0, 0}}, {}, StrandRoot{});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    strands.addStrand(8, {{nan, 0, 0}, {0.5f, 0, 1}}, {}, StrandRoot{});
    strands.addStrand(9, {{0.5f, 0, std::numeric_limits<float>::infinity()}, {0.5f, 0, 1}}, {},
                      StrandRoot{});
    assignTubes(strands, *fill, 1.0f);
    EXPECT_EQ(fill->inside, (std::vector<int32_t>{1, -1, -1, -1}));
    EXPECT_EQ(fill->near, (std::vector<int32_t>{-1, -1, -1, -1}));

    // Reads the assignment stored in the fill, so it has to follow `assignTubes` on the same
    // strands. Strands without a tube get -1 as id but 0 for both coordinates, so the id is what
    // tells them from a strand on the axis.
    writeTubeChannels(*fill, strands);
    const float id = stableStrandIds({100})[0];
    EXPECT_EQ(*strands.strandChannel("tubeId"), (std::vector<float>{id, -1, -1, -1}));
    EXPECT_EQ(*strands.strandChannel("tubeU"), (std::vector<float>{0.5f, 0, 0, 0}))
        << "a straight tube up z keeps x across";
    EXPECT_EQ(*strands.strandChannel("tubeV"), (std::vector<float>(4, 0.0f)));
}

} // namespace
} // namespace velloran
