/*
 * Checks the line set that stands in for replaced clumps: one strand along each clump's mean
 * curve, with colours averaged over the clump's strands. Each test gives a StrandLod a source with
 * setSource, lets update choose the clumps, then asks clumpLines and clumpLineColors for the
 * result. Expected values are worked out again from the samples in clumps() and the clump indices
 * in selection().clumpLines. Pointer comparisons show when a result is reused, and clumpLineKey
 * shows when the lines have changed.
 */
#include "display/StrandLod.h"

#include "display/StrandColors.h"
#include "display/coverageWidth.h"
#include "display/resampleIndex.h"
#include "lodFixtures.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velloran {
namespace {

// A far view of the thousand clumps: most are replaced.
const LodView farView{36, 36, 1000.0f, false};

// One colour per strand, varying.
StrandColors strandColorList(const std::shared_ptr<const StrandSet>& set, uint64_t key) {
    StrandColors colors;
    colors.strands = set;
    // Red climbs by 0.001 and starts again after 1000 strands, blue cycles through 0, 0.3 and 0.6:
    // strand 1004 gets {0.004, 0.5, 0.6}.
    for (uint64_t i = 0; i < set->strandCount(); ++i)
        colors.colors.push_back(
            {0.001f * static_cast<float>(i % 1000), 0.5f, 0.3f * static_cast<float>(i % 3)});
    // Names this content for the cache in clumpLineColors; 0 turns reuse off.
    colors.key = key;
    return colors;
}

// Goes through the states that yield no lines: no source, a source without an update, a valid
// selection that replaces nothing, and an update with a default view.
TEST(StrandLodClumpLines, NoneWithoutAValidSelectionOrAReplacedClump) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    const StrandColors colors = strandColorList(set, 5);
    StrandLod lod;
    EXPECT_EQ(lod.clumpLines(), nullptr);
    lod.setSource(set, "clumpId");
    EXPECT_EQ(lod.clumpLines(), nullptr);
    EXPECT_EQ(lod.clumpLineColors(colors), nullptr);
    StrandLodSettings keep;
    // The update below is still valid, so the null results after it come from the absence of
    // replaced clumps.
    keep.replaceThinClumps = false;
    ASSERT_TRUE(lod.update(farView, keep).valid);
    EXPECT_EQ(lod.selection().clumpLineKey, 0u);
    EXPECT_EQ(lod.clumpLines(), nullptr);
    EXPECT_EQ(lod.clumpLineColors(colors), nullptr);
    // Default settings do yield lines for farView in the tests below, so here it is the default
    // view that leaves none.
    lod.update(LodView{}, StrandLodSettings{});
    EXPECT_EQ(lod.clumpLines(), nullptr);
}

TEST(StrandLodClumpLines, LinesAlongTheMeanCurvesWithCoverageWidths) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    StrandLodSettings settings;
    // Both settings differ from 1, so a factor left out of the width, or applied twice, shows in
    // the comparison below.
    settings.widthScale = 1.5f;
    settings.densityFraction = 0.25f;
    const LodSelection& selection = lod.update(farView, settings);
    ASSERT_TRUE(selection.valid);
    // Keeps the loop over the lines from passing on a handful of clumps.
    ASSERT_GT(selection.clumpLines.size(), 100u);
    const std::shared_ptr<const StrandSet> lines = lod.clumpLines();
    ASSERT_NE(lines, nullptr);
    // A second call without an update in between hands back the same object.
    EXPECT_EQ(lod.clumpLines(), lines);
    EXPECT_EQ(lines->strandCount(), selection.clumpLines.size());
    EXPECT_TRUE(lines->strandChannelNames().empty());
    EXPECT_TRUE(lines->pointChannelNames().empty());
    const ClumpSet& clumps = lod.clumps();
    for (uint64_t i = 0; i < lines->strandCount(); ++i) {
        const uint32_t c = selection.clumpLines[i];
        // sampleOffsets holds one entry more than there are clumps, so c + 1 is in range for the
        // last clump too.
        const uint32_t first = clumps.sampleOffsets[c];
        const uint64_t samples = clumps.sampleOffsets[c + 1] - first;
        ASSERT_EQ(lines->strandPointCount(i), samples) << c;
        EXPECT_EQ(lines->ids.get()[i], clumps.clumpIds[c]);
        // The line takes its root from the first strand in the clump's run, not from an average.
        EXPECT_EQ(lines->roots.get()[i], set->roots.get()[clumps.order[clumps.clumpOffsets[c]]]);
        // At a density of 0.25 each strand stands for four: a clump of 16 counts as 64.
        const double n = clumps.clumpSize(c) / 0.25;
        for (uint64_t k = 0; k < samples; ++k) {
            const uint64_t at = lines->offsets.get()[i] + k;
            EXPECT_EQ(lines->points.get()[at], clumps.sampleCenters[first + k]);
            const double l = 1.5 * clumps.sampleWidth[first + k];
            // The cloud's extent joins two independent parts: the strands' spread about the mean
            // curve and the deviation of a uniform strip of width l, which is l / sqrt(12).
            const double o = std::hypot(l / std::sqrt(12.0), clumps.sampleSpread[first + k]);
            // The width scale enters through l and is divided out at the end, so the stored width
            // is in the source's units.
            const double width = o * coverageWidth(static_cast<float>(n * l / o)) / 1.5;
            EXPECT_NEAR(lines->widths.get()[at], width, 1e-6 * width) << c << " " << k;
        }
    }
}

TEST(StrandLodClumpLines, WidthsOfBareAndOfSparseClumps) {
    // Replaced at one pixel per unit: strands of no width in one place, and thin strands
    // spread far apart, whose cloud covers its own total width n x width / f.
    const std::shared_ptr<StrandSet> set =
        test::lodClumpStrands({{8, 4, 0.0f, 0.0f, {}}, {8, 4, 0.5f, 1e-6f, {3, 0, 0}}});
    StrandLod lod;
    lod.setSource(set, "clumpId");
    StrandLodSettings settings;
    settings.densityFraction = 0.5f;
    // The scale cancels out of both expected widths. For the sparse clump, l is 2e-6 and n is 8 /
    // 0.5 = 16, so n x l / 2 is 1.6e-5.
    settings.widthScale = 2.0f;
    ASSERT_EQ(lod.update({0, 0, 1.0f, true}, settings).clumpLines, (std::vector<uint32_t>{0, 1}));
    const std::shared_ptr<const StrandSet> lines = lod.clumpLines();
    ASSERT_NE(lines, nullptr);
    const std::vector<float>& widths = lines->widths.get();
    ASSERT_EQ(widths.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        // With neither width nor spread the extent is 0, and the ratio n x l / o would be 0 / 0.
        // Comparing with exactly 0 also fails on a NaN.
        EXPECT_EQ(widths[k], 0.0f) << k;
        EXPECT_NEAR(widths[4 + k], 8 * 1e-6f / 0.5f, 1e-6 * 1.6e-5) << k;
    }
}

TEST(StrandLodClumpLines, ColoursAverageTheFirst256StrandsOfEachClump) {
    // 300 strands of 3 or 5 points in one replaced clump; the 44 last of its run are red.
    std::vector<test::LodClumpSpec> specs{{300, 3, 0.001f, 0.001f, {}}};
    std::shared_ptr<StrandSet> set = test::lodClumpStrands(specs);
    {
        // A first grouping of the plain set reveals the run order, which is needed to decide which
        // strands get 5 points. The order follows the ids and not the point counts, so it still
        // holds for the varied set.
        StrandLod probe;
        probe.setSource(set, "clumpId");
        const std::vector<uint32_t>& order = probe.clumps().order;
        std::vector<uint64_t> counts(300, 3);
        for (uint32_t k = 0; k < 300; k += 7)
            counts[order[k]] = 5;
        auto varied = std::make_shared<StrandSet>();
        varied->resetTopology(counts);
        for (uint32_t i = 0; i < 300; ++i) {
            // The ids decide the run order, so they have to be carried over for the choice of
            // strands made with the probe to stay right.
            varied->ids.mutate(varied->arrayMutex)[i] = set->ids.get()[i];
            for (uint64_t j = 0; j < counts[i]; ++j)
                varied->mutableStrandPoints(i)[j] =
                    set->strandPoints(i)[0] + Vec3f{0, 0.01f * static_cast<float>(j), 0};
        }
        for (float& w : varied->widths.mutate(varied->arrayMutex))
            w = 0.001f;
        // One value for all strands keeps them in a single clump.
        varied->addStrandChannel("clumpId", 0.0f);
        set = varied;
    }
    StrandLod lod;
    lod.setSource(set, "clumpId");
    ASSERT_EQ(lod.update({0, 0, 1.0f, true}, StrandLodSettings{}).clumpLines.size(), 1u);
    const std::vector<uint32_t>& order = lod.clumps().order;
    // The colours describe a copy of the source with colour channels.
    const std::shared_ptr<StrandSet> colored = test::sameContent(*set);
    std::vector<float>& r = colored->addPointChannel("colorR", 0.0f);
    std::vector<float>& g = colored->addPointChannel("colorG", 0.0f);
    std::vector<float>& b = colored->addPointChannel("colorB", 0.0f);
    for (uint64_t p = 0; p < set->pointCount(); ++p) {
        // Red and blue repeat at different periods, so reading a wrong point or mixing up channels
        // changes the means.
        r[p] = 0.01f * static_cast<float>(p % 50);
        g[p] = 0.5f;
        b[p] = 0.002f * static_cast<float>(p % 300);
    }
    // Past the first 256 of the run, red is far above the 0.49 it reaches elsewhere. Even one of
    // these strands in the mean would add about 100 / 256 = 0.39.
    for (uint32_t k = 256; k < 300; ++k)
        for (uint64_t p = set->offsets.get()[order[k]]; p < set->offsets.get()[order[k] + 1]; ++p)
            r[p] = 100.0f;
    StrandColors colors;
    colors.strands = colored;
    colors.colorR = colored->pointChannel("colorR");
    colors.colorG = colored->pointChannel("colorG");
    colors.colorB = colored->pointChannel("colorB");
    colors.channelsPerPoint = true;
    // Set here so that the check below can see it cleared in the averaged colours.
    colors.visibleHairColors = true;
    colors.key = 11;
    const std::shared_ptr<const StrandColors> averaged = lod.clumpLineColors(colors);
    ASSERT_NE(averaged, nullptr);
    const std::shared_ptr<const StrandSet> lines = lod.clumpLines();
    // The line has as many points as the longest of the leading strands in the run, here 5; the
    // strands of 3 points are resampled to that.
    ASSERT_EQ(lines->pointCount(), 5u);
    for (uint64_t k = 0; k < 5; ++k) {
        double sum[3] = {0, 0, 0};
        for (uint32_t s = 0; s < 256; ++s) {
            const uint64_t q = set->offsets.get()[order[s]];
            // Strands of either length contribute one point for each k, so each strand weighs the
            // same in the mean.
            const Vec3f c = colors.baseColor(
                order[s], q + resampleIndex(k, 5, set->strandPointCount(order[s])));
            sum[0] += c.x;
            sum[1] += c.y;
            sum[2] += c.z;
        }
        const Vec3f line = averaged->baseColor(0, k);
        EXPECT_FLOAT_EQ(line.x, static_cast<float>(sum[0] / 256)) << k;
        EXPECT_FLOAT_EQ(line.y, static_cast<float>(sum[1] / 256)) << k;
        EXPECT_FLOAT_EQ(line.z, static_cast<float>(sum[2] / 256)) << k;
    }
    EXPECT_TRUE(averaged->channelsPerPoint);
    EXPECT_FALSE(averaged->visibleHairColors);
    EXPECT_TRUE(averaged->colors.empty());
    EXPECT_EQ(averaged->iridescence, nullptr);
    EXPECT_EQ(averaged->wetness, nullptr);
    EXPECT_EQ(averaged->strands->pointChannelNames(),
              (std::vector<std::string>{"lodColorB", "lodColorG", "lodColorR"}));
    EXPECT_EQ(averaged->colorR, averaged->strands->pointChannel("lodColorR"));
    // The averaged colours' strand set shares the point array of the lines instead of holding a
    // copy.
    EXPECT_EQ(averaged->strands->points.get().data(), lines->points.get().data());
    // An odd key can't be 0, the value that stands for uncached colours.
    EXPECT_EQ(averaged->key % 2, 1u);
}

TEST(StrandLodClumpLines, ColoursCachedByTheirKeyAndTheLines) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    ASSERT_TRUE(lod.update(farView, StrandLodSettings{}).valid);
    StrandColors colors = strandColorList(set, 5);
    const std::shared_ptr<const StrandColors> first = lod.clumpLineColors(colors);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lod.clumpLineColors(colors), first);
    // The colours themselves stay as they are, so a new result can come only from the new key.
    colors.key = 7;
    const std::shared_ptr<const StrandColors> rekeyed = lod.clumpLineColors(colors);
    EXPECT_NE(rekeyed, first);
    EXPECT_NE(rekeyed->key, first->key);
    // Key 0: averaged again at every call, so changed colours show.
    colors.key = 0;
    const std::shared_ptr<const StrandColors> unkeyed = lod.clumpLineColors(colors);
    for (Vec3f& c : colors.colors)
        c = {1.0f, 0.0f, 0.0f};
    const std::shared_ptr<const StrandColors> again = lod.clumpLineColors(colors);
    EXPECT_NE(again, unkeyed);
    // The mean of identical colours is that colour exactly, so no tolerance is needed.
    EXPECT_EQ(again->baseColor(0, 0), (Vec3f{1.0f, 0.0f, 0.0f}));
    EXPECT_NE(unkeyed->baseColor(0, 0), again->baseColor(0, 0));
    // Colours of another strand count, or of no strands.
    StrandColors other = strandColorList(test::lodClumpStrands({{4, 2, 0.0f, 0.001f, {}}}), 5);
    // Key 5 was accepted before, so it is the strand count, 4 against the source's, that rules
    // these colours out.
    EXPECT_EQ(lod.clumpLineColors(other), nullptr);
    other.strands.reset();
    EXPECT_EQ(lod.clumpLineColors(other), nullptr);
}

TEST(StrandLodClumpLines, NewWidthScaleOrDensityRebuildsTheLinesWhileTheListsStand) {
    const std::shared_ptr<StrandSet> set = test::thousandClumps();
    StrandLod lod;
    lod.setSource(set, "clumpId");
    const LodSelection& selection = lod.update(farView, StrandLodSettings{});
    // These are copies because selection is a reference, and the updates below may change what it
    // refers to.
    const uint64_t key = selection.key;
    const uint64_t lineKey = selection.clumpLineKey;
    const std::vector<uint32_t> replaced = selection.clumpLines;
    const std::shared_ptr<const StrandSet> plain = lod.clumpLines();
    const StrandColors colors = strandColorList(set, 5);
    const std::shared_ptr<const StrandColors> plainColors = lod.clumpLineColors(colors);
    // Collects the keys seen so far, so that each new one is compared with all earlier ones and
    // not just the last.
    std::vector<uint64_t> lineKeys{lineKey};
    // One setting changes at a time, so each is shown to renew the lines by itself.
    for (const auto& [widthScale, density] : {std::pair{1.5f, 1.0f}, std::pair{1.0f, 0.5f}}) {
        StrandLodSettings settings;
        settings.widthScale = widthScale;
        settings.densityFraction = density;
        lod.update(farView, settings);
        EXPECT_EQ(lod.selection().key, key);
        EXPECT_EQ(lod.selection().clumpLines, replaced);
        EXPECT_EQ(std::find(lineKeys.begin(), lineKeys.end(), lod.selection().clumpLineKey),
                  lineKeys.end());
        lineKeys.push_back(lod.selection().clumpLineKey);
        const std::shared_ptr<const StrandSet> lines = lod.clumpLines();
        ASSERT_NE(lines, plain);
        EXPECT_NE(lines->widths.get(), plain->widths.get()) << widthScale << " " << density;
        // Scale and density affect how wide a line is, not where the mean curve runs.
        EXPECT_EQ(lines->points.get(), plain->points.get());
        EXPECT_NE(lod.clumpLineColors(colors), plainColors);
    }
    // Moved strands: new samples, new lines, under the same lists.
    lod.update(farView, StrandLodSettings{});
    const std::shared_ptr<const StrandSet> before = lod.clumpLines();
    const std::shared_ptr<StrandSet> moved = test::sameContent(*set);
    // A shift this small leaves the choice of clumps as it was, which the unchanged selection key
    // confirms.
    for (Vec3f& p : moved->mutablePoints())
        p.x += 0.001f;
    lod.setSource(moved, "clumpId");
    lod.update(farView, StrandLodSettings{});
    EXPECT_EQ(lod.selection().key, key);
    // lineKey was taken under the same view and settings, so the difference comes from the moved
    // samples.
    EXPECT_NE(lod.selection().clumpLineKey, lineKey);
    EXPECT_NE(lod.clumpLines()->points.get(), before->points.get());
}

} // namespace
} // namespace velloran
