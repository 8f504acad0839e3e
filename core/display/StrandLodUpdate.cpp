#include "display/StrandLod.h"

#include "display/detail/SegmentBlendCheck.h"
#include "display/detail/StillSegmentBlendCheck.h"
#include "display/detail/pointCoverage.h"
#include "display/detail/strandChunks.h"
#include "display/hashFloats.h"
#include "display/lodLevels.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

namespace velloran {

namespace {

// Clumps per task of the level choice and the level assignment.
constexpr uint64_t lodChoiceGrain = 16;
// Strands per chunk of the level lists' counting sort.
constexpr uint64_t levelListChunk = 65536;

constexpr uint8_t undrawnLevel = 255;
// A clump whose spread after the root is below this many pixels is replaced by its clump line,
// and one replaced by the last update under the same view stays so up to 15 % wider.
constexpr float replaceBelowPixels = 0.75f;
constexpr float keepReplacedBelowPixels = 0.75f * 1.15f;

// The settings as they act: w, f and T = ln(1 - F) of the target coverage F.
struct LodFactors {
    float widthScale = 1.0f;
    float densityFraction = 1.0f;
    double logTransmission = 0.0;
};

LodFactors lodFactorsOf(const StrandLodSettings& settings) {
    LodFactors factors;
    if (settings.widthScale > 0.0f)
        factors.widthScale = settings.widthScale;
    if (settings.densityFraction > 0.0f && settings.densityFraction < 1.0f)
        factors.densityFraction = settings.densityFraction;
    float coverage = 2.0f * settings.lodError;
    // A NaN error acts as the finest.
    if (!(coverage >= 0.02f))
        coverage = 0.02f;
    if (coverage > 0.9f)
        coverage = 0.9f;
    factors.logTransmission = std::log(1.0 - static_cast<double>(coverage));
    return factors;
}

struct ClumpChoice {
    uint8_t level = 0;
    bool culled = false;
};

// The level of clump c and whether its clump line replaces it; held means the hysteresis of
// an update under the same view and settings applies.
ClumpChoice chooseClumpLevel(const ClumpSet& clumps, uint64_t c, const ViewScale& view,
                             const LodFactors& factors, bool held, bool replaceThin) {
    const uint32_t n = clumps.clumpSize(c);
    const uint64_t first = clumps.sampleOffsets[c];
    const uint64_t samples = clumps.sampleOffsets[c + 1] - first;
    if (samples == 0 || n < 4)
        return {};
    double coverageSum = 0.0;
    float widest = 0.0f;
    float widestAfterRoot = 0.0f;
    for (uint64_t k = 0; k < samples; ++k) {
        const float scale = view.maxScale(clumps.sampleReach[first + k]);
        // The clump may reach the eye's plane: drawn whole.
        if (!std::isfinite(scale))
            return {};
        const double coverage = std::clamp(static_cast<double>(clumps.sampleWidth[first + k]) *
                                               factors.widthScale * scale,
                                           0.0, 0.999);
        coverageSum += coverage;
        const float spread = clumps.sampleSpread[first + k] * scale;
        widest = std::max(widest, spread);
        // The root sample, where the strands spread over the scalp, does not make it wide.
        if (k > 0 || samples == 1)
            widestAfterRoot = std::max(widestAfterRoot, spread);
    }
    const double strands = static_cast<double>(n);
    const double meanCoverage = coverageSum / static_cast<double>(samples);
    // n strands of coverage a stand for n / f of the full render, which let (1 - a)^(n / f)
    // through; h strands of the target coverage let as much through.
    const double opacityCount = meanCoverage > 0.0
                                    ? std::ceil(std::log(1.0 - meanCoverage) * strands /
                                                (factors.densityFraction * factors.logTransmission))
                                    : 1.0;
    // Four strands per pixel of spread keep the clump's width.
    const double widthCount = std::ceil(4.0 * static_cast<double>(widest));
    const double kept = std::clamp(std::max(opacityCount, widthCount), 1.0, strands);
    const double octaves = std::log2(strands / kept);
    int64_t level = static_cast<int64_t>(std::floor(4.0 * octaves + 1e-9));
    const uint8_t previous = clumps.level[c];
    if (held && previous < 128 && 4.0 * octaves >= previous - 0.25 &&
        4.0 * octaves < previous + 1.25)
        level = previous;
    ClumpChoice choice;
    choice.level = static_cast<uint8_t>(std::clamp<int64_t>(level, 0, lodLevelCount - 1));
    choice.culled = replaceThin &&
                    (widestAfterRoot < replaceBelowPixels ||
                     (held && clumps.culled[c] != 0 && widestAfterRoot < keepReplacedBelowPixels));
    return choice;
}

uint32_t keptStrandCount(uint32_t n, const ClumpChoice& choice) {
    if (choice.culled)
        return 0;
    if (choice.level == 0)
        return n;
    const long long kept = std::llround(static_cast<float>(n) / lodLevelScale(choice.level));
    return static_cast<uint32_t>(std::clamp<long long>(kept, 1, n));
}

// The draw level of every strand, undrawnLevel for those not drawn.
std::vector<uint8_t> strandLevels(const ClumpSet& clumps, uint64_t strandCount) {
    std::vector<uint8_t> levelOf(strandCount, undrawnLevel);
    detail::forStrandChunks(
        0, clumps.clumpCount(),
        [&](uint64_t b, uint64_t e) {
            for (uint64_t c = b; c < e; ++c) {
                if (clumps.drawLevel[c] >= 128)
                    continue;
                const uint32_t* run = clumps.order.data() + clumps.clumpOffsets[c];
                for (uint32_t s = 0; s < clumps.keptCount[c]; ++s)
                    levelOf[run[s]] = clumps.drawLevel[c];
            }
        },
        lodChoiceGrain);
    return levelOf;
}

// Marks the thin segments of the level-0 strands: those that may be wider than 0.1 pixel
// somewhere and narrower than 1 pixel somewhere (at any depth the groom can lie at, or at each
// point's own depth from a still eye), as translucentSegment where every fragment blends at
// both ends (SegmentBlendCheck, or StillSegmentBlendCheck from an eye, with `translucent` on),
// else thinSegment; every other entry of the mask becomes 0. Returns their count. In strand
// order, not a clump's: its strands lie all over the points, and at 1M strands the jumps cost
// two fifths of the update.
uint64_t markThinSegments(const std::vector<uint8_t>& levelOf, const StrandSet& strands,
                          const Vec3f& center, const ViewScale& view, const LodFactors& factors,
                          const std::optional<LodEye>& stillEye, bool translucent,
                          std::vector<uint8_t>& mask) {
    const float widthScale = factors.widthScale;
    const detail::SegmentBlendCheck blendsEverywhere(factors.densityFraction);
    const detail::StillSegmentBlendCheck blendsFromEye(factors.densityFraction);
    const bool fromEye = stillEye.has_value() && !view.orthographic;
    // Every entry is written below: only a new size is filled first.
    if (mask.size() != strands.pointCount())
        mask.assign(strands.pointCount(), 0);
    const uint64_t* offsets = strands.offsets.get().data();
    const Vec3f* points = strands.points.get().data();
    const float* widths = strands.widths.get().data();
    uint8_t* marks = mask.data();
    std::atomic<uint64_t> thin{0};
    detail::forStrandChunks(0, strands.strandCount(), [&](uint64_t b, uint64_t e) {
        uint64_t marked = 0;
        std::vector<float> his, los;
        for (uint64_t i = b; i < e; ++i) {
            const uint64_t first = offsets[i];
            const uint64_t end = offsets[i + 1];
            if (first == end)
                continue;
            if (levelOf[i] != 0) {
                std::fill(marks + first, marks + end, uint8_t{0});
                continue;
            }
            const uint64_t count = end - first;
            if (his.size() < count) {
                his.resize(count);
                los.resize(count);
            }
            if (fromEye)
                detail::pointCoverageFromEye(*stillEye, view.focalPixels, widthScale,
                                             points + first, widths + first, count, his.data(),
                                             los.data());
            else
                detail::pointCoverage(view, center, widthScale, points + first, widths + first,
                                      count, his.data(), los.data());
            float hiBefore = 0.0f, loBefore = 0.0f;
            for (uint64_t p = first; p < end; ++p) {
                const float hi = his[p - first];
                const float lo = los[p - first];
                if (p > first) {
                    float segmentLo = std::min(lo, loBefore);
                    float segmentHi = std::max(hi, hiBefore);
                    // A line's fragments at its ends interpolate a little past them.
                    if (fromEye) {
                        const float spread = segmentHi - segmentLo;
                        segmentLo -= spread;
                        segmentHi += spread;
                    }
                    uint8_t mark = 0;
                    const bool thin =
                        fromEye ? segmentHi > 0.1f && segmentLo < 1.0f
                                : (hiBefore > 0.1f || hi > 0.1f) && (loBefore < 1.0f || lo < 1.0f);
                    if (thin) {
                        const bool blends =
                            translucent && (fromEye ? blendsFromEye(segmentLo, segmentHi)
                                                    : blendsEverywhere(segmentLo, segmentHi));
                        mark = blends ? translucentSegment : thinSegment;
                        ++marked;
                    }
                    marks[p - 1] = mark;
                }
                hiBefore = hi;
                loBefore = lo;
            }
            marks[end - 1] = 0;
        }
        thin.fetch_add(marked, std::memory_order_relaxed);
    });
    return thin.load();
}

// The level lists, drawn strand count and segment counts of a selection, by a counting sort
// over chunks of strands so every list comes out in increasing strand order.
void fillLevelLists(const std::vector<uint8_t>& levelOf, const StrandSet& strands,
                    const std::vector<uint8_t>& thinMask, LodSelection& selection) {
    const uint64_t n = strands.strandCount();
    const uint64_t chunks = (n + levelListChunk - 1) / levelListChunk;
    constexpr std::size_t levels = lodLevelCount;
    std::vector<std::array<uint64_t, levels>> at(chunks);
    const auto forChunks = [&](const auto& body) {
        detail::forStrandChunks(
            0, chunks,
            [&](uint64_t b, uint64_t e) {
                for (uint64_t chunk = b; chunk < e; ++chunk)
                    body(chunk, chunk * levelListChunk, std::min(n, (chunk + 1) * levelListChunk));
            },
            1);
    };
    forChunks([&](uint64_t chunk, uint64_t first, uint64_t end) {
        std::array<uint64_t, levels> counts{};
        for (uint64_t i = first; i < end; ++i)
            if (levelOf[i] != undrawnLevel)
                ++counts[levelOf[i]];
        at[chunk] = counts;
    });
    selection.drawnStrands = 0;
    for (std::size_t level = 0; level < levels; ++level) {
        uint64_t running = 0;
        for (std::array<uint64_t, levels>& chunk : at)
            running += std::exchange(chunk[level], running);
        selection.levels[level].resize(running);
        selection.drawnStrands += running;
    }
    const uint64_t* offsets = strands.offsets.get().data();
    std::vector<std::array<uint64_t, lodRangeCount>> segments(chunks);
    forChunks([&](uint64_t chunk, uint64_t first, uint64_t end) {
        std::array<uint64_t, levels>& cursor = at[chunk];
        std::array<uint64_t, lodRangeCount> counted{};
        for (uint64_t i = first; i < end; ++i) {
            const uint8_t level = levelOf[i];
            if (level == undrawnLevel)
                continue;
            selection.levels[level][cursor[level]++] = static_cast<uint32_t>(i);
            const uint64_t points = offsets[i + 1] - offsets[i];
            if (points < 2)
                continue;
            uint64_t thin = 0;
            uint64_t translucent = 0;
            if (level == 0 && !thinMask.empty())
                for (uint64_t p = offsets[i]; p + 1 < offsets[i + 1]; ++p) {
                    thin += thinMask[p] == thinSegment ? 1 : 0;
                    translucent += thinMask[p] == translucentSegment ? 1 : 0;
                }
            counted[level] += points - 1 - thin - translucent;
            counted[lodThinRange] += thin + translucent;
            counted[lodOpaqueThinRange] += thin;
        }
        segments[chunk] = counted;
    });
    selection.segmentCounts = {};
    for (const std::array<uint64_t, lodRangeCount>& counted : segments)
        for (std::size_t k = 0; k < lodRangeCount; ++k)
            selection.segmentCounts[k] += counted[k];
}

} // namespace

const LodSelection& StrandLod::drawEveryStrand(const LodView& view,
                                               const StrandLodSettings& settings) {
    selection_ = LodSelection{};
    selection_.view = view;
    selection_.sourceStrands = source_ ? source_->strandCount() : 0;
    selection_.drawnStrands = selection_.sourceStrands;
    settings_ = settings;
    return selection_;
}

const LodSelection& StrandLod::update(const LodView& view, const StrandLodSettings& settings) {
    const UpdateInputs inputs{view, settings, clumpGeneration_, sampleGeneration_};
    const bool repeated = lastInputs_ == inputs;
    if (repeated && lastRepeated_)
        return selection_;
    lastInputs_ = inputs;
    lastRepeated_ = repeated;
    ClumpSet& clumps = *clumps_;
    const uint64_t clumpCount = clumps.clumpCount();
    if (!source_ || clumpCount == 0 || !hasWidths_ || view.nearLevel == INT_MIN ||
        !std::isfinite(view.maxScale(0.0f))) {
        std::fill(clumps.level.begin(), clumps.level.end(), undrawnLevel);
        std::fill(clumps.culled.begin(), clumps.culled.end(), 0);
        return drawEveryStrand(view, settings);
    }
    const LodFactors factors = lodFactorsOf(settings);
    const ViewScale scale = ViewScale::of(view);
    // The last choices hold only while camera and settings stay: brushing and playback.
    const bool held = view == selection_.view && settings.lodError == settings_.lodError &&
                      settings.densityFraction == settings_.densityFraction &&
                      settings.widthScale == settings_.widthScale;
    detail::forStrandChunks(
        0, clumpCount,
        [&](uint64_t b, uint64_t e) {
            for (uint64_t c = b; c < e; ++c) {
                const ClumpChoice choice =
                    chooseClumpLevel(clumps, c, scale, factors, held, settings.replaceThinClumps);
                clumps.level[c] = choice.level;
                clumps.culled[c] = choice.culled ? 1 : 0;
                clumps.drawLevel[c] = choice.culled ? undrawnLevel : choice.level;
                clumps.keptCount[c] = keptStrandCount(clumps.clumpSize(c), choice);
            }
        },
        lodChoiceGrain);
    uint64_t thin = 0;
    const bool anyWhole =
        std::find(clumps.drawLevel.begin(), clumps.drawLevel.end(), 0) != clumps.drawLevel.end();
    std::vector<uint8_t> levelOf;
    if (settings.splitThinSegments && anyWhole) {
        levelOf = strandLevels(clumps, source_->strandCount());
        thin = markThinSegments(levelOf, *source_, center_, scale, factors, settings.stillEye,
                                settings.widthScale > 0.0f, thinMask_);
    } else
        thinMask_.clear();
    uint64_t key = hashCombine(clumpGeneration_, uint64_t{269});
    if (thin != 0)
        key = hashCombine(key, hashBytesParallel(thinMask_.data(), thinMask_.size()));
    uint64_t lineKey =
        hashCombine(sampleGeneration_,
                    hashCombine(static_cast<uint64_t>(std::bit_cast<uint32_t>(factors.widthScale)),
                                factors.densityFraction));
    std::vector<uint32_t> replaced;
    uint64_t reduced = 0;
    for (uint64_t c = 0; c < clumpCount; ++c) {
        key = hashCombine(key, uint64_t{clumps.keptCount[c]} | uint64_t{clumps.drawLevel[c]} << 32);
        if (clumps.culled[c] != 0) {
            lineKey = hashCombine(lineKey, c);
            replaced.push_back(static_cast<uint32_t>(c));
        }
        if (clumps.culled[c] != 0 || clumps.drawLevel[c] > 0)
            ++reduced;
    }
    if (reduced == 0 && thin == 0)
        return drawEveryStrand(view, settings);
    const uint64_t clumpLineKey = replaced.empty() ? 0 : hashCombine(key, lineKey) | 1;
    key |= 1;
    settings_ = settings;
    if (selection_.valid && selection_.key == key) {
        selection_.view = view;
        selection_.clumpLineKey = clumpLineKey;
        return selection_;
    }
    LodSelection next;
    next.valid = true;
    next.key = key;
    next.clumpLineKey = clumpLineKey;
    next.view = view;
    next.clumpLines = std::move(replaced);
    next.sourceStrands = source_->strandCount();
    next.thinSegments = thin;
    if (levelOf.empty())
        levelOf = strandLevels(clumps, source_->strandCount());
    fillLevelLists(levelOf, *source_, thinMask_, next);
    selection_ = std::move(next);
    dropClumpLines();
    return selection_;
}

} // namespace velloran
