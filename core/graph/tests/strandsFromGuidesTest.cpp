/*
 * Checks the conversion between guides and strands in both directions. strandsFromGuides joins the
 * guides' points into flat arrays and turns their attributes into channels, filling gaps with 0;
 * guidesFromStrands cuts the arrays apart again and can keep only the strands marked for preview.
 * The last test runs one after the other and expects the same data back.
 */
#include "graph/strandsFromGuides.h"
#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// A straight guide at the given x with its points at y = 0, 1, 2 and so on, so a point's position
// tells which guide and index it came from.
std::vector<Vec3f> line(int n, float x) {
    std::vector<Vec3f> points;
    for (int j = 0; j < n; ++j)
        points.push_back({x, static_cast<float>(j), 0.0f});
    return points;
}

TEST(StrandsFromGuides, EachGuideBecomesAStrandWithItsAttributesAsChannels) {
    // The guides differ in point count and attributes, so the result shows how gaps are filled.
    // Guide 7 has three points but only two values for "short", while guide 9 has a value for both
    // of its points.
    GuideSet guides;
    Guide& a = guides.addGuide(7, line(3, 1.0f));
    a.root = StrandRoot{2, 0.25f, 0.5f};
    a.attributes = {{"length", 2.0f}};
    a.pointAttributes = {{"curl", {1, 2, 3}}, {"short", {1, 2}}};
    Guide& b = guides.addGuide(9, line(2, 2.0f));
    b.attributes = {{"clumpId", 4.0f}, {"length", 5.0f}};
    b.pointAttributes = {{"short", {6, 7}}};

    const auto strands = strandsFromGuides(guides);
    ASSERT_TRUE(strands);
    std::string why;
    EXPECT_TRUE(strands->validate(&why)) << why;
    EXPECT_EQ(strands->ids.get(), (std::vector<uint64_t>{7, 9}));
    // Strand i owns the points from offsets[i] up to, but not including, offsets[i + 1]: 3 points,
    // then 2. Point 4 is therefore the second point of guide 9, at (2, 1, 0).
    EXPECT_EQ(strands->offsets.get(), (std::vector<uint64_t>{0, 3, 5}));
    EXPECT_EQ(strands->roots.get()[0], (StrandRoot{2, 0.25f, 0.5f}));
    EXPECT_EQ(strands->points.get()[4], (Vec3f{2, 1, 0}));
    // Guides without widths get 1.0 at each of the 5 points.
    EXPECT_EQ(strands->widths.get(), std::vector<float>(5, 1.0f));
    EXPECT_EQ(strands->strandChannelNames(), (std::vector<std::string>{"clumpId", "length"}));
    EXPECT_EQ(*strands->strandChannel("length"), (std::vector<float>{2, 5}));
    EXPECT_EQ(*strands->strandChannel("clumpId"), (std::vector<float>{0, 4})) << "missing is 0";
    EXPECT_EQ(*strands->pointChannel("curl"), (std::vector<float>{1, 2, 3, 0, 0}));
    EXPECT_EQ(*strands->pointChannel("short"), (std::vector<float>{0, 0, 0, 6, 7}))
        << "a point attribute one value short keeps the default";
    EXPECT_EQ(strands->pointChannelDefault("curl"), 0.0f);

    // An empty guide set gives an empty strand set, not null.
    const auto none = strandsFromGuides(GuideSet{});
    EXPECT_EQ(none->strandCount(), 0u);
    EXPECT_TRUE(none->strandChannelNames().empty());
    EXPECT_TRUE(none->pointChannelNames().empty());
}

TEST(GuidesFromStrands, PreviewSelectsStrandsAndNeverBecomesAnAttribute) {
    // Four strands with 8 points in all and the ids 100 to 103, so offsets are 0, 2, 5, 6, 8.
    StrandSet strands = testkit::indexedStrands({2, 3, 1, 2});
    // The limit is 0.5 and includes it: strands 0 and 2 are selected, while 0.49 is not enough.
    strands.addStrandChannel("_preview", 0.0f) = {0.5f, 0.49f, 1.0f, 0.0f};
    strands.addStrandChannel("length", 0.0f) = {1, 2, 3, 4};
    auto& u = strands.addPointChannel("tubeU", 0.0f);
    for (std::size_t k = 0; k < u.size(); ++k)
        u[k] = static_cast<float>(k) / 10.0f;

    struct Case {
        bool onlyPreview;
        std::vector<uint64_t> ids;
    };
    const Case cases[] = {{true, {100, 102}}, {false, {100, 101, 102, 103}}};
    for (const Case& c : cases) {
        const auto guides = guidesFromStrands(strands, c.onlyPreview);
        ASSERT_EQ(guides->guides.size(), c.ids.size());
        for (std::size_t g = 0; g < c.ids.size(); ++g) {
            const Guide& guide = guides->guides[g];
            // Ids start at 100, so this is the strand's index in the source, which differs from g
            // once strands are left out: for id 102, g is 1 and i is 2.
            const uint64_t i = c.ids[g] - 100;
            EXPECT_EQ(guide.id, c.ids[g]);
            EXPECT_EQ(guide.root, strands.roots.get()[i]);
            const uint64_t first = strands.offsets.get()[i];
            const uint64_t last = strands.offsets.get()[i + 1];
            EXPECT_EQ(guide.points, std::vector<Vec3f>(strands.points.get().begin() + first,
                                                       strands.points.get().begin() + last));
            // The whole map is compared, so "_preview" must be absent whether or not it was used
            // to select.
            EXPECT_EQ(guide.attributes, (std::map<std::string, float>{{"length", i + 1.0f}}));
            ASSERT_EQ(guide.pointAttributes.count("tubeU"), 1u);
            EXPECT_EQ(guide.pointAttributes.at("tubeU"),
                      std::vector<float>(u.begin() + first, u.begin() + last));
        }
    }

    // Without the channel nothing is marked, and asking for previews keeps all strands.
    StrandSet plain = testkit::indexedStrands({2, 2});
    EXPECT_EQ(guidesFromStrands(plain, true)->guides.size(), 2u) << "no preview channel";
}

TEST(GuidesFromStrands, RoundTripsThroughStrands) {
    StrandSet strands = testkit::indexedStrands({4, 1, 3});
    strands.addStrandChannel("clumpId", 0.0f) = {3, 4, 5};
    // Point 5 is the first point of the third strand, as the offsets are 0, 4, 5, 8.
    strands.addPointChannel("curl", 0.0f)[5] = 2.0f;
    const auto back = strandsFromGuides(*guidesFromStrands(strands, false));
    EXPECT_EQ(back->points.get(), strands.points.get());
    EXPECT_EQ(back->offsets.get(), strands.offsets.get());
    EXPECT_EQ(back->ids.get(), strands.ids.get());
    EXPECT_EQ(*back->strandChannel("clumpId"), *strands.strandChannel("clumpId"));
    EXPECT_EQ(*back->pointChannel("curl"), *strands.pointChannel("curl"));
}

} // namespace
} // namespace velloran
