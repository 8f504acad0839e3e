/*
 * Tests the drawing of strands into card maps as whole float maps, as the bytes made from them,
 * and band by band through the raster beneath. The fixtures supply the strands and cards, and
 * single tests change a copy of them to isolate one rule. firstDifference compares two sets of
 * maps bit for bit, so two ways of drawing must agree exactly and not just closely. rasterInBands
 * puts a full set together from bands of rows, and BandRun carries its inputs and result through
 * the thread helper.
 */
#include "cards/rasterizeCardMaps.h"

#include "cardBakeFixtures.h"
#include "cards/detail/CardRaster.h"
#include "cards/detail/cardMapTexels.h"
#include "cards/makeCardMapBytes.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The first channel whose bits differ, or the empty text.
std::string firstDifference(const CardMaps& a, const CardMaps& b) {
    if (a.size != b.size || a.hasIridescence != b.hasIridescence)
        return "size";
    // The order matters to callers: the first name that differs is returned, so "seed" also says
    // that coverage, depth, ao and the root UVs are identical.
    const std::pair<const char*, std::vector<float> CardMaps::*> channels[] = {
        {"coverage", &CardMaps::coverage},
        {"depth", &CardMaps::depth},
        {"ao", &CardMaps::ao},
        {"rootU", &CardMaps::rootU},
        {"rootV", &CardMaps::rootV},
        {"seed", &CardMaps::seed},
        {"rootToTip", &CardMaps::rootToTip},
        {"clumpId", &CardMaps::clumpId},
        {"iridescence", &CardMaps::iridescence},
        {"thickness", &CardMaps::thickness},
        {"tangent", &CardMaps::tangent},
        {"normal", &CardMaps::normal},
        {"color", &CardMaps::color}};
    for (const auto& [name, channel] : channels) {
        const std::vector<float>& x = a.*channel;
        const std::vector<float>& y = b.*channel;
        // memcmp tells 0 from -0 and accepts equal NaN bits, unlike == on floats. The empty check
        // keeps a possibly null data() away from it.
        if (x.size() != y.size() ||
            (!x.empty() && std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) != 0))
            return name;
    }
    return {};
}

CardBakeSettings settingsOf(int32_t size, int32_t padding) {
    CardBakeSettings settings;
    settings.size = size;
    settings.padding = padding;
    return settings;
}

// Sums the coverage over columns x0 to x1 - 1 and rows y0 to y1 - 1, with row 0 at the top of the
// map.
float tileCoverage(const CardMaps& maps, int x0, int x1, int y0, int y1) {
    float sum = 0.0f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += maps.coverage[static_cast<std::size_t>(y * maps.size + x)];
    return sum;
}

TEST(RasterizeCardMaps, WithoutOwnersEveryTexelIsEmptyAndSmallSizesGrowToEight) {
    const StrandSet strands = fixtures::bakeStrands();
    CardMesh cards = fixtures::bakeCards();
    for (CardMesh::Card& card : cards.cards)
        card.textureOwner = 0;
    // Size 3 is raised to 8, hence the 64 texels below. The padding has no drawn texel to spread
    // from, so the default values must survive it.
    CardBakeSettings settings = settingsOf(3, 8);
    settings.defaultColor = {0.5f, 0.25f, 0.125f};
    const CardMaps maps = rasterizeCardMaps(&strands, cards, settings);
    ASSERT_EQ(maps.size, 8);
    EXPECT_FALSE(maps.hasIridescence);
    ASSERT_EQ(maps.coverage.size(), 64u);
    ASSERT_EQ(maps.color.size(), 192u);
    for (std::size_t t = 0; t < 64; ++t) {
        EXPECT_EQ(maps.coverage[t], 0.0f);
        EXPECT_EQ(maps.depth[t], 0.5f);
        EXPECT_EQ(maps.ao[t], 1.0f);
        EXPECT_EQ(maps.seed[t] + maps.rootU[t] + maps.rootV[t] + maps.rootToTip[t] +
                      maps.clumpId[t] + maps.thickness[t] + maps.iridescence[t],
                  0.0f);
        EXPECT_EQ(maps.color[3 * t + 1], 0.25f);
        EXPECT_EQ(maps.tangent[3 * t + 1], 1.0f);
        EXPECT_EQ(maps.normal[3 * t + 2], 1.0f);
    }
}

TEST(RasterizeCardMaps, DrawsTheStrandsOfEachOwnedTileOnce) {
    const StrandSet strands = fixtures::bakeStrands();
    const CardMesh cards = fixtures::bakeCards();
    const CardMaps maps = rasterizeCardMaps(&strands, cards, settingsOf(64, 0));
    // Card 0 owns the lower left quarter (rows 32..63), card 1 the upper right.
    EXPECT_GT(tileCoverage(maps, 0, 31, 32, 63), 10.0f);
    EXPECT_GT(tileCoverage(maps, 32, 63, 0, 31), 10.0f);
    EXPECT_EQ(tileCoverage(maps, 32, 64, 32, 64), 0.0f);
    // The last rounded row and column of a tile stay undrawn.
    EXPECT_EQ(tileCoverage(maps, 31, 32, 32, 64), 0.0f);

    // Card 2 shares card 0's cell, so it changes nothing; alone it draws its own strands.
    CardMesh withoutThird = cards;
    withoutThird.cards.pop_back();
    EXPECT_EQ(firstDifference(maps, rasterizeCardMaps(&strands, withoutThird, settingsOf(64, 0))),
              "");
    // With card 0 gone, card 2 draws the shared cell. Coverage, depth, ao and root UVs come out
    // the same, and seed is the first channel to show that other strands were drawn.
    CardMesh withoutFirst = cards;
    withoutFirst.cards.erase(withoutFirst.cards.begin());
    EXPECT_EQ(firstDifference(maps, rasterizeCardMaps(&strands, withoutFirst, settingsOf(64, 0))),
              "seed");
}

TEST(RasterizeCardMaps, PaddingFillsExactlyThatManyTexelsAroundTheStrands) {
    const StrandSet strands = fixtures::bakeStrands();
    const CardMesh cards = fixtures::bakeCards();
    const CardMaps plain = rasterizeCardMaps(&strands, cards, settingsOf(64, 0));
    const CardMaps padded = rasterizeCardMaps(&strands, cards, settingsOf(64, 3));
    // Padding spreads attributes such as seed into empty texels but leaves coverage and thickness
    // alone, or the strands themselves would seem to grow.
    EXPECT_EQ(plain.coverage, padded.coverage);
    EXPECT_EQ(plain.thickness, padded.thickness);
    const int n = 64;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance to the nearest covered texel, counted as the larger of the column and row
            // steps, so padding fills a square: 3 across and 3 down is still filled, 4 across is
            // not. The start value of 1000 is above the 63 that a map of 64 can reach.
            int distance = 1000;
            for (int v = 0; v < n; ++v)
                for (int u = 0; u < n; ++u)
                    if (plain.coverage[static_cast<std::size_t>(v * n + u)] > 0.0f)
                        distance = std::min(distance, std::max(std::abs(u - x), std::abs(v - y)));
            const auto t = static_cast<std::size_t>(y * n + x);
            EXPECT_EQ(padded.seed[t] != 0.0f, distance <= 3) << x << ", " << y;
            EXPECT_EQ(padded.rootToTip[t] != 0.0f, distance <= 3) << x << ", " << y;
        }
}

TEST(RasterizeCardMaps, ClumpValuesRootUvsAndSeeds) {
    const StrandSet strands = fixtures::bakeStrands();
    CardMesh cards = fixtures::bakeCards();
    cards.cards[1].strandIndices.front() = 0; // both drawn cards now start with strand id 100
    const CardMaps maps = rasterizeCardMaps(&strands, cards, settingsOf(64, 2));
    // Without a clumpId channel a card's texels share one value, hashed from the id of the card's
    // first strand. Both drawn cards start with id 100, so a single value fits the whole map.
    const float cardValue = unitFloat(hashCombine(uint64_t{0x1d5eed}, uint64_t{100}));
    int covered = 0;
    for (std::size_t t = 0; t < maps.coverage.size(); ++t) {
        EXPECT_EQ(maps.rootU[t], 0.0f);
        EXPECT_EQ(maps.rootV[t], 0.0f);
        if (maps.coverage[t] <= 0.0f)
            continue;
        ++covered;
        EXPECT_NEAR(maps.clumpId[t], cardValue, 1e-6f) << t;
        EXPECT_GT(maps.seed[t], 0.0f);
        EXPECT_LT(maps.seed[t], 1.0f);
    }
    // Fails if hardly anything was drawn, since the loop above skips uncovered texels and would
    // then prove nothing.
    EXPECT_GT(covered, 100);

    StrandSet clumped = strands;
    std::vector<float>& clumps = clumped.addStrandChannel("clumpId", 0.0f);
    // 7.4 has to count as clump 7. With this channel present the card's first strand no longer
    // decides the value.
    for (std::size_t i = 0; i < clumps.size(); ++i)
        clumps[i] = 7.4f;
    const CardMaps byClump = rasterizeCardMaps(&clumped, cards, settingsOf(64, 2));
    const float clumpValue = unitFloat(hashCombine(uint64_t{0xc1d5}, uint64_t{7}));
    for (std::size_t t = 0; t < byClump.coverage.size(); ++t)
        if (byClump.coverage[t] > 0.0f) {
            EXPECT_NEAR(byClump.clumpId[t], clumpValue, 1e-6f) << t;
        }
}

TEST(RasterizeCardMaps, StrandsOffTheCardOrNotFiniteDrawNothing) {
    struct Case {
        const char* name;
        std::vector<Vec3f> points;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN point drops the whole strand, although its ends are finite. In the last case 3e38 -
    // (-3e38) exceeds the largest float, about 3.4e38, and becomes infinite.
    const Case cases[] = {
        {"beyond the tip", {{0.0f, 1.2f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 3.0f, 0.0f}}},
        {"before the root", {{0.0f, -3.0f, 0.0f}, {0.0f, -2.0f, 0.0f}, {0.0f, -0.2f, 0.0f}}},
        {"a NaN point", {{0.0f, 0.0f, 0.0f}, {nan, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}}},
        {"huge points", {{0.0f, 0.0f, 0.0f}, {3e38f, 0.5f, 0.0f}, {-3e38f, 1.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        StrandSet strands;
        strands.addStrand(1, c.points, std::vector<float>(c.points.size(), 0.02f), {});
        CardMesh cards = fixtures::bakeCards();
        cards.cards.resize(1);
        // The set holds a single strand, so index 0 is the one valid entry.
        cards.cards[0].strandIndices = {0};
        const CardMaps maps = rasterizeCardMaps(&strands, cards, settingsOf(64, 0));
        if (std::string(c.name) == "huge points")
            continue; // only that it stays defined (sanitizers)
        EXPECT_EQ(tileCoverage(maps, 0, 64, 0, 64), 0.0f) << c.name;
    }
}

TEST(BakeCardMaps, IsTheByteConversionOfTheFloatMaps) {
    const StrandSet strands = fixtures::bakeStrands();
    const CardMesh cards = fixtures::bakeCards();
    const CardBakeSettings settings = settingsOf(48, 4);
    const CardMapBytes expected = makeCardMapBytes(rasterizeCardMaps(&strands, cards, settings));
    const CardMapBytes bytes = bakeCardMaps(&strands, cards, settings);
    EXPECT_EQ(bytes.size, 48u);
    EXPECT_EQ(bytes.coverage, expected.coverage);
    EXPECT_EQ(bytes.depth, expected.depth);
    EXPECT_EQ(bytes.tangent, expected.tangent);
    EXPECT_EQ(bytes.attribute, expected.attribute);
    EXPECT_EQ(bytes.color, expected.color);
    EXPECT_EQ(bytes.ao, expected.ao);
    EXPECT_TRUE(bytes.iridescence.empty());
}

// Draws the maps in bands of the given number of rows and copies the rows of each band into one
// full set; bandFirst tells the copy where the band lies in it. The set starts at zero, so rows
// that no band delivered would show up in a comparison.
CardMaps rasterInBands(const StrandSet& strands, const CardMesh& cards,
                       const CardBakeSettings& settings, std::size_t rows) {
    const detail::CardRaster raster(&strands, cards, settings);
    // The size comes from the raster and not from the settings, because small sizes are raised.
    CardMaps maps = detail::zeroCardMaps(raster.size(), raster.hasIridescence());
    raster.rasterize(
        rows, [&](const CardMaps& band, std::size_t bandFirst, std::size_t first, std::size_t end) {
            detail::copyCardMapRows(band, bandFirst, maps, first, end);
        });
    return maps;
}

// The thread helper hands over a single void pointer, so inputs and result travel together. The
// pointers refer to locals of the test, which outlive the call, and maps is read after
// runWithThreads has returned.
struct BandRun {
    const StrandSet* strands;
    const CardMesh* cards;
    CardBakeSettings settings;
    std::size_t rows;
    CardMaps maps;
};

TEST(ConcurrentCardRaster, AnyBandHeightAndThreadCountGiveTheSameMaps) {
    StrandSet strands = fixtures::bakeStrands();
    std::vector<float>& iridescence = strands.addPointChannel("iridescence", 0.0f);
    for (std::size_t i = 0; i < iridescence.size(); ++i)
        iridescence[i] = static_cast<float>(i % 5) * 0.2f;
    const CardMesh cards = fixtures::bakeCards();
    const CardBakeSettings settings = settingsOf(128, 6);
    const CardMaps whole = rasterInBands(strands, cards, settings, 128);
    EXPECT_TRUE(whole.hasIridescence);
    // 128 is no multiple of 37, and with bands of 8 rows a padding of 6 reaches across band
    // borders, so neither may leave a trace. A height of 0 has to give the same maps as well.
    for (const std::size_t rows : {std::size_t{8}, std::size_t{37}, std::size_t{0}}) {
        for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
            BandRun run{&strands, &cards, settings, rows, {}};
            runWithThreads(
                threads,
                [](void* context) {
                    auto& r = *static_cast<BandRun*>(context);
                    r.maps = rasterInBands(*r.strands, *r.cards, r.settings, r.rows);
                },
                &run);
            EXPECT_EQ(firstDifference(whole, run.maps), "") << rows << " rows, " << threads;
        }
    }
}

} // namespace
} // namespace velloran
