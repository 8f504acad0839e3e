/*
 * Checks the four floats a point gets for its colour: three of base colour and one shade value
 * that packs wetness and iridescence together. The first two tests hold single points against
 * known numbers. The last one then uses baseColor and shadeValue as the reference for pointColors,
 * which fills a whole set, and writeColors, which fills a range of strands.
 */
#include "display/StrandColors.h"

#include "displayFixtures.h"
#include "strands/HairColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace velloran {
namespace {

TEST(StrandColors, ShadeValueCarriesWetnessAndIridescence) {
    const std::shared_ptr<StrandSet> set = test::countedStrands({2});
    const std::vector<float> iridescence{0.2f, 3.0f};
    const std::vector<float> wetness{0.5f, -1.0f};
    struct Case {
        const std::vector<float>* iridescence;
        const std::vector<float>* wetness;
        uint64_t point;
        float value;
    };
    // The values fit 1 + iridescence without wetness and 4 + 1000 * wetness + 0.5 * iridescence
    // with it: 0.5 and 0.2 give 4 + 500 + 0.1 = 504.1. A null wetness thus differs from a wetness
    // of 0, which still starts at 4.
    const Case cases[] = {
        {&iridescence, &wetness, 0, 504.1f}, {&iridescence, nullptr, 0, 1.2f},
        {nullptr, nullptr, 0, 1.0f},         {nullptr, &wetness, 0, 504.0f},
        {&iridescence, &wetness, 1, 4.5f}, // both clamped to [0, 1]
    };
    for (const Case& c : cases) {
        StrandColors colors;
        colors.strands = set;
        colors.iridescence = c.iridescence;
        colors.wetness = c.wetness;
        EXPECT_FLOAT_EQ(colors.shadeValue(0, c.point), c.value) << c.point;
    }
    StrandColors perStrand;
    perStrand.strands = set;
    const std::vector<float> strandWetness{1.0f};
    perStrand.wetness = &strandWetness;
    // With the flag off, wetness is looked up by strand, so point 1 of strand 0 reads element 0: 4
    // + 1000 * 1 = 1004.
    perStrand.wetnessPerPoint = false;
    EXPECT_FLOAT_EQ(perStrand.shadeValue(0, 1), 1004.0f);
}

TEST(StrandColors, BaseColourFromChannelsOrStrandColours) {
    const std::shared_ptr<StrandSet> set = test::countedStrands({2, 1});
    const std::vector<float> r{0.1f, 0.2f, 0.3f}, g{0.4f, 0.5f, 0.6f}, b{0.7f, 0.8f, 0.9f};
    StrandColors perPoint;
    perPoint.strands = set;
    perPoint.colorR = &r;
    perPoint.colorG = &g;
    perPoint.colorB = &b;
    perPoint.channelsPerPoint = true;
    // The point is numbered over the whole set: strand 1 holds just point 2, so per-point channels
    // read element 2 and the per-strand ones below read element 1.
    EXPECT_EQ(perPoint.baseColor(1, 2), (Vec3f{0.3f, 0.6f, 0.9f}));
    perPoint.visibleHairColors = true;
    EXPECT_EQ(perPoint.baseColor(1, 2), visibleHairColor({0.3f, 0.6f, 0.9f}));
    StrandColors perStrand = perPoint;
    perStrand.channelsPerPoint = false;
    perStrand.visibleHairColors = false;
    EXPECT_EQ(perStrand.baseColor(1, 2), (Vec3f{0.2f, 0.5f, 0.8f}));
    StrandColors listed;
    listed.strands = set;
    listed.colors = {{1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(listed.baseColor(1, 2), (Vec3f{0, 1, 0}));
}

TEST(StrandColors, WrittenColoursPerPointAndTheirRanges) {
    const std::shared_ptr<StrandSet> set = test::manyStrands(3000);
    const uint64_t strandCount = set->strandCount();
    std::vector<Vec3f> perStrand(strandCount);
    std::vector<float> strandR(strandCount), strandWetness(strandCount);
    // The values change from strand to strand, so a colour taken from a neighbouring strand would
    // show.
    for (uint64_t i = 0; i < strandCount; ++i) {
        perStrand[i] = {0.001f * static_cast<float>(i % 1000), 0.5f, 0.25f};
        strandR[i] = 0.0003f * static_cast<float>(i);
        strandWetness[i] = 0.001f * static_cast<float>(i % 700);
    }
    StrandColors channels;
    channels.strands = set;
    channels.colorR = set->pointChannel("colorR");
    channels.colorG = set->pointChannel("colorG");
    channels.colorB = set->pointChannel("colorB");
    channels.channelsPerPoint = true;
    channels.wetness = set->pointChannel("wetness");
    channels.iridescence = set->pointChannel("iridescence");
    StrandColors listed;
    listed.strands = set;
    listed.colors = perStrand;
    StrandColors listedWet = listed;
    listedWet.wetness = &strandWetness;
    listedWet.wetnessPerPoint = false;
    StrandColors strandChannels = listed;
    // All three pointers share one array with an element per strand, so channelsPerPoint must be
    // off here, while the iridescence is still read per point.
    strandChannels.colorR = strandChannels.colorG = strandChannels.colorB = &strandR;
    strandChannels.iridescence = set->pointChannel("iridescence");
    // Per-point sources, and the per-strand ones written once per strand.
    const std::pair<const char*, const StrandColors*> cases[] = {
        {"per-point channels", &channels},
        {"strand colours", &listed},
        {"strand colours, strand wetness", &listedWet},
        {"strand channels, iridescence", &strandChannels},
    };
    const std::vector<uint64_t>& offsets = set->offsets.get();
    for (const auto& [name, colors] : cases) {
        const std::vector<float> all = colors->pointColors();
        ASSERT_EQ(all.size(), 4 * set->pointCount()) << name;
        for (uint64_t i = 0; i < strandCount; ++i) {
            for (uint64_t p = offsets[i]; p < offsets[i + 1]; ++p) {
                const Vec3f c = colors->baseColor(i, p);
                const float want[4] = {c.x, c.y, c.z, colors->shadeValue(i, p)};
                ASSERT_TRUE(std::equal(want, want + 4, all.begin() + 4 * p))
                    << name << ", strand " << i << ", point " << p;
            }
        }
        for (const auto& [a, b] : {std::pair<uint64_t, uint64_t>{0, 3000}, {1, 2}, {1000, 2900}}) {
            // One float more than the range needs, set to -5, shows a write past the end. The
            // range excludes strand b, and its output starts at part[0], not at the strand's place
            // in the whole set.
            std::vector<float> part(4 * (offsets[b] - offsets[a]) + 1, -5.0f);
            colors->writeColors(part.data(), a, b);
            EXPECT_TRUE(std::equal(part.begin(), part.end() - 1, all.begin() + 4 * offsets[a]))
                << name;
            EXPECT_EQ(part.back(), -5.0f) << name;
        }
    }
    // Without a strand set there are no points to colour, and the result is empty.
    EXPECT_TRUE(StrandColors{}.pointColors().empty());
}

} // namespace
} // namespace velloran
