/*
 * Checks how hair colour and iridescence are looked up for a strand and a position t along it. The
 * StrandShading constructor turns the set's channels into lists per strand or per point, and
 * colorAt and iridescenceAt then read those lists, using the same set to find a strand's points.
 * Colour comes from the point list if there is one, then from the strand list, then from the
 * fallback colour given at construction.
 */
#include "cards/StrandShading.h"

#include "cardFixtures.h"
#include "strands/HairColor.h"
#include "strands/LookChannels.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// Strands of 3, 1 and 2 points.
StrandSet threeStrands() {
    // In a list per point, strand 0 owns entries 0 to 2, strand 1 entry 3, and strand 2 entries 4
    // and 5.
    StrandSet set;
    set.addStrand(0, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {}, {});
    set.addStrand(1, {{1, 0, 0}}, {}, {});
    set.addStrand(2, {{2, 0, 0}, {2, 1, 0}}, {}, {});
    return set;
}

void setStrandChannel(StrandSet& set, const char* name, std::vector<float> values) {
    // Assigning the whole vector replaces the size the channel was created with, which lets a test
    // store a list that does not match the strand count.
    set.addStrandChannel(name, 0.0f) = std::move(values);
}

TEST(StrandShading, StrandColorsComeFromTheColourChannelsElseMelanin) {
    struct Case {
        const char* name;
        std::size_t blueValues; // 0: no "colorB"
        std::size_t rednessValues;
        bool fromMelanin;
    };
    // The three colour channels count only together: if colorB is missing or holds 2 values for 3
    // strands, red and green are ignored as well and melanin decides.
    const Case cases[] = {
        {"colour channels", 3, 3, false},
        {"colorB missing", 0, 3, true},
        {"colorB of another size", 2, 3, true},
        {"redness of another size", 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet set = threeStrands();
        setStrandChannel(set, "colorR", {0.1f, 0.2f, 0.3f});
        setStrandChannel(set, "colorG", {0.4f, 0.5f, 0.6f});
        if (c.blueValues > 0)
            setStrandChannel(set, "colorB", std::vector<float>(c.blueValues, 0.7f));
        setStrandChannel(set, "melanin", {0.2f, 0.5f, 0.9f});
        setStrandChannel(set, "melaninRedness", std::vector<float>(c.rednessValues, 0.8f));
        const StrandShading shading(set, {0.3f, 0.2f, 0.12f});
        ASSERT_EQ(shading.strandColors.size(), 3u);
        // A redness list of the wrong size is not read in part; every strand then takes the
        // default 0.2.
        const float redness = c.rednessValues == 3 ? 0.8f : 0.2f;
        const Vec3f expected = c.fromMelanin ? visibleHairColor(hairColor(0.5f, redness, {1, 1, 1}))
                                             : visibleHairColor({0.2f, 0.5f, 0.7f});
        EXPECT_TRUE(vec3Near(shading.strandColors[1], expected, 0.0f));
        EXPECT_TRUE(shading.pointColors.empty());
        EXPECT_TRUE(vec3Near(shading.colorAt(set, 1, 0.3f), expected, 0.0f));
    }
}

TEST(StrandShading, LooksUpPointColoursAlongTheStrand) {
    StrandSet set = threeStrands();
    // Red differs at each point, so a lookup that reads a neighbouring point or another strand
    // shows up in the result.
    set.addPointChannel("colorR", 0.0f) = {0.0f, 0.5f, 1.0f, 0.25f, 0.2f, 0.6f};
    set.addPointChannel("colorG", 0.0f) = std::vector<float>(6, 0.5f);
    set.addPointChannel("colorB", 0.0f) = std::vector<float>(6, 0.5f);
    const StrandShading shading(set, {0.3f, 0.2f, 0.12f});
    ASSERT_EQ(shading.pointColors.size(), 6u);
    const std::vector<Vec3f>& p = shading.pointColors;
    // t spans a strand's points evenly: on three points, 0.5 lands on index 1 and 0.25 halfway
    // between indices 0 and 1. Values outside 0 to 1 are held at the ends, and NaN reads the first
    // point.
    EXPECT_EQ(shading.colorAt(set, 0, 0.5f), p[1]) << "exactly the middle point";
    EXPECT_EQ(shading.colorAt(set, 0, -1.0f), p[0]);
    EXPECT_TRUE(vec3Near(shading.colorAt(set, 0, 2.0f), p[2], 1e-6f));
    EXPECT_EQ(shading.colorAt(set, 0, std::numeric_limits<float>::quiet_NaN()), p[0]);
    EXPECT_TRUE(vec3Near(shading.colorAt(set, 0, 0.25f), (p[0] + p[1]) * 0.5f, 1e-6f));
    for (float t : {0.0f, 0.7f, 1.0f})
        EXPECT_EQ(shading.colorAt(set, 1, t), p[3]) << "a one-point strand";
    // Strand 2 starts at entry 4, so 0.75 weighs entries 4 and 5 by 0.25 and 0.75.
    EXPECT_TRUE(vec3Near(shading.colorAt(set, 2, 0.75f), p[4] * 0.25f + p[5] * 0.75f, 1e-6f));
}

TEST(StrandShading, FallsBackPastTheStrandColours) {
    StrandSet set = threeStrands();
    setStrandChannel(set, "melanin", {0.2f, 0.5f, 0.9f});
    StrandShading shading(set, {0.9f, 0.8f, 0.7f});
    // Shortening the list leaves strand 2 without a colour though the set still has it; strand 7
    // is in neither.
    shading.strandColors.resize(2);
    EXPECT_EQ(shading.colorAt(set, 2, 0.5f), (Vec3f{0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(shading.colorAt(set, 7, 0.5f), (Vec3f{0.9f, 0.8f, 0.7f}));
    const StrandShading none;
    EXPECT_EQ(none.colorAt(set, 0, 0.5f), (Vec3f{0.3f, 0.2f, 0.12f}));
}

TEST(StrandShading, IridescenceOnlyPerPoint) {
    StrandSet set = threeStrands();
    set.addPointChannel("iridescence", 0.0f) = {0.0f, 0.2f, 0.4f, 0.9f, 0.1f, 0.3f};
    const StrandShading shading(set, {});
    EXPECT_EQ(shading.iridescenceAt(set, 0, 0.5f), 0.2f);
    // Halfway between 0.1 and 0.3, the two values of strand 2.
    EXPECT_NEAR(shading.iridescenceAt(set, 2, 0.5f), 0.2f, 1e-7f);
    EXPECT_EQ(shading.iridescenceAt(set, 1, 0.5f), 0.9f);
    EXPECT_EQ(shading.iridescenceAt(set, 3, 0.5f), 0.0f) << "past the strands";

    StrandSet perStrand = threeStrands();
    // A strand channel of the same name is not taken as a substitute: the list stays empty and
    // every lookup gives 0.
    setStrandChannel(perStrand, "iridescence", {0.5f, 0.5f, 0.5f});
    const StrandShading none(perStrand, {});
    EXPECT_TRUE(none.iridescence.empty());
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_EQ(none.iridescenceAt(perStrand, s, 0.5f), 0.0f);
}

} // namespace
} // namespace velloran
