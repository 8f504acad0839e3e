/*
 * Checks how a strand set is packed for drawing: texels for points, strands and optional colours,
 * plus strip and triangle indices, bounds and the widest width. buildHairBuffers packs the whole
 * set into padded rows, while buildHairRange packs a run of strands without padding and must match
 * the same slice of the full build. HairChannels decides beforehand which channels count, and the
 * full build has to follow its decision. A row is 4096 texels of four floats, which is where the
 * figure 16384 comes from.
 */
#include "app/lookdev/HairBuffers.h"

#include "app/render/tests/atThreadCounts.h"
#include "hairChannelFixtures.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velloran::app {
namespace {

using hairtest::setPointValues;
using hairtest::setStrandValues;

constexpr uint32_t restart = hairStripRestart;

// An index equal to the size leaves nothing to check and passes, as happens when the data fills
// its rows exactly: 2048 points of 8 floats are 16384. A larger index would be out of range.
bool allZero(const HairTexels& texels, std::size_t from) {
    return std::all_of(texels.begin() + static_cast<std::ptrdiff_t>(from), texels.end(),
                       [](float f) { return f == 0.0f; });
}

TEST(HairBuffersLayout, EmptySetHasOneZeroRowAndNoIndices) {
    const HairBuffers b = buildHairBuffers(StrandSet(), nullptr);
    // An empty set still gets one row of zeros for points and for strands, while colours, being
    // optional, get none.
    EXPECT_EQ(b.pointTexels.size(), 16384u);
    EXPECT_EQ(b.strandTexels.size(), 16384u);
    EXPECT_TRUE(allZero(b.pointTexels, 0));
    EXPECT_TRUE(allZero(b.strandTexels, 0));
    EXPECT_TRUE(b.colorTexels.empty());
    EXPECT_FALSE(b.hasColor);
    EXPECT_TRUE(b.stripIndices.empty());
    EXPECT_TRUE(b.triangleIndices.empty());
    EXPECT_EQ(b.pointCount, 0u);
    EXPECT_EQ(b.strandCount, 0u);
    EXPECT_FALSE(b.bounds.valid);
}

TEST(HairBuffersLayout, IndicesRunOverStrandsOfTwoPointsOrMore) {
    // Point p owns vertices 2p and 2p + 1, one for each side of the ribbon. Each segment makes two
    // triangles, the second ordered so that both wind the same way: 0 1 2, then 1 3 2. A one-point
    // strand has no segment and adds no indices, but its vertices stay reserved: in the last case
    // point 2 owns 4 and 5, so the next strand starts at 6.
    const struct {
        const char* name;
        std::vector<uint64_t> pointCounts;
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    } cases[] = {
        {"3 and 2 points",
         {3, 2},
         {0, 1, 2, 3, 4, 5, restart, 6, 7, 8, 9, restart},
         {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 6, 7, 8, 7, 9, 8}},
        {"one point", {1}, {}, {}},
        {"a one-point strand between",
         {2, 1, 2},
         {0, 1, 2, 3, restart, 6, 7, 8, 9, restart},
         {0, 1, 2, 1, 3, 2, 6, 7, 8, 7, 9, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StrandSet set = testkit::indexedStrands(c.pointCounts);
        const HairBuffers b = buildHairBuffers(set, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(b.stripIndices.begin(), b.stripIndices.end()), c.strip);
        EXPECT_EQ(std::vector<uint32_t>(b.triangleIndices.begin(), b.triangleIndices.end()),
                  c.triangles);
        EXPECT_EQ(b.pointCount, set.pointCount());
        EXPECT_EQ(b.strandCount, set.strandCount());
        // Every point has its texels, one-point strands included: x of point k is k.
        for (uint64_t p = 0; p < set.pointCount(); ++p)
            EXPECT_EQ(b.pointTexels[8 * p], static_cast<float>(p)) << p;
    }
}

// Every groom's hair textures are alike to a CPU rasteriser, which compiles its shaders apart
// for sides that are powers of two: the window's groom then uses the shaders the warm-up's
// small one compiled, where a first hair slice held the window 58 ms for a compile.
TEST(HairBuffersLayout, TextureRowsHoldTheTexelsAndAreNeverAPowerOfTwo) {
    // The rows are rounded up to hold the texels, then raised by one if they are a power of two,
    // and never fall below 3. So 12289 texels need 4 rows and get 5, while 225280 need exactly 55
    // and keep them.
    const struct {
        uint64_t texels;
        uint64_t rows;
    } cases[] = {{0, 3},       {1, 3},        {4096, 3},
                 {8192, 3},    {3 * 4096, 3}, {3 * 4096 + 1, 5},
                 {225280, 55}, {8 * 4096, 9}, {64 * 4096 + 1, 65}};
    for (const auto& c : cases)
        EXPECT_EQ(hairTextureRows(c.texels), c.rows) << c.texels;
    // The step of 1021 does not divide 4096, so the counts fall at varying places within a row.
    for (uint64_t texels = 0; texels < 300 * 4096; texels += 1021) {
        const uint64_t rows = hairTextureRows(texels);
        EXPECT_GE(rows * 4096, texels);
        // Clearing the lowest set bit leaves zero for a power of two.
        EXPECT_NE(rows & (rows - 1), 0u) << rows;
    }
}

TEST(HairBuffersLayout, TexelVectorsAreWholeRowsZeroPastTheData) {
    EXPECT_EQ(hairTextureFloats(0), 0u);
    EXPECT_EQ(hairTextureFloats(1), 16384u);
    EXPECT_EQ(hairTextureFloats(4096), 16384u);
    // The vector is padded to whole rows but not raised past powers of two: 4097 texels fill two
    // rows here, while the texture for them has at least three. The vector can therefore be
    // shorter than the texture.
    EXPECT_EQ(hairTextureFloats(4097), 32768u);
    // 2048 points fill one row exactly at two texels each, and one more point opens a second row.
    // The strand takes three texels, or 12 floats, and a colour one texel, with iridescence as its
    // fourth float.
    const struct {
        uint64_t points;
        std::size_t pointFloats;
    } cases[] = {{2048, 16384}, {2049, 32768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        StrandSet set = testkit::indexedStrands({c.points});
        setPointValues(set, "iridescence", std::vector<float>(c.points, 0.25f));
        const HairBuffers b = buildHairBuffers(set, nullptr);
        EXPECT_EQ(b.pointTexels.size(), c.pointFloats);
        EXPECT_EQ(b.strandTexels.size(), 16384u);
        ASSERT_TRUE(b.hasColor);
        EXPECT_EQ(b.colorTexels.size(), 16384u);
        EXPECT_TRUE(allZero(b.pointTexels, 8 * c.points));
        EXPECT_TRUE(allZero(b.strandTexels, 12));
        EXPECT_TRUE(allZero(b.colorTexels, 4 * c.points));
        EXPECT_EQ(b.colorTexels[4 * c.points - 1], 0.25f);
    }
}

TEST(HairBuffersLayout, BoundsAreTheSetsExtent) {
    const StrandSet set = testkit::indexedStrands({3, 2});
    const HairBuffers b = buildHairBuffers(set, nullptr);
    ASSERT_TRUE(b.bounds.valid);
    EXPECT_EQ(b.bounds.min, (Vec3f{0, 0, 0}));
    EXPECT_EQ(b.bounds.max, (Vec3f{4, 8, 12}));
}

TEST(HairBuffersLayout, TheWidestWidthIsTheLargestPointsAtAnyThreadCount) {
    // 1,000 strands of 4 points: the builds' blocks of 256 strands, the widest in the last.
    std::vector<float> many(4000, 0.25f);
    // Value 1500 belongs to strand 375, in the second block, and value 3999 to strand 999, in the
    // last. A merge that lost the last block would report 1.5 instead of 2.
    many[1500] = 1.5f;
    many[3999] = 2.0f;
    const struct {
        const char* what;
        std::vector<uint64_t> strands;
        std::vector<float> widths;
        float widest;
    } cases[] = {
        {"no points", {}, {}, 0.0f},
        {"no widths", {3, 2}, {}, 0.01f},
        {"fewer widths than points", {3, 2}, {0.5f, 0.2f, 0.1f}, 0.5f},
        {"fewer widths, all narrower than none", {3, 2}, {0.001f}, 0.01f},
        {"one width a point", std::vector<uint64_t>(1000, 4), many, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StrandSet set = testkit::indexedStrands(c.strands);
        // The widths are replaced behind the set's back, so its caches have to be invalidated
        // before a build reads them.
        set.widths.mutate(set.arrayMutex) = c.widths;
        set.invalidateCaches();
        atThreadCounts([&] { EXPECT_EQ(buildHairBuffers(set, nullptr).widestWidth, c.widest); });
    }
}

TEST(HairChannelsView, FollowsTheChannelRules) {
    for (const hairtest::ColorRuleCase& c : hairtest::colorRuleCases()) {
        SCOPED_TRACE(c.name);
        const StrandSet set = hairtest::colorRuleStrands(c);
        const HairChannels view(set, nullptr);
        EXPECT_EQ(view.needsColorTexels(), c.hasColor);
        // Red, green and blue per point are taken together or not at all, so a test of one pointer
        // answers for the three.
        EXPECT_EQ(view.pointColorR == nullptr, view.pointColorB == nullptr);
        EXPECT_EQ(view.pointColorG == nullptr, view.pointColorB == nullptr);
        const HairBuffers b = buildHairBuffers(set, nullptr);
        EXPECT_EQ(b.hasColor, c.hasColor);
        EXPECT_EQ(b.colorTexels.empty(), !c.hasColor);
    }
}

TEST(HairChannelsView, ReadsWetnessPerStrandWhenThePointChannelDoesNotFit) {
    StrandSet set = testkit::indexedStrands({3, 2});
    // Three values cannot fit five points, so the point channel is passed over and the strand
    // channel is used. Once five values are set, the point channel wins although the strand
    // channel is still there.
    setPointValues(set, "wetness", {0.1f, 0.2f, 0.3f});
    setStrandValues(set, "wetness", {0.7f, 0.9f});
    const HairChannels view(set, nullptr);
    EXPECT_FALSE(view.wetnessPerPoint);
    // The view points at the set's own channel, so the set must outlive it. A new view is made
    // below after the channel has changed.
    EXPECT_EQ(view.wetness, set.strandChannel("wetness"));

    setPointValues(set, "wetness", std::vector<float>(5, 0.4f));
    const HairChannels perPoint(set, nullptr);
    EXPECT_TRUE(perPoint.wetnessPerPoint);
    EXPECT_EQ(perPoint.wetness, set.pointChannel("wetness"));
}

// Strands of 1 to 5 points over several chunks, with every kind of channel, on a scalp.
struct RangeFixture {
    StrandSet strands;
    std::shared_ptr<const ScalpMesh> scalp;

    RangeFixture() {
        // The counts repeat as 1, 3, 5, 2, 4, which is 15 points for five strands and 2100 for all
        // 700. Uneven strands keep point and strand offsets from being mistaken for each other.
        std::vector<uint64_t> counts;
        for (uint64_t s = 0; s < 700; ++s)
            counts.push_back(1 + (s * 7) % 5);
        strands = testkit::indexedStrands(counts);
        // The values repeat after 11 strands and 13 points, so a slice that is off by one shows up
        // as a difference.
        std::vector<float> perStrand, perPoint;
        for (uint64_t s = 0; s < strands.strandCount(); ++s)
            perStrand.push_back(static_cast<float>(s % 11) / 10.0f);
        for (uint64_t p = 0; p < strands.pointCount(); ++p)
            perPoint.push_back(static_cast<float>(p % 13) / 12.0f);
        for (const char* name : {"melanin", "melaninRedness", "colorR", "colorG", "colorB"})
            setStrandValues(strands, name, perStrand);
        for (const char* name : {"colorR", "colorG", "colorB", "iridescence", "wetness"})
            setPointValues(strands, name, perPoint);
        // Roots 0 to 699 on a scalp of 300 triangles: valid and invalid ones.
        std::vector<Vec3f> points;
        std::vector<ScalpMesh::Triangle> triangles;
        // Each triangle has three points of its own, so triangle t uses points 3t to 3t + 2.
        for (int32_t t = 0; t < 300; ++t) {
            const auto x = static_cast<float>(t);
            points.insert(points.end(), {{x, 0, 0}, {x + 1, 0, 0.5f}, {x, 1, 0}});
            triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        }
        scalp = std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
    }
};

HairTexels texelSlice(const HairTexels& texels, uint64_t from, uint64_t to) {
    return HairTexels(texels.begin() + static_cast<std::ptrdiff_t>(from),
                      texels.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(HairRange, EqualsTheFullBuildsSliceOfItsStrands) {
    const RangeFixture f;
    const HairBuffers full = buildHairBuffers(f.strands, f.scalp.get());
    ASSERT_TRUE(full.hasColor);
    const std::vector<uint64_t>& offsets = f.strands.offsets.get();
    // The ranges are half open. They cover the whole set, the first and last strand, an empty run,
    // and 255 to 513, which crosses the block edges at 256 and 512.
    const struct {
        uint64_t first, end;
    } ranges[] = {{0, 700}, {0, 1}, {3, 300}, {255, 513}, {699, 700}, {400, 400}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.first << " to " << r.end);
        // Stale contents of another size must not survive.
        HairTexels points(3, 9.0f), strands(50, 9.0f), colors(7, 9.0f);
        buildHairRange(f.strands, f.scalp.get(), r.first, r.end, points, strands, nullptr, &colors);
        // An offset is a strand's first point, and the next strand's offset is its end. For
        // strands 3 to 300 the points are 9 to 900, so the point slice runs from float 72 to 7200,
        // and the strand slice from 36 to 3600.
        const uint64_t e = offsets[r.first], p = offsets[r.end];
        EXPECT_EQ(points, texelSlice(full.pointTexels, 8 * e, 8 * p));
        EXPECT_EQ(strands, texelSlice(full.strandTexels, 12 * r.first, 12 * r.end));
        EXPECT_EQ(colors, texelSlice(full.colorTexels, 4 * e, 4 * p));
    }
}

TEST(HairRange, GrowsTheBoundsByTheRangesPointsAlone) {
    const RangeFixture f;
    HairTexels points, strands;
    SceneBounds fresh;
    buildHairRange(f.strands, nullptr, 10, 20, points, strands, &fresh);
    const std::vector<uint64_t>& offsets = f.strands.offsets.get();
    const std::vector<Vec3f>& all = f.strands.points.get();
    ASSERT_TRUE(fresh.valid);
    // Coordinates grow with the point index in these strands, so the first and last points of the
    // range are the corners of its box. Strands 10 to 19 hold points 30 to 59.
    EXPECT_EQ(fresh.min, all[offsets[10]]);
    EXPECT_EQ(fresh.max, all[offsets[20] - 1]);

    // A box that is already valid is widened, not replaced.
    SceneBounds wide{{-1, -1, -1}, {0, 0, 0}, true};
    buildHairRange(f.strands, nullptr, 10, 20, points, strands, &wide);
    EXPECT_EQ(wide.min, (Vec3f{-1, -1, -1}));
    EXPECT_EQ(wide.max, all[offsets[20] - 1]);

    // An empty range adds nothing and leaves an invalid box invalid.
    SceneBounds none;
    buildHairRange(f.strands, nullptr, 5, 5, points, strands, &none);
    EXPECT_FALSE(none.valid);
    // The vectors still held the previous range, so an empty range has to clear them.
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(strands.empty());
}

TEST(HairRange, RefusesARangeOutsideTheStrands) {
    const StrandSet set = testkit::indexedStrands({3, 2});
    HairTexels points, strands;
    // An end past the two strands and a start after the end both throw. The second needs its own
    // check, because the unsigned difference 1 - 2 would wrap to a huge count. An empty range
    // right at the end, 2 to 2, is allowed.
    EXPECT_THROW(buildHairRange(set, nullptr, 1, 3, points, strands), std::out_of_range);
    EXPECT_THROW(buildHairRange(set, nullptr, 2, 1, points, strands), std::out_of_range);
    EXPECT_NO_THROW(buildHairRange(set, nullptr, 2, 2, points, strands));
}

} // namespace
} // namespace velloran::app
