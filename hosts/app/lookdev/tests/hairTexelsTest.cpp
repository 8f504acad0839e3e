/*
 * Checks the floats that writeHairStrandTexels and writeHairColorTexels produce, one strand at a
 * time. Each test builds a StrandSet, sets channels on it and hands it to texelsOf, which runs
 * both writers over the same HairChannels view. The expectations index the returned arrays
 * directly, so they pin down the texel layout as well as the values and fallbacks. Most tests look
 * at strand 1, whose points don't start at 0, so that a mistaken offset into the set shows up.
 */
#include "app/lookdev/hairTexels.h"

#include "app/lookdev/HairBuffers.h"
#include "hairChannelFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"
#include "strands/tests/vec3Expect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::app {
namespace {

using hairtest::setPointValues;
using hairtest::setStrandValues;

// The texels of strand s alone, through the writers.
struct StrandTexels {
    // Eight floats a point: position, strand index, tangent, width.
    std::vector<float> points;
    // Three texels of four floats: melanin, redness, random value and first point; colour and
    // point count; root normal and feather mark.
    std::array<float, 12> strand{};
    // Four floats a point: the colour, then iridescence or its key with wetness.
    std::vector<float> colors;
};

StrandTexels texelsOf(const StrandSet& set, uint64_t s, const ScalpMesh* scalp = nullptr) {
    const HairChannels view(set, scalp);
    StrandTexels t;
    // No expectation uses -7, so a float that the writer leaves untouched fails the comparison
    // instead of passing as a plausible zero.
    t.points.assign(8 * set.strandPointCount(s), -7.0f);
    t.colors.assign(4 * set.strandPointCount(s), -7.0f);
    writeHairStrandTexels(view, s, t.points.data(), t.strand.data());
    writeHairColorTexels(view, s, t.colors.data());
    return t;
}

Vec3f texelXyz(const float* texel) { return {texel[0], texel[1], texel[2]}; }

// The index of a strand doubles as its id and its root face, and each point starts out 0.5 wide.
StrandSet strandsOf(const std::vector<std::vector<Vec3f>>& strands) {
    StrandSet set;
    for (std::size_t s = 0; s < strands.size(); ++s)
        set.addStrand(s, strands[s], std::vector<float>(strands[s].size(), 0.5f),
                      StrandRoot{static_cast<int32_t>(s), 0.25f, 0.25f});
    return set;
}

TEST(HairStrandTexels, WritePositionsTangentsAndWidths) {
    StrandSet set = strandsOf({{{9, 9, 9}}, {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {2, 4, 0}}});
    // Widths are indexed over the whole set. Strand 1 starts at point 1, so it reads 0.2, 0.3 and
    // 0.4; its last point has index 4, past the four values, and falls back to 0.01.
    set.widths.mutate(set.arrayMutex) = {0.1f, 0.2f, 0.3f, 0.4f}; // the last point has none
    const StrandTexels t = texelsOf(set, 1);
    // An inner tangent runs from the previous point to the next: at (2, 0, 0) that is (2, 4, 0) -
    // (0, 0, 0), normalized. The end points use their one segment, and where that has no length
    // (0, 1, 0) is expected.
    const struct {
        Vec3f position;
        Vec3f tangent;
        float width;
    } points[] = {
        {{0, 0, 0}, {1, 0, 0}, 0.2f},
        {{2, 0, 0}, normalized({2, 4, 0}), 0.3f},
        {{2, 4, 0}, {0, 1, 0}, 0.4f},
        {{2, 4, 0}, {0, 1, 0}, 0.01f}, // coincident neighbours and past the widths
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float* texel = t.points.data() + 8 * i;
        EXPECT_EQ(texelXyz(texel), points[i].position);
        EXPECT_EQ(texel[3], 1.0f); // the strand index
        EXPECT_TRUE(vec3Near(texelXyz(texel + 4), points[i].tangent, 1e-6f));
        EXPECT_EQ(texel[7], points[i].width);
    }
    // A strand of one point has no neighbour to take a direction from, so its tangent is +y too.
    const StrandTexels single = texelsOf(set, 0);
    EXPECT_EQ(texelXyz(single.points.data() + 4), (Vec3f{0, 1, 0}));
    EXPECT_EQ(single.strand[3], 0.0f); // first point
    EXPECT_EQ(single.strand[7], 1.0f); // point count
    EXPECT_EQ(t.strand[3], 1.0f);
    EXPECT_EQ(t.strand[7], 4.0f);
    EXPECT_EQ(t.strand[11], 0.0f);
}

TEST(HairStrandTexels, TakeTheDefaultsWithoutChannels) {
    const StrandSet set = testkit::indexedStrands({3, 2});
    const Vec3f brown = defaultHairColor();
    const StrandTexels t = texelsOf(set, 1);
    EXPECT_EQ(t.strand[0], 0.35f);
    EXPECT_EQ(t.strand[1], 0.2f);
    EXPECT_EQ((Vec3f{t.strand[4], t.strand[5], t.strand[6]}), brown);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(texelXyz(t.colors.data() + 4 * i), brown);
        EXPECT_EQ(t.colors[4 * i + 3], 0.0f);
    }

    // Without widths at all every point is 0.01 wide.
    StrandSet bare = set;
    bare.widths.mutate(bare.arrayMutex).clear();
    const StrandTexels thin = texelsOf(bare, 1);
    // The width is the last of a point's eight floats, so the second point's is at 8 + 7 = 15.
    EXPECT_EQ(thin.points[7], 0.01f);
    EXPECT_EQ(thin.points[15], 0.01f);
}

TEST(HairStrandTexels, ReadStrandChannelsAndPreferPointColours) {
    StrandSet set = testkit::indexedStrands({3, 2});
    setStrandValues(set, "melanin", {0.1f, 0.6f});
    setStrandValues(set, "melaninRedness", {0.3f, 0.8f});
    setStrandValues(set, "colorR", {0.5f, 0.25f});
    setStrandValues(set, "colorG", {0.5f, 0.5f});
    setStrandValues(set, "colorB", {0.5f, 0.75f});
    StrandTexels t = texelsOf(set, 1);
    EXPECT_EQ(t.strand[0], 0.6f);
    EXPECT_EQ(t.strand[1], 0.8f);
    EXPECT_EQ((Vec3f{t.strand[4], t.strand[5], t.strand[6]}), (Vec3f{0.25f, 0.5f, 0.75f}));
    // Without colour channels per point, the colour texels repeat the strand's colour.
    EXPECT_EQ(texelXyz(t.colors.data()), (Vec3f{0.25f, 0.5f, 0.75f}));

    // Strand 1 owns points 3 and 4. The zeros belong to strand 0 and would show if the offset were
    // wrong.
    setPointValues(set, "colorR", {0, 0, 0, 0.1f, 0.2f});
    setPointValues(set, "colorG", {0, 0, 0, 0.3f, 0.4f});
    setPointValues(set, "colorB", {0, 0, 0, 0.5f, 0.6f});
    t = texelsOf(set, 1);
    EXPECT_EQ(texelXyz(t.colors.data()), (Vec3f{0.1f, 0.3f, 0.5f}));
    EXPECT_EQ(texelXyz(t.colors.data() + 4), (Vec3f{0.2f, 0.4f, 0.6f}));
    // The strand texel keeps the strand colour.
    EXPECT_EQ((Vec3f{t.strand[4], t.strand[5], t.strand[6]}), (Vec3f{0.25f, 0.5f, 0.75f}));
}

// The shaders shade a feather's strands apart from hair: strands with vane coordinates are
// feathers unless their feather id says they are not (hair merged with the feathers).
TEST(HairStrandTexels, MarkTheStrandsOfFeathers) {
    const auto withVanes = [](StrandSet& s) {
        for (const char* name : {"vaneU", "vaneTipU", "vaneTipV"})
            setStrandValues(s, name, {0.2f, 0.4f});
    };
    const struct {
        const char* name;
        std::function<void(StrandSet&)> addChannels;
        std::array<float, 2> marks;
    } cases[] = {
        {"hair", [](StrandSet&) {}, {0.0f, 0.0f}},
        {"vanes", withVanes, {1.0f, 1.0f}},
        {"vanes and a hair's feather id",
         [&](StrandSet& s) {
             withVanes(s);
             // Both strands have vane coordinates; the negative id alone turns strand 1 back into
             // hair.
             setStrandValues(s, "featherId", {3.0f, -1.0f});
         },
         {1.0f, 0.0f}},
        {"a vane coordinate missing",
         [](StrandSet& s) {
             // vaneTipV is left out: two of the three coordinates don't make a feather.
             setStrandValues(s, "vaneU", {0.2f, 0.4f});
             setStrandValues(s, "vaneTipU", {0.2f, 0.4f});
         },
         {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet set = testkit::indexedStrands({3, 2});
        c.addChannels(set);
        EXPECT_EQ(texelsOf(set, 0).strand[11], c.marks[0]);
        EXPECT_EQ(texelsOf(set, 1).strand[11], c.marks[1]);
    }
}

// The order is a vane normal that is long enough, the scalp's normal at a valid root face, the
// direction of the first segment, and +y for a single point. Coincident first points give a zero
// normal, not +y.
TEST(HairStrandTexels, RootNormalFollowsItsOrderOfPrecedence) {
    // One triangle in the z = 0 plane: its normal is +z.
    const auto scalp =
        std::make_shared<const ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                          std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    // Its length is 5, so the fallback direction is (0, 3, 4) / 5 = (0, 0.6, 0.8).
    const std::vector<Vec3f> segment{{0, 0, 0}, {0, 3, 4}};
    const struct {
        const char* name;
        std::vector<Vec3f> points;
        Vec3f vane; // (0, 0, 0): no vane normal channels
        int32_t face;
        bool withScalp;
        Vec3f normal;
    } cases[] = {
        {"vane normal first", segment, {0.6f, 0, 0}, 0, true, {0.6f, 0, 0}},
        {"a short vane normal", segment, {0.3f, 0, 0}, 0, true, {0, 0, 1}},
        {"the scalp at a valid root", segment, {}, 0, true, {0, 0, 1}},
        {"an invalid root index", segment, {}, 1, true, {0, 0.6f, 0.8f}},
        {"no root", segment, {}, -1, true, {0, 0.6f, 0.8f}},
        {"no scalp", segment, {}, 0, false, {0, 0.6f, 0.8f}},
        {"coincident first points", {{1, 1, 1}, {1, 1, 1}}, {}, 0, false, {0, 0, 0}},
        {"a single point", {{1, 1, 1}}, {}, 0, false, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet set;
        set.addStrand(0, c.points, {}, StrandRoot{c.face, 0.2f, 0.3f});
        // Channels are added only for a nonzero vane normal, so the other cases run without them
        // rather than with zeros in them.
        if (!(c.vane == Vec3f{})) {
            setStrandValues(set, "vaneNormalX", {c.vane.x});
            setStrandValues(set, "vaneNormalY", {c.vane.y});
            setStrandValues(set, "vaneNormalZ", {c.vane.z});
        }
        const StrandTexels t = texelsOf(set, 0, c.withScalp ? scalp.get() : nullptr);
        EXPECT_TRUE(vec3Near({t.strand[8], t.strand[9], t.strand[10]}, c.normal, 1e-6f));
    }
}

TEST(HairColorTexels, CarryIridescenceAloneOrItsKeyWithWetness) {
    // Iridescence alone is stored as it is. Once there is wetness the float holds lookQuantKey of
    // both, with 0 standing in for missing iridescence.
    const struct {
        const char* name;
        bool iridescence;
        int wetness; // 0 none, 1 per strand, 2 per point
        float look;
    } cases[] = {
        {"neither", false, 0, 0.0f},
        {"iridescence alone", true, 0, 0.3f},
        {"wetness per strand", true, 1, lookQuantKey(0.3f, 0.5f)},
        {"wetness per point", true, 2, lookQuantKey(0.3f, 0.5f)},
        {"wetness alone", false, 1, lookQuantKey(0.0f, 0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StrandSet set = testkit::indexedStrands({3, 2});
        if (c.iridescence)
            setPointValues(set, "iridescence", std::vector<float>(5, 0.3f));
        // Strand 0 gets 0.9, so taking its wetness for strand 1 would be caught.
        if (c.wetness == 1)
            setStrandValues(set, "wetness", {0.9f, 0.5f});
        if (c.wetness == 2)
            setPointValues(set, "wetness", {0.9f, 0.9f, 0.9f, 0.5f, 0.5f});
        const StrandTexels t = texelsOf(set, 1);
        EXPECT_EQ(t.colors[3], c.look);
        EXPECT_EQ(t.colors[7], c.look);
    }
}

TEST(HairStrandTexels, StrandRandomIsOneSplitmixStepOfTheId) {
    // (z >> 40) of the step for k = id XOR 0x1D0D, in Python's unbounded integers masked to
    // 64 bits: tests/reference/hair_strand_random.py.
    const struct {
        uint64_t id;
        uint64_t top24;
    } cases[] = {{0, 13267541}, {1, 5944565}, {uint64_t{1} << 63, 2373246}};
    // The third id differs from its index 2 and has the top bit set, so the value must come from
    // the full 64-bit id.
    StrandSet set;
    for (const auto& c : cases)
        set.addStrand(c.id, {{0, 0, 0}, {0, 1, 0}}, {}, StrandRoot{});
    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        // A 24-bit integer fits a float exactly and scaling by a power of two loses nothing, so
        // exact equality holds. Id 0 gives 13267541 / 16777216, about 0.791.
        const float expected = static_cast<float>(cases[s].top24) * 0x1p-24f;
        EXPECT_EQ(texelsOf(set, s).strand[2], expected);
    }
}

} // namespace
} // namespace velloran::app
