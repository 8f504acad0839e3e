/*
 * Builds one averaged strand for each clump the last update replaced, and then colours for those
 * strands. clumpLines takes the clump list and key from selection_, the sampled centres, spreads
 * and widths from clumps_ and the factors from settings_, so update has to run first.
 * clumpLineColors begins by calling clumpLines and averages source colours onto the same points.
 * Both keep their last result in members and hand out shared pointers, so a result the caller
 * still holds outlives a later rebuild.
 */
#include "display/StrandLod.h"

#include "display/StrandColors.h"
#include "display/coverageWidth.h"
#include "display/detail/strandChunks.h"
#include "display/hashFloats.h"
#include "display/resampleIndex.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Clump lines per task of their geometry and colours.
constexpr uint64_t clumpLineGrain = 16;
// Strands of a clump its line's colour averages, the first of its run.
constexpr uint32_t clumpColorStrands = 256;

// The same names add the channels and look them up for the result, so the order has to stay red,
// green, blue.
constexpr const char* clumpLineColorChannels[3] = {"lodColorR", "lodColorG", "lodColorB"};

// A strand of width l has the variance l^2 / 12 of a box of that width; the clump's spread
// widened by it, and the clump line's width that covers what the n / f strands of the full
// render cover.
float clumpLineWidth(double strands, float spread, float width, float widthScale,
                     float densityFraction) {
    const double l = static_cast<double>(width) * widthScale;
    const double s = static_cast<double>(spread);
    // With l = 0.06 and s = 0.1 this is sqrt(0.0003 + 0.01), about 0.1015; 100 strands at a
    // fraction of 0.5 then give a total of 200 * 0.06 / 0.1015, about 118.
    const double o = std::sqrt(l * l / 12.0 + s * s);
    // No width together with no spread, or a NaN, ends here, before the division by o.
    if (!(o > 0.0))
        return 0.0f;
    const double total = strands / densityFraction * l / o;
    // l carries widthScale, so dividing by it brings the result back to the unscaled widths the
    // source uses.
    return static_cast<float>(o * coverageWidth(static_cast<float>(total)) / widthScale);
}

} // namespace

std::shared_ptr<const StrandSet> StrandLod::clumpLines() {
    if (!selection_.valid || selection_.clumpLines.empty() || !source_)
        return nullptr;
    // The key is compared too because update can give the selection a new clumpLineKey without
    // dropping the cached lines.
    if (clumpLineCache_ && clumpLineCacheKey_ == selection_.clumpLineKey)
        return clumpLineCache_;
    const ClumpSet& clumps = *clumps_;
    const std::vector<uint32_t>& listed = selection_.clumpLines;
    std::vector<uint64_t> pointCounts(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        pointCounts[i] = clumps.sampleOffsets[listed[i] + 1] - clumps.sampleOffsets[listed[i]];
    auto lines = std::make_shared<StrandSet>();
    // The points can start unfilled because the loop below writes every one of them.
    lines->resetTopology(pointCounts, StrandSet::keepPointsUninitialised);
    // Values outside the range act as 1, as they do in update; a NaN fails the comparisons and
    // lands there too.
    const float f = settings_.densityFraction > 0.0f && settings_.densityFraction < 1.0f
                        ? settings_.densityFraction
                        : 1.0f;
    const float w = settings_.widthScale > 0.0f ? settings_.widthScale : 1.0f;
    // The arrays are opened for writing once, before the tasks start; each task then fills only
    // the entries of its own lines.
    std::vector<Vec3f>& points = lines->mutablePoints();
    std::vector<float>& widths = lines->widths.mutate(lines->arrayMutex);
    std::vector<uint64_t>& ids = lines->ids.mutate(lines->arrayMutex);
    std::vector<StrandRoot>& roots = lines->roots.mutate(lines->arrayMutex);
    const std::vector<uint64_t>& lineOffsets = lines->offsets.get();
    const std::vector<StrandRoot>& sourceRoots = source_->roots.get();
    detail::forStrandChunks(
        0, listed.size(),
        [&](uint64_t b, uint64_t e) {
            for (uint64_t i = b; i < e; ++i) {
                const uint32_t c = listed[i];
                const double n = clumps.clumpSize(c);
                const uint64_t first = clumps.sampleOffsets[c];
                for (uint64_t k = 0; k < pointCounts[i]; ++k) {
                    const uint64_t at = lineOffsets[i] + k;
                    points[at] = clumps.sampleCenters[first + k];
                    widths[at] = clumpLineWidth(n, clumps.sampleSpread[first + k],
                                                clumps.sampleWidth[first + k], w, f);
                }
                ids[i] = clumps.clumpIds[c];
                // The root is that of the first strand in the clump's run, not an average.
                roots[i] = sourceRoots[clumps.order[clumps.clumpOffsets[c]]];
            }
        },
        clumpLineGrain);
    clumpLineCache_ = std::move(lines);
    clumpLineCacheKey_ = selection_.clumpLineKey;
    return clumpLineCache_;
}

std::shared_ptr<const StrandColors> StrandLod::clumpLineColors(const StrandColors& colors) {
    const std::shared_ptr<const StrandSet> lines = clumpLines();
    if (!lines || !source_ || !colors.strands ||
        colors.strands->strandCount() != source_->strandCount())
        return nullptr;
    uint64_t key = 0;
    if (colors.key != 0) {
        // clumpLines has just brought clumpLineCacheKey_ up to date. The low bit keeps the key
        // from being 0, which is left for colours without a key.
        key = hashCombine(clumpLineCacheKey_, colors.key) | 1;
        if (colorCache_ && colorCacheKey_ == key)
            return colorCache_;
    }
    // The channels go on a copy, so the cached set that clumpLines hands out does not gain them.
    auto colored = std::make_shared<StrandSet>(*lines);
    std::vector<float>* channels[3];
    for (int a = 0; a < 3; ++a)
        channels[a] = &colored->addPointChannel(clumpLineColorChannels[a], 0.0f);
    const ClumpSet& clumps = *clumps_;
    const std::vector<uint32_t>& listed = selection_.clumpLines;
    const uint64_t* sourceOffsets = source_->offsets.get().data();
    const uint64_t* lineOffsets = lines->offsets.get().data();
    // Colours that do not vary along a strand are read once per strand.
    const bool colorPerPoint =
        colors.colorR && colors.colorG && colors.colorB && colors.channelsPerPoint;
    detail::forStrandChunks(
        0, listed.size(),
        [&](uint64_t b, uint64_t e) {
            std::vector<double> sums;
            ResampleIndices indices;
            for (uint64_t i = b; i < e; ++i) {
                const uint32_t c = listed[i];
                const uint64_t samples = lineOffsets[i + 1] - lineOffsets[i];
                const uint32_t* run = clumps.order.data() + clumps.clumpOffsets[c];
                // Three interleaved sums per sample; assign also clears what the previous clump
                // left.
                sums.assign(3 * samples, 0.0);
                uint32_t contributing = 0;
                for (uint32_t s = 0; s < std::min(clumps.clumpSize(c), clumpColorStrands); ++s) {
                    const uint64_t q = sourceOffsets[run[s]];
                    const uint64_t p = sourceOffsets[run[s] + 1] - q;
                    // A strand without points has no colour to read and must not count in the
                    // divisor.
                    if (p == 0)
                        continue;
                    ++contributing;
                    // along[k] is the point of this strand, counted from q, whose colour goes to
                    // sample k of the line.
                    const uint64_t* along = indices.of(samples, p);
                    const Vec3f strandColor = colors.baseColor(run[s], q);
                    for (uint64_t k = 0; k < samples; ++k) {
                        const Vec3f color =
                            colorPerPoint ? colors.baseColor(run[s], q + along[k]) : strandColor;
                        sums[3 * k] += color.x;
                        sums[3 * k + 1] += color.y;
                        sums[3 * k + 2] += color.z;
                    }
                }
                // When no strand contributed, the channels keep the 0 they were created with and
                // nothing is divided by 0.
                for (uint64_t k = 0; contributing != 0 && k < samples; ++k)
                    for (int a = 0; a < 3; ++a)
                        (*channels[a])[lineOffsets[i] + k] =
                            static_cast<float>(sums[3 * k + a] / contributing);
            }
        },
        clumpLineGrain);
    auto result = std::make_shared<StrandColors>();
    result->colorR = colored->pointChannel(clumpLineColorChannels[0]);
    result->colorG = colored->pointChannel(clumpLineColorChannels[1]);
    result->colorB = colored->pointChannel(clumpLineColorChannels[2]);
    result->channelsPerPoint = true;
    result->visibleHairColors = false;
    // The averaged values are hashed as well, so the result's key follows the colours even when
    // colors.key is 0.
    uint64_t colorKey = hashCombine(selection_.clumpLineKey, colors.key);
    for (int a = 0; a < 3; ++a)
        colorKey = hashCombine(
            colorKey, hashBytesParallel(channels[a]->data(), channels[a]->size() * sizeof(float)));
    result->key = colorKey | 1;
    // Holding the copy here keeps the set that owns the three channels alive as long as the
    // colours.
    result->strands = std::move(colored);
    colorCache_ = std::move(result);
    // A key of 0 is stored too, but the lookup above is skipped for such colours, so they are
    // averaged again on every call.
    colorCacheKey_ = key;
    return colorCache_;
}

} // namespace velloran
