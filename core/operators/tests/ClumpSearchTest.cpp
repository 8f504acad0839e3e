/*
 * Checks which center a strand joins, without running the whole operator. Each test builds centers
 * at chosen roots with Search, adds strands, fills a SearchSetup with the one restriction it is
 * about (parts, regions or feathers) and asks ClumpSearch::assign for the index of the center, or
 * kNoClump. The setup holds references and raw pointers into the test's own data, so that data
 * must be complete before the search is built and must outlive it.
 */
#include "operators/clump/ClumpSearch.h"
#include "clumpFixtures.h"
#include "guides/PartSet.h"
#include "mesh/SubdividedSurface.h"
#include "operators/clump/ClumpCenterSet.h"
#include "operators/clump/ClumpCenters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// Centres of two points rising from the given roots, and strands rooted where asked.
struct Search {
    // Kept beside the centers built from it, because the feather test changes the guides'
    // attributes through it after the centers are made and expects the search to see the new
    // values.
    ClumpCenterSet set;
    ClumpCenters centers;
    std::shared_ptr<StrandSet> strands = std::make_shared<StrandSet>();

    // Center c comes from roots[c], so the numbers returned by assign are positions in this list
    // and not the guide ids, which start at 50.
    explicit Search(const std::vector<Vec3f>& roots) {
        auto guides = std::make_shared<GuideSet>();
        for (std::size_t c = 0; c < roots.size(); ++c)
            guides->addGuide(50 + c, optest::straightUp(roots[c], 2, 0.5f));
        set.guides = guides;
        centers = clumpCenters(set, false, SubdividedSurface(nullptr));
    }

    // Uses the current count as the strand's id and returns its index, the number that assign
    // takes and that per-strand arrays follow.
    uint64_t addStrand(Vec3f root) {
        return strands->addStrand(strands->strandCount(), optest::straightUp(root, 3, 0.5f), {},
                                  {});
    }
};

// A part line along x = 10 from y = 2 to y = 18 on a flat 20 x 20 scalp.
std::shared_ptr<const PartLines> partAlongXIsTen(const ScalpMesh& scalp) {
    PartSet parts;
    PartSet::Part part{"middle", {}};
    // One point per row at column 10, from triangle 2 * (2 * 20 + 10) = 100 to 2 * (18 * 20 + 10)
    // = 740. The line stops short of the scalp's edge so that a strand can lie beyond its end.
    for (int j = 2; j <= 18; ++j)
        part.points.push_back(StrandRoot{2 * (j * 20 + 10), 0.0f, 0.0f});
    parts.parts.push_back(part);
    return std::make_shared<const PartLines>(parts, scalp);
}

TEST(ClumpSearch, NeverJoinsACentreAcrossAPartUnlessAllSixteenNearestAreAcross) {
    const auto scalp = optest::flatSquaresScalp(20, 1.0f);
    const auto parts = partAlongXIsTen(*scalp);
    struct Case {
        std::string what;
        std::vector<Vec3f> centers;
        Vec3f strand;
        uint32_t joins;
    };
    std::vector<Vec3f> sixteenAcross;
    // Sixteen centers from x = 10.2 to 11.7, all on the far side of the part from a strand at x =
    // 9.8.
    for (int c = 0; c < 16; ++c)
        sixteenAcross.push_back({10.2f + 0.1f * c, 10.0f, 0.0f});
    std::vector<Vec3f> oneOnItsSide = sixteenAcross;
    // Inserted at index 5, so that the right answer cannot be mistaken for index 0, the nearest.
    // At 0.8 from the strand at x = 9.8 it is well within the nearest sixteen.
    oneOnItsSide.insert(oneOnItsSide.begin() + 5, {9.0f, 10.0f, 0.0f});
    std::vector<Vec3f> oneBeyond = sixteenAcross;
    // At 4.8 from the strand this center is farther than all sixteen across, the last of which is
    // 1.9 away. It is therefore the seventeenth nearest and is not considered, though it is on the
    // right side.
    oneBeyond.push_back({5.0f, 10.0f, 0.0f});
    const Case cases[] = {
        {"the nearest on its side", oneOnItsSide, {9.8f, 10.0f, 0.0f}, 5},
        {"all sixteen nearest across: the nearest", oneBeyond, {9.8f, 10.0f, 0.0f}, 0},
        {"beyond the line's end: the nearest", oneOnItsSide, {9.8f, 19.5f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        Search search(c.centers);
        std::vector<PartHit> centerParts;
        // One entry per center in the order of the anchors, since the search pairs them by index.
        for (const Vec3f& anchor : search.centers.anchors)
            centerParts.push_back(parts->nearest(anchor, ""));
        const uint64_t i = search.addStrand(c.strand);
        SearchSetup setup{*search.strands, search.centers};
        setup.parts = parts.get();
        setup.centerParts = &centerParts;
        EXPECT_EQ(ClumpSearch(setup).assign(i, c.strand), c.joins) << c.what;
        SearchSetup ignoringParts{*search.strands, search.centers};
        EXPECT_EQ(ClumpSearch(ignoringParts).assign(i, c.strand), 0u)
            << c.what << ": without parts, the nearest";
    }
}

TEST(ClumpSearch, KeepsStrandsToTheCentresOfTheirOwnRegion) {
    Search search({{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}});
    // One region per center. The last is NaN, a center without a usable region.
    const std::vector<float> centerRegions = {1.0f, 2.0f, std::nanf("")};
    struct Case {
        Vec3f root;
        float region;
        uint32_t joins;
    };
    // Distance gives way to the region: the strand at 9.5 with region 1 joins center 0, though
    // center 2 is only 0.5 away. Region 3 has no center, and a NaN region matches nothing, not
    // even the NaN center beside it.
    const Case cases[] = {
        {{0.5f, 0.0f, 0.0f}, 1.0f, 0},
        {{0.5f, 0.0f, 0.0f}, 2.0f, 1},
        {{9.5f, 0.0f, 0.0f}, 1.0f, 0},
        {{9.5f, 0.0f, 0.0f}, 3.0f, kNoClump},
        {{9.5f, 0.0f, 0.0f}, std::nanf(""), kNoClump},
    };
    std::vector<float> regions;
    for (const Case& c : cases) {
        search.addStrand(c.root);
        regions.push_back(c.region);
    }
    // Given region 1, which has a center, so that only its lack of points can leave it unclumped.
    const uint64_t empty = search.strands->addStrand(99, {}, {}, {});
    regions.push_back(1.0f);
    SearchSetup setup{*search.strands, search.centers};
    // Taken after the last push_back, because a growing vector moves its storage and would leave
    // this pointer dangling.
    setup.regionValues = regions.data();
    setup.centerRegions = &centerRegions;
    const ClumpSearch clumps(setup);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(clumps.assign(i, cases[i].root), cases[i].joins) << "strand " << i;
    EXPECT_EQ(clumps.assign(empty, {}), kNoClump) << "a strand without points";
}

TEST(ClumpSearch, KeepsBarbsToTheCentresOfTheirOwnFeatherAndSide) {
    Search search({{0.0f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
    // The set holds its guides as const, but Search created the object as non-const, so writing
    // through the cast is well defined.
    auto& guides = const_cast<GuideSet&>(*search.set.guides);
    // Feather and side of each center. The first two share a feather and differ in side, and the
    // third belongs to another feather.
    const float keys[3][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {2.0f, 1.0f}};
    for (std::size_t c = 0; c < 3; ++c) {
        guides.guides[c].attributes["featherId"] = keys[c][0];
        guides.guides[c].attributes["side"] = keys[c][1];
    }
    struct Case {
        float feather;
        float side;
        float shaft;
        uint32_t joins;
    };
    // Each strand is rooted at x = 0.1, midway between the first two centers, so distance cannot
    // explain the answers. A feather value of 1.2 still counts as feather 1, while a shaft, a
    // feather without a center and a NaN feather join nothing.
    const Case cases[] = {
        {1.2f, 1.0f, 0.0f, 0},        {1.0f, -1.0f, 0.0f, 1},
        {2.0f, 1.0f, 0.0f, 2},        {1.0f, 1.0f, 1.0f, kNoClump},
        {3.0f, 1.0f, 0.0f, kNoClump}, {std::nanf(""), 1.0f, 0.0f, kNoClump},
    };
    std::vector<float> feathers, sides, shafts;
    for (const Case& c : cases) {
        search.addStrand({0.1f, 0.0f, 0.0f});
        feathers.push_back(c.feather);
        sides.push_back(c.side);
        shafts.push_back(c.shaft);
    }
    // Channels are filled after all strands are added, since each needs one value per strand in
    // strand order.
    search.strands->addStrandChannel("featherId", 0.0f) = feathers;
    search.strands->addStrandChannel("side", 0.0f) = sides;
    search.strands->addStrandChannel("isShaft", 0.0f) = shafts;
    SearchSetup setup{*search.strands, search.centers};
    setup.featherGrouping = true;
    const ClumpSearch clumps(setup);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(clumps.assign(i, {}), cases[i].joins) << "strand " << i;
}

} // namespace
} // namespace velloran
