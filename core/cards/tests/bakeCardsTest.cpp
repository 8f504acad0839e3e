/*
 * Checks two ways to bake cards into maps: bakeCards fills byte maps, while bakeCardsForExport
 * rasterises at a multiple of the resolution and reduces that to float maps. The rules for size,
 * supersampling and padding are tested by tables on their own. Both bakes work through bands of
 * rows and report them to a callback, whose false answer ends the bake. The progress tests record
 * these reports and compare the maps with those of a bake that had no callback.
 */
#include "cards/bakeCards.h"

#include "cardBakeFixtures.h"
#include "cards/rasterizeCardMaps.h"
#include "cards/reduceCardMaps.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velloran {
namespace {

// Turns the exception into a string, so one comparison checks both that the bake throws and what
// it says. A bake that does not throw gives "no error" and fails the comparison.
std::string bakeError(std::shared_ptr<const StrandSet> strands) {
    try {
        bakeCards(std::move(strands), nullptr, 8, 1.0f);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(BakeCards, RefusesStrandsWithoutCards) {
    EXPECT_EQ(bakeError(nullptr), "no cards: add a Cards node to the graph");
    EXPECT_EQ(bakeError(std::make_shared<const StrandSet>(fixtures::bakeStrands())),
              "no cards: add a Cards node to the graph");
    // A card mesh without cards gets a different message from no card mesh at all.
    auto empty = std::make_shared<StrandSet>(fixtures::bakeStrands());
    empty->cards.push_back(std::make_shared<const CardMesh>());
    EXPECT_EQ(bakeError(empty), "no cards: the Cards node made none (too few strands per clump?)");
}

std::shared_ptr<const StrandSet> strandsWithAtlasSize(int32_t atlasSize) {
    auto strands = std::make_shared<StrandSet>(fixtures::bakeStrands());
    CardMesh cards = fixtures::bakeCards();
    cards.atlasSize = atlasSize;
    strands->cards.push_back(std::make_shared<const CardMesh>(cards));
    return strands;
}

TEST(BakeCards, SizeFromTheArgumentTheCardsOrTheDefault) {
    struct Case {
        int32_t size;
        int32_t atlasSize;
        uint32_t baked;
    };
    // A size above 0 wins over the cards but is raised to at least 8, so 3 gives 8 although the
    // cards ask for 64. At 0 the cards' 64 is used, and when neither gives a size the default is
    // 2048.
    const Case cases[] = {{0, 64, 64}, {3, 64, 8}, {40, 0, 40}, {-1, 0, 2048}};
    for (const Case& c : cases) {
        const CardBake bake = bakeCards(strandsWithAtlasSize(c.atlasSize), nullptr, c.size, 1.0f);
        EXPECT_EQ(bake.mapBytes.size, c.baked) << c.size << ", " << c.atlasSize;
        EXPECT_EQ(bake.mapBytes.coverage.size(), std::size_t{c.baked} * c.baked);
        // The float maps belong to the export bake, so this pointer stays null here.
        EXPECT_EQ(bake.maps, nullptr);
        EXPECT_TRUE(bake.mapBytes.iridescence.empty());
        ASSERT_NE(bake.cards, nullptr);
        EXPECT_EQ(bake.cards->cards.size(), 3u);
    }
}

TEST(CardMapResolution, ComesFromTheOptionsTheCardsOrTheDefaultClamped) {
    struct Case {
        int32_t resolution;
        int32_t atlasSize;
        int32_t expected;
    };
    // The options win over the cards, as 4096 does over 1024, and the result is held to 16 through
    // 8192.
    const Case cases[] = {
        {0, 0, 2048}, {0, 1024, 1024}, {10, 0, 16}, {9000, 0, 8192}, {4096, 1024, 4096}};
    for (const Case& c : cases) {
        CardMesh cards;
        cards.atlasSize = c.atlasSize;
        CardMapOptions options;
        options.resolution = c.resolution;
        EXPECT_EQ(cardMapResolution(cards, options), c.expected) << c.resolution;
    }
}

TEST(SupersampleFactor, RoundsTheRequestDownAndKeepsTheRasterWithin8192) {
    struct Case {
        int32_t resolution;
        int32_t requested;
        int32_t factor;
    };
    // The request goes down to a power of two, 3 to 2 and 7 to 4, and is at least 1. Resolution
    // times factor must stay within 8192, so 4096 with a request of 4 gets 2 and 8192 gets 1.
    const Case cases[] = {{2048, 0, 1}, {2048, 1, 1}, {2048, 3, 2}, {2048, 7, 4},
                          {2048, 4, 4}, {4096, 4, 2}, {8192, 4, 1}, {16, -2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(supersampleFactor(c.resolution, c.requested), c.factor)
            << c.resolution << " x " << c.requested;
}

TEST(ExportBakeSettings, ScalesSizePaddingAndStrandWidth) {
    // Padding is one texel per 256 of resolution, with a floor of 8: 4096 / 256 = 16, but 1024
    // gives 8 and not 4.
    EXPECT_EQ(autoMapPadding(1024), 8);
    EXPECT_EQ(autoMapPadding(2048), 8);
    EXPECT_EQ(autoMapPadding(4096), 16);
    EXPECT_EQ(autoMapPadding(8192), 32);
    struct Case {
        int32_t resolution;
        int32_t supersample;
        int32_t padding;
        int32_t size;
        int32_t rasterPadding;
        float minWidth;
    };
    // The expected values are in texels of the raster, not of the final map. At 2048 with factor
    // 2, a padding of 5 becomes 10 and the least strand width 2, which is one texel after the
    // reduction. A padding of -1 means automatic: 4096 gets factor 2 and 16 * 2 = 32.
    const Case cases[] = {{2048, 4, -1, 8192, 32, 4.0f},
                          {4096, 4, -1, 8192, 32, 2.0f},
                          {8192, 4, -1, 8192, 32, 1.0f},
                          {2048, 2, 5, 4096, 10, 2.0f},
                          {1024, 1, -1, 1024, 8, 1.0f}};
    for (const Case& c : cases) {
        CardMapOptions options;
        options.supersample = c.supersample;
        options.padding = c.padding;
        const CardBakeSettings settings = exportBakeSettings({}, options, c.resolution);
        EXPECT_EQ(settings.size, c.size) << c.resolution;
        EXPECT_EQ(settings.padding, c.rasterPadding) << c.resolution;
        EXPECT_EQ(settings.minStrandWidth, c.minWidth) << c.resolution;
    }
}

TEST(BakeCardsForExport, RasterisesSupersampledAndReducesToTheResolution) {
    CardMapOptions options;
    // The 10 is raised to 16, hence 16 * 16 = 256 coverage values below and three times as many
    // colour values.
    options.resolution = 10;
    options.supersample = 2;
    const CardBake bake = bakeCardsForExport(fixtures::strandsWithCards(), nullptr, options, 1.0f);
    ASSERT_NE(bake.maps, nullptr);
    EXPECT_EQ(bake.maps->size, 16);
    EXPECT_EQ(bake.maps->coverage.size(), 256u);
    EXPECT_EQ(bake.maps->color.size(), 768u);
    EXPECT_EQ(bake.mapBytes.size, 0u);
    EXPECT_TRUE(bake.mapBytes.coverage.empty());
    // The sum guards against an empty map, which would pass the range checks.
    float covered = 0.0f;
    for (const float c : bake.maps->coverage) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LE(c, 1.0f);
        covered += c;
    }
    EXPECT_GT(covered, 0.0f);
}

TEST(BakeCardsForExport, ReducesBandByBandAsTheWholeRasterWouldBe) {
    CardMapOptions options;
    options.resolution = 40;
    options.supersample = 4;
    const CardBake bake = bakeCardsForExport(fixtures::strandsWithCards(), nullptr, options, 1.0f);
    // The reference uses the strands and cards of the bake itself, rasterises all 160 rows at once
    // and then reduces by 4. Only the split into bands differs.
    CardBakeSettings base;
    base.aoStrength = 1.0f;
    const CardMaps whole = reduceCardMaps(
        rasterizeCardMaps(bake.strands.get(), *bake.cards, exportBakeSettings(base, options, 40)),
        4);
    ASSERT_EQ(bake.maps->size, 40);
    // The values are compared without a tolerance, as a band border must not even change the
    // rounding.
    EXPECT_EQ(bake.maps->coverage, whole.coverage);
    EXPECT_EQ(bake.maps->seed, whole.seed);
    EXPECT_EQ(bake.maps->thickness, whole.thickness);
    EXPECT_EQ(bake.maps->tangent, whole.tangent);
    EXPECT_EQ(bake.maps->normal, whole.normal);
    EXPECT_EQ(bake.maps->color, whole.color);
}

using BandCall = std::pair<std::size_t, std::size_t>;

// Every call a bake's progress callback saw; it answers false at call `stopAt` (0: never).
struct BandCalls {
    explicit BandCalls(std::size_t stop = 0) : stopAt(stop) {}

    // Calls are counted from 1, so 0 matches none of them.
    std::size_t stopAt;
    std::vector<BandCall> calls;

    CardBakeProgress callback() {
        // The callback holds a pointer to this object, which therefore has to stay alive and in
        // place until the bake returns.
        return [this](std::size_t done, std::size_t bands) {
            // The call is recorded before the answer is worked out, so the list includes the call
            // that stops the bake.
            calls.emplace_back(done, bands);
            return calls.size() != stopAt;
        };
    }
};

// (1, bands) to (last, bands).
std::vector<BandCall> bandsUpTo(std::size_t last, std::size_t bands) {
    std::vector<BandCall> calls;
    for (std::size_t b = 1; b <= last; ++b)
        calls.emplace_back(b, bands);
    return calls;
}

// Each map has its own comparison, so a failure names the map that differs.
void expectSameMapBytes(const CardMapBytes& a, const CardMapBytes& b) {
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.coverage, b.coverage);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.tangent, b.tangent);
    EXPECT_EQ(a.attribute, b.attribute);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.ao, b.ao);
    EXPECT_EQ(a.iridescence, b.iridescence);
}

void expectSameFloatMaps(const CardMaps& a, const CardMaps& b) {
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.coverage, b.coverage);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.ao, b.ao);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.rootToTip, b.rootToTip);
    EXPECT_EQ(a.thickness, b.thickness);
    EXPECT_EQ(a.tangent, b.tangent);
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.color, b.color);
}

TEST(BakeCardsProgress, ReportsEachBandInOrderAndChangesNoByte) {
    const CardBake plain = bakeCards(fixtures::strandsWithCards(), nullptr, 32, 1.0f);
    BandCalls seen;
    const CardBake watched =
        bakeCards(fixtures::strandsWithCards(), nullptr, 32, 1.0f, seen.callback(), 8);
    // Bands of 8 rows over 32 rows give four reports, (1, 4) to (4, 4).
    EXPECT_EQ(seen.calls, bandsUpTo(4, 4));
    EXPECT_FALSE(watched.stopped);
    expectSameMapBytes(watched.mapBytes, plain.mapBytes);
}

TEST(BakeCardsProgress, AFalseAnswerStopsTheBakeThereWithoutMaps) {
    // The second report is answered with false, so bands 3 and 4 are not reported. The maps come
    // back empty rather than half filled, while the cards are still returned.
    BandCalls seen(2);
    const CardBake bake =
        bakeCards(fixtures::strandsWithCards(), nullptr, 32, 1.0f, seen.callback(), 8);
    EXPECT_EQ(seen.calls, bandsUpTo(2, 4));
    EXPECT_TRUE(bake.stopped);
    EXPECT_EQ(bake.mapBytes.size, 0u);
    EXPECT_TRUE(bake.mapBytes.coverage.empty());
    EXPECT_TRUE(bake.mapBytes.color.empty());
    EXPECT_EQ(bake.maps, nullptr);
    ASSERT_NE(bake.cards, nullptr);
    EXPECT_EQ(bake.cards->cards.size(), 3u);
}

TEST(BakeCardsForExportProgress, BandsAreWholeReductionBlocksAndChangeNoValue) {
    struct Case {
        int32_t supersample;
        std::size_t bandRows;
        std::size_t bands; // of the 64-row raster
    };
    // 6 rows become 8 at factor 4 (a band of 6 would split reduction blocks), stay 6 at 2.
    const Case cases[] = {{4, 6, 8}, {2, 6, 11}, {1, 16, 4}};
    for (const Case& c : cases) {
        CardMapOptions options;
        options.resolution = 64 / c.supersample;
        options.supersample = c.supersample;
        const CardBake plain =
            bakeCardsForExport(fixtures::strandsWithCards(), nullptr, options, 1.0f);
        BandCalls seen;
        const CardBake watched = bakeCardsForExport(fixtures::strandsWithCards(), nullptr, options,
                                                    1.0f, seen.callback(), c.bandRows);
        EXPECT_EQ(seen.calls, bandsUpTo(c.bands, c.bands)) << c.supersample;
        EXPECT_FALSE(watched.stopped);
        ASSERT_NE(watched.maps, nullptr);
        expectSameFloatMaps(*watched.maps, *plain.maps);
    }
}

TEST(BakeCardsForExportProgress, AFalseAnswerStopsTheBakeThereWithoutMaps) {
    CardMapOptions options;
    // Four bands of 8 rows are a raster of 32 rows, so the default options do not supersample.
    options.resolution = 32;
    BandCalls seen(2);
    const CardBake bake = bakeCardsForExport(fixtures::strandsWithCards(), nullptr, options, 1.0f,
                                             seen.callback(), 8);
    EXPECT_EQ(seen.calls, bandsUpTo(2, 4));
    EXPECT_TRUE(bake.stopped);
    EXPECT_EQ(bake.maps, nullptr);
    EXPECT_TRUE(bake.mapBytes.coverage.empty());
}

} // namespace
} // namespace velloran
