/*
 * Checks how strands get their colours, from single colour functions up to whole sets.
 * strandColorsByMode picks a source by number and returns one colour for each strand;
 * hairLookColors and wetnessColors return a StrandColors with a key, or null when there is nothing
 * to show. Random hues and densities are recomputed here serially and by brute force, so those
 * expectations do not rest on the tested code's own hashing or neighbour search. Variants are made
 * by editing a copy of a fixture set.
 */
#include "display/strandColorSources.h"

#include "display/StrandColors.h"
#include "display/detail/hsvSectors.h"
#include "displayFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

void expectColor(const Vec3f& got, const Vec3f& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// The random hue done serially: SplitMix64 of the value, top 24 bits.
float serialHue(uint64_t value) {
    // SplitMix64's closing z ^= z >> 31 is not needed: it alters bits 0 to 32, while the hue reads
    // bits 40 to 63. Dividing those 24 bits by 2^24 is exact in a float and keeps the hue below 1.
    uint64_t z = value + 0x9e3779b97f4a7c15ull;
    z ^= z >> 30;
    z *= 0xbf58476d1ce4e5b9ull;
    z ^= z >> 27;
    z *= 0x94d049bb133111ebull;
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

TEST(StrandColorSources, HsvSectorsAndRamp) {
    struct Case {
        float h;
        Vec3f rgb;
    };
    // s = 0.5, v = 1: p = 0.5; f = 0.5 gives q = t = 0.75.
    const Case cases[] = {
        {0.0f, {1, 0.5f, 0.5f}},        {1.0f / 12, {1, 0.75f, 0.5f}},
        {3.0f / 12, {0.75f, 1, 0.5f}},  {5.0f / 12, {0.5f, 1, 0.75f}},
        {7.0f / 12, {0.5f, 0.75f, 1}},  {9.0f / 12, {0.75f, 0.5f, 1}},
        {11.0f / 12, {1, 0.5f, 0.75f}}, {-1.0f / 12, {1, 0.5f, 0.75f}},
        {NAN, {1, 0.5f, 0.5f}},
    };
    // A hue of 1/12 is sector 0 with f = 0.5, giving (1, 0.75, 0.5). A hue of -1/12 wraps to
    // 11/12, and NaN is coloured as hue 0.
    for (const Case& c : cases)
        expectColor(detail::hsvSectors(c.h, 0.5f, 1.0f), c.rgb, std::to_string(c.h));
    expectColor(rampColor(1.0f), detail::hsvSectors(0.0f, 0.85f, 0.95f), "red end");
    expectColor(rampColor(0.0f), detail::hsvSectors(0.6666667f, 0.85f, 0.95f), "blue end");
    expectColor(rampColor(-3.0f), rampColor(0.0f), "clamped");
    EXPECT_GT(rampColor(0.0f).z, rampColor(0.0f).x);
}

TEST(StrandColorSources, ModesFromChannelsIdsAndColourSets) {
    const std::shared_ptr<StrandSet> set = test::clumpStrands();
    const std::shared_ptr<const ScalpMesh> scalp = test::squareScalp();
    const std::vector<float>& clump = *set->strandChannel("clumpId");
    const std::vector<uint64_t>& ids = set->ids.get();
    const uint64_t n = set->strandCount();

    // For mode 2 the last two arguments are the values that map to the ends of the ramp: with 0
    // and 2, a clump value of 1 gives 0.5. An empty range, 1 to 1, must give 0.5 for every strand,
    // where a plain division would be by zero.
    const std::vector<Vec3f> attribute = strandColorsByMode(*set, scalp.get(), 2, "clumpId", 0, 2);
    const std::vector<Vec3f> flat = strandColorsByMode(*set, scalp.get(), 2, "clumpId", 1, 1);
    const std::vector<Vec3f> random = strandColorsByMode(*set, scalp.get(), 3, "", 0, 1);
    const std::vector<Vec3f> clumps = strandColorsByMode(*set, scalp.get(), 4, "clumpId", 0, 1);
    const std::vector<Vec3f> painted = strandColorsByMode(*set, scalp.get(), 1, "paint", 0, 1);
    ASSERT_EQ(attribute.size(), n);
    for (uint64_t i = 0; i < n; ++i) {
        const std::string at = "strand " + std::to_string(i);
        expectColor(attribute[i], rampColor(clump[i] / 2.0f), at);
        expectColor(flat[i], rampColor(0.5f), at);
        expectColor(random[i], detail::hsvSectors(serialHue(ids[i]), 0.6f, 0.95f), at);
        // The clump value is floored before hashing, so 2.0 and 2.7 would share a hue. The step
        // through int64_t keeps negative values defined, as converting a negative whole float
        // straight to uint64_t is undefined.
        const auto k = static_cast<uint64_t>(static_cast<int64_t>(std::floor(clump[i])));
        // The xor gives clump k another hash input than a strand with id k has in mode 3.
        expectColor(clumps[i], detail::hsvSectors(serialHue(k ^ 0xc1a5u), 0.7f, 0.95f), at);
        const ScalpMesh::Color c = scalp->colorAt("paint", set->roots.get()[i]);
        expectColor(painted[i], {c[0], c[1], c[2]}, at);
    }
    EXPECT_EQ(clumps[0], clumps[3]);
    EXPECT_NE(clumps[0], clumps[4]);

    // A clump value without an integer (NaN, infinities) keeps the default; one past the 64-bit
    // range takes its end rather than an undefined conversion.
    auto odd = std::make_shared<StrandSet>(*set);
    std::vector<float>& oddClump = *odd->mutableStrandChannel("clumpId");
    oddClump[0] = NAN;
    oddClump[1] = INFINITY;
    oddClump[2] = 1e30f;
    oddClump[3] = -1e30f;
    const std::vector<Vec3f> oddColors = strandColorsByMode(*odd, nullptr, 4, "clumpId", 0, 1);
    EXPECT_EQ(oddColors[0], (Vec3f{0.62f, 0.45f, 0.28f}));
    EXPECT_EQ(oddColors[1], (Vec3f{0.62f, 0.45f, 0.28f}));
    // Takes the integer itself, so that the ends of the int64_t range can be given exactly; a
    // float cannot hold the maximum.
    const auto clumpHue = [](int64_t k) {
        return detail::hsvSectors(serialHue(static_cast<uint64_t>(k) ^ 0xc1a5u), 0.7f, 0.95f);
    };
    expectColor(oddColors[2], clumpHue(std::numeric_limits<int64_t>::max()), "1e30");
    expectColor(oddColors[3], clumpHue(std::numeric_limits<int64_t>::min()), "-1e30");

    // Missing sources keep the default.
    const Vec3f fallback{0.62f, 0.45f, 0.28f};
    struct Missing {
        int32_t mode;
        std::string source;
        const ScalpMesh* scalp;
    };
    // Modes 0 and 9 name an existing channel, which shows that the mode alone leads to the
    // default.
    const Missing missing[] = {
        {2, "noSuchChannel", scalp.get()}, {4, "noSuchChannel", scalp.get()},
        {1, "noSuchSet", scalp.get()},     {1, "paint", nullptr},
        {0, "clumpId", scalp.get()},       {9, "clumpId", scalp.get()},
    };
    for (const Missing& m : missing)
        for (const Vec3f& c : strandColorsByMode(*set, m.scalp, m.mode, m.source, 0, 1))
            EXPECT_EQ(c, fallback) << m.mode << " " << m.source;
}

TEST(StrandColorSources, DensityAgainstTheMedianOfNineNearestRoots) {
    const Vec3f fallback{0.62f, 0.45f, 0.28f};
    // Eight strands cannot supply nine roots, so the default colour stays.
    const std::shared_ptr<StrandSet> eight = test::countedStrands(std::vector<uint64_t>(8, 2));
    for (const Vec3f& c : strandColorsByMode(*eight, nullptr, 5, "", 0, 1))
        EXPECT_EQ(c, fallback);

    const std::shared_ptr<StrandSet> set = test::manyStrands(400);
    const std::vector<Vec3f> colors = strandColorsByMode(*set, nullptr, 5, "", 0, 1);
    // Brute force: the 9 nearest roots of each root by squared distance.
    const uint64_t n = set->strandCount();
    std::vector<Vec3f> roots(n);
    for (uint64_t i = 0; i < n; ++i)
        roots[i] = set->strandPointCount(i) > 0 ? set->strandPoints(i)[0] : Vec3f{};
    std::vector<float> density(n);
    for (uint64_t i = 0; i < n; ++i) {
        std::vector<float> d;
        for (uint64_t k = 0; k < n; ++k)
            d.push_back(lengthSquared(roots[k] - roots[i]));
        // d includes the root itself at distance 0, so index 8 is its eighth neighbour.
        // nth_element puts that value in its sorted place, which is all the density needs.
        std::nth_element(d.begin(), d.begin() + 8, d.end());
        // Eight neighbours over the circle area pi r^2, where d is squared already. The floor
        // keeps roots at one spot from dividing by zero.
        density[i] = 8.0f / (3.14159265f * std::max(d[8], 1e-12f));
    }
    std::vector<float> sorted = density;
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    const float median = std::max(sorted[n / 2], 1e-12f);
    for (uint64_t i = 0; i < n; ++i) {
        // The median density lands at 0.5, four times the median at 0.5 + 2 x 0.25 = 1 and a
        // quarter of it at 0, so the ramp spans a factor of 16.
        const float t = std::log2(std::max(density[i], 1e-12f) / median) * 0.25f + 0.5f;
        const Vec3f want = rampColor(t);
        EXPECT_NEAR(colors[i].x, want.x, 1e-3f) << i;
        EXPECT_NEAR(colors[i].z, want.z, 1e-3f) << i;
    }
}

TEST(StrandColorSources, LookColoursOnlyWhenTheyShowMoreThanTheTint) {
    const auto inputsOf = [](std::shared_ptr<const StrandSet> set) {
        return test::strandInputs(std::move(set));
    };
    // Varying strand colour channels: used, melanin not consulted.
    const std::shared_ptr<StrandSet> set = test::clumpStrands();
    const std::shared_ptr<const StrandColors> look = hairLookColors(inputsOf(set), false);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->colorR, set->strandChannel("colorR"));
    EXPECT_FALSE(look->channelsPerPoint);
    // The channels themselves carry the colour, so the list stays empty; the melanin case below
    // fills it.
    EXPECT_TRUE(look->colors.empty());
    // The lowest bit is set, so a key cannot be 0.
    EXPECT_EQ(look->key & 1, 1u);

    // Constant colour channels, no iridescence or wetness: nothing, though melanin varies.
    auto constant = std::make_shared<StrandSet>(*set);
    for (const char* name : {"colorR", "colorG", "colorB"}) {
        std::vector<float>& c = *constant->mutableStrandChannel(name);
        std::fill(c.begin(), c.end(), 0.4f);
    }
    EXPECT_FALSE(hairLookColors(inputsOf(constant), false));
    // With wetness the constant channels are used.
    auto wet = std::make_shared<StrandSet>(*constant);
    // Wetness need not vary to count: a constant 0.5 is enough to bring the colours back.
    wet->addStrandChannel("wetness", 0.5f);
    const std::shared_ptr<const StrandColors> wetLook = hairLookColors(inputsOf(wet), false);
    ASSERT_TRUE(wetLook);
    EXPECT_FALSE(wetLook->wetnessPerPoint);
    EXPECT_FLOAT_EQ(wetLook->shadeValue(0, 0), 504.0f);

    // Melanin: colours from hairColor, visible when asked.
    auto pigment = std::make_shared<StrandSet>(*set);
    // Colour channels take precedence, so they must go before melanin is read.
    for (const char* name : {"colorR", "colorG", "colorB"})
        pigment->removeStrandChannel(name);
    // The flag decides whether melanin colours pass through visibleHairColor. It has to enter the
    // key, since both results come from the same channels.
    const std::shared_ptr<const StrandColors> raw = hairLookColors(inputsOf(pigment), false);
    const std::shared_ptr<const StrandColors> shown = hairLookColors(inputsOf(pigment), true);
    ASSERT_TRUE(raw && shown);
    const Vec3f white{1, 1, 1};
    const std::vector<float>& melanin = *pigment->strandChannel("melanin");
    const std::vector<float>& redness = *pigment->strandChannel("melaninRedness");
    for (uint64_t i = 0; i < pigment->strandCount(); ++i) {
        expectColor(raw->colors[i], hairColor(melanin[i], redness[i], white), "raw");
        expectColor(shown->colors[i], visibleHairColor(hairColor(melanin[i], redness[i], white)),
                    "visible");
    }
    EXPECT_NE(raw->key, shown->key);

    // Constant melanin without redness: nothing; an empty or null set: nothing.
    auto plain = std::make_shared<StrandSet>(*pigment);
    plain->removeStrandChannel("melaninRedness");
    std::fill(plain->mutableStrandChannel("melanin")->begin(),
              plain->mutableStrandChannel("melanin")->end(), 0.3f);
    EXPECT_FALSE(hairLookColors(inputsOf(plain), false));
    EXPECT_FALSE(hairLookColors(inputsOf(nullptr), false));
    EXPECT_FALSE(hairLookColors(inputsOf(std::make_shared<StrandSet>()), false));
}

TEST(StrandColorSources, LookKeysChangeWithEveryChannelUsed) {
    const std::shared_ptr<StrandSet> base = test::manyStrands(300);
    const uint64_t key = hairLookColors(test::strandInputs(base), false)->key;
    EXPECT_EQ(key & 1, 1u);
    EXPECT_NE(hairLookColors(test::strandInputs(base), true)->key, key);
    // One value of one channel changes at a time, at point 7, so a key that left out that channel
    // would stay equal and fail the test.
    for (const char* name : {"colorR", "colorG", "colorB", "iridescence", "wetness"}) {
        auto changed = std::make_shared<StrandSet>(*base);
        (*changed->mutablePointChannel(name))[7] += 0.25f;
        const std::shared_ptr<const StrandColors> look =
            hairLookColors(test::strandInputs(changed), false);
        ASSERT_TRUE(look) << name;
        EXPECT_NE(look->key, key) << name;
        EXPECT_EQ(look->key & 1, 1u);
    }
    auto melaninOnly = test::clumpStrands();
    for (const char* name : {"colorR", "colorG", "colorB"})
        melaninOnly->removeStrandChannel(name);
    const uint64_t melaninKey = hairLookColors(test::strandInputs(melaninOnly), false)->key;
    for (const char* name : {"melanin", "melaninRedness"}) {
        auto changed = std::make_shared<StrandSet>(*melaninOnly);
        (*changed->mutableStrandChannel(name))[2] += 0.125f;
        EXPECT_NE(hairLookColors(test::strandInputs(changed), false)->key, melaninKey) << name;
    }
}

TEST(StrandColorSources, WetnessColoursAndLineHighlight) {
    DisplaySettings settings;
    EXPECT_FALSE(wetnessColors(test::strandInputs(test::clumpStrands()), settings));
    const std::shared_ptr<StrandSet> wet = test::clumpStrands();
    wet->addPointChannel("wetness", 0.5f);
    const std::shared_ptr<const StrandColors> colors =
        wetnessColors(test::strandInputs(wet), settings);
    ASSERT_TRUE(colors);
    EXPECT_TRUE(colors->wetnessPerPoint);
    // Wetness is per point here, but the base colour stays one per strand, taken from
    // settings.strandColor.
    EXPECT_EQ(colors->colors.size(), wet->strandCount());
    EXPECT_EQ(colors->baseColor(3, 0), settings.strandColor);
    EXPECT_EQ(colors->key & 1, 1u);
    // The key covers the tint too, so a new strandColor with the same wetness must change it.
    settings.strandColor.y = 0.5f;
    EXPECT_NE(wetnessColors(test::strandInputs(wet), settings)->key, colors->key);

    const std::array<float, 4> h = lineHighlight(0.3f, 0.5f);
    EXPECT_FLOAT_EQ(h[0], 0.279f);
    EXPECT_FLOAT_EQ(h[1], 0.261f);
    EXPECT_FLOAT_EQ(h[2], 0.24f);
    EXPECT_FLOAT_EQ(h[3], 34.0f);
}

} // namespace
} // namespace velloran
