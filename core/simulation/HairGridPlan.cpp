/*
 * Chooses which strands stand for a groom in a hair grid, how much each one counts and how large a
 * cell is, then turns strands into point samples. chooseSplatStrands fills the plan, thinning by
 * hashed strand ids and sizing cells from the scalp or, failing that, from the strands' own
 * extent. The samplers share placeSamples, which walks the strands once to count and once to fill,
 * and differ in the callback that completes a sample. The weighted and charged samplers read the
 * plan, so it must be filled first.
 */
#include "simulation/HairGridPlan.h"

#include "graph/previewStrands.h"
#include "mesh/ScalpMesh.h"
#include "operators/quantizeRelative.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velloran {

namespace {

// Depends on the id alone, so a strand's selection does not change with its place in the set.
float hashedId(uint64_t x) { return unitFloat(hashMix(x)); }

constexpr float infinity = std::numeric_limits<float>::infinity();

// Starts inverted, so the first point added replaces both corners. A NaN coordinate leaves a bound
// unchanged, because std::min and std::max return their first argument when the comparison fails.
struct Box {
    Vec3f lo{infinity, infinity, infinity};
    // Initialised from lo, which must therefore stay declared first.
    Vec3f hi = -lo;

    void add(const Vec3f* points, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3f& p = points[i];
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    // NaN or infinite for an empty box.
    double diagonal() const {
        const double dx = static_cast<double>(hi.x) - lo.x, dy = static_cast<double>(hi.y) - lo.y,
                     dz = static_cast<double>(hi.z) - lo.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

// A width array that does not match the point count is ignored, as if every width were 1.
bool someWidthOtherThanOne(const StrandSet& strands, const std::vector<uint64_t>& kept) {
    const std::vector<float>& widths = strands.widths.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    if (widths.size() != strands.pointCount())
        return false;
    for (const uint64_t s : kept)
        for (uint64_t k = offsets[s]; k < offsets[s + 1]; ++k)
            if (widths[k] != 1.0f)
                return true;
    return false;
}

} // namespace

// Returns the lowest step strictly above a on the ladder 1, 0.5, 0.25 down to 0.03125, then 0.03.
// For a = 0.2, c falls to 0.25 and the loop stops at b = 0.125; for a = 0.25 the answer is 0.5.
double previewFractionAbove(float a) {
    float c = 1.0f, b = 0.5f;
    while (b > a) {
        c = b;
        if (b / 2.0f > 0.03f)
            b /= 2.0f;
        else
            break;
    }
    // Only the bottom of the ladder gets here: a = 0.01 ends the loop with c = 0.03125 and returns
    // 0.03.
    if (c / 2.0f <= 0.03f && a < 0.03f && c > 0.03f)
        return 0.03f;
    return c;
}

// Infers the shown fraction from the strands that remain: a largest hash of 0.2 means a fraction
// of 0.25. Without the _preview channel the set counts as complete.
double previewFraction(const StrandSet& strands, const std::vector<uint64_t>& candidates) {
    if (!strands.strandChannel("_preview"))
        return 1.0;
    const std::vector<uint64_t>& ids = strands.ids.get();
    float largest = 0.0f;
    for (const uint64_t s : candidates)
        largest = std::max(largest, hashedId(ids[s]));
    return previewFractionAbove(largest);
}

float scalpDiagonal(const ScalpMesh* scalp, double unit) {
    if (!scalp || scalp->triangles().empty())
        return 0.0f;
    // The rest pose is preferred so that the diagonal, and the cell size built on it, does not
    // change as the scalp deforms.
    const std::vector<Vec3f>& points =
        scalp->restPoints().empty() ? scalp->points() : scalp->restPoints();
    Box box;
    box.add(points.data(), points.size());
    const double d = box.diagonal();
    if (!(d > 0.0) || !std::isfinite(d))
        return 0.0f;
    return quantizeRelative(static_cast<float>(d), unit);
}

bool allPointsFinite(const Vec3f* points, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) ||
            !std::isfinite(points[i].z))
            return false;
    return true;
}

// On false the plan may already hold new strands and weights, so it must not be used; cellSize is
// written only on success.
bool chooseSplatStrands(const StrandSet& strands, const ScalpMesh* scalp, uint64_t maxStrands,
                        uint64_t seed, HairGridPlan& plan, double unit) {
    plan.strands.clear();
    const std::vector<uint64_t> candidates = shownStrandIndices(strands);
    const double shown = previewFraction(strands, candidates);
    double f = 1.0;
    // Halves the kept fraction until the expected count fits: 20000 candidates with a limit of
    // 8192 give f = 0.25, about 5000 strands.
    while (static_cast<double>(candidates.size()) * f > static_cast<double>(maxStrands))
        f /= 2.0;
    const std::vector<uint64_t>& ids = strands.ids.get();
    for (const uint64_t s : candidates) {
        const uint64_t n = strands.strandPointCount(s);
        // One bad point drops the whole strand, since it would spread into the bounds and the
        // neighbouring curve segments.
        if (n < 2 || !allPointsFinite(strands.strandPoints(s), n))
            continue;
        // The seed makes this hash differ from the preview's, which uses the bare id. With the
        // same hash, a previewed set would hold only low values and be thinned too little.
        if (f >= 1.0 || static_cast<float>(f) > hashedId(seed ^ ids[s]))
            plan.strands.push_back(s);
    }
    if (plan.strands.empty())
        return false;
    // Each kept strand stands for the ones left out: f = 0.25 with half the strands shown gives a
    // weight of 8.
    plan.strandWeight = 1.0 / (f * shown);
    plan.scalpDiagonal = scalpDiagonal(scalp, unit);
    plan.scalpArea = scalp && plan.scalpDiagonal > 0.0f ? scalp->restArea() : 0.0;
    // A zero area sends the sizing below to the strands' own bounds.
    if (!std::isfinite(plan.scalpArea))
        plan.scalpArea = 0.0;
    plan.widthsVary = someWidthOtherThanOne(strands, plan.strands);
    const auto n = static_cast<double>(plan.strands.size());
    double cell = 0.0;
    if (plan.scalpArea > 0.0) {
        plan.groomDiagonal = 0.0;
        // Twice the mean distance between roots, held between 1/128 and 1/16 of the diagonal. An
        // area of 400 with 100 strands gives 4, which a diagonal of 40 cuts to 2.5.
        const double spacing = 2.0 * std::sqrt(plan.scalpArea / n);
        const double diagonal = plan.scalpDiagonal;
        cell = diagonal / 16.0 < spacing    ? diagonal / 16.0
               : diagonal / 128.0 > spacing ? diagonal / 128.0
                                            : spacing;
        // All represented strands together cover 0.02 of the scalp: with area 400, 100 strands and
        // weight 8, each section is 8 / 800 = 0.01.
        plan.strandSection = plan.scalpArea * 0.02 / (n * plan.strandWeight);
    } else {
        Box box;
        for (const uint64_t s : plan.strands)
            box.add(strands.strandPoints(s), strands.strandPointCount(s));
        const double g = box.diagonal();
        // Strands that all lie in one point give no scale to derive a cell from.
        if (!(g > 0.0) || !std::isfinite(g))
            return false;
        plan.groomDiagonal = quantizeRelative(static_cast<float>(g), unit);
        cell = plan.groomDiagonal / 64.0;
        const double width = plan.groomDiagonal * 0.00025;
        plan.strandSection = std::numbers::pi / 4.0 * width * width;
    }
    const double cellSize = quantizeRelative(static_cast<float>(cell), unit);
    // Tested after the narrowing to float, where a tiny cell can become 0 and a huge one infinite.
    if (!(cellSize > 0.0) || !std::isfinite(cellSize) || !(plan.strandSection >= 0.0) ||
        !std::isfinite(plan.strandSection))
        return false;
    plan.cellSize = cellSize;
    return true;
}

namespace {

// Places samples along the Catmull-Rom curves through the listed strands; fill(sample, strand,
// segment, t, segment length, samples on it) completes each.
template <class Fill>
std::vector<HairSample> placeSamples(const StrandSet& strands, const Vec3f* points,
                                     const std::vector<uint64_t>& strandList, double spacing,
                                     const Fill& fill) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    // Counts by the chord, not the curve: length 2.5 at spacing 1 gives 3 samples. The minimum of
    // 1 keeps zero-length segments represented. Both passes must use this same count, or a strand
    // would write into the next one's range.
    const auto segmentSamples = [&](float length) {
        return std::max<uint64_t>(
            1, static_cast<uint64_t>(std::ceil(static_cast<double>(length) / spacing)));
    };
    std::vector<uint64_t> firsts(strandList.size() + 1, 0);
    parallelFor(
        0, strandList.size(),
        [&](std::size_t j) {
            const uint64_t s = strandList[j];
            const uint64_t n = offsets[s + 1] - offsets[s];
            const Vec3f* p = points + offsets[s];
            uint64_t count = 0;
            for (uint64_t k = 1; n >= 2 && k < n; ++k)
                count += segmentSamples(length(p[k] - p[k - 1]));
            firsts[j + 1] = count;
        },
        64);
    // Turns counts into start positions: counts 3, 0 and 5 become 0, 3, 3, 8, the last being the
    // total.
    for (std::size_t j = 0; j < strandList.size(); ++j)
        firsts[j + 1] += firsts[j];
    std::vector<HairSample> samples(firsts.back());
    parallelFor(
        0, strandList.size(),
        [&](std::size_t j) {
            const uint64_t s = strandList[j];
            const uint64_t n = offsets[s + 1] - offsets[s];
            const Vec3f* p = points + offsets[s];
            HairSample* out = samples.data() + firsts[j];
            for (uint64_t k = 1; n >= 2 && k < n; ++k) {
                const Vec3f p1 = p[k - 1], p2 = p[k];
                // A missing neighbour at a strand's end is mirrored from the segment itself, so a
                // two-point strand has zero a2 and a3 and stays a straight line.
                const Vec3f p0 = k >= 2 ? p[k - 2] : 2.0f * p1 - p2;
                const Vec3f p3 = k + 1 < n ? p[k + 1] : 2.0f * p2 - p1;
                const Vec3f a1 = 0.5f * (p2 - p0);
                const Vec3f a2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
                const Vec3f a3 = 1.5f * (p1 - p2) + 0.5f * (p3 - p0);
                const float segment = length(p2 - p1);
                const uint64_t m = segmentSamples(segment);
                for (uint64_t i = 0; i < m; ++i, ++out) {
                    // Samples sit at the middle of equal steps in t, 0.25 and 0.75 for m = 2, so
                    // neighbouring segments never both sample their shared point.
                    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(m);
                    out->position = ((a3 * t + a2) * t + a1) * t + p1;
                    // Runs on several threads at once, so fill may write only to its own sample.
                    fill(*out, s, k, t, segment, m);
                }
            }
        },
        64);
    return samples;
}

} // namespace

// Volume and width stay 0. The points may be another array than the set's own, as long as the
// set's offsets index it.
std::vector<HairSample> sampleStrands(const StrandSet& strands, const Vec3f* points,
                                      const std::vector<uint64_t>& strandList, double spacing) {
    return placeSamples(strands, points, strandList, spacing,
                        [](HairSample&, uint64_t, uint64_t, float, float, uint64_t) {});
}

std::vector<HairSample> sampleWeightedStrands(const StrandSet& strands, const HairGridPlan& plan,
                                              double spacing) {
    const std::vector<float>& widths = strands.widths.get();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    const bool perPoint = plan.widthsVary && widths.size() == strands.pointCount();
    // Inverts section = pi / 4 * width^2, so the width matches the plan's section as a round
    // strand.
    const auto fixedWidth =
        static_cast<float>(std::sqrt(4.0 * plan.strandSection / std::numbers::pi));
    return placeSamples(
        strands, strands.points.get().data(), plan.strands, spacing,
        [&](HairSample& sample, uint64_t s, uint64_t k, float t, float segment, uint64_t m) {
            double section = plan.strandSection;
            sample.width = fixedWidth;
            if (perPoint) {
                const float* w = widths.data() + offsets[s];
                // k is the segment's end point within the strand, so w[k - 1] and w[k] are its two
                // ends; widths 2 and 4 at t = 0.25 give 2.5.
                sample.width = w[k - 1] + (w[k] - w[k - 1]) * t;
                section = std::numbers::pi / 4.0 * sample.width * sample.width;
            }
            // Dividing by m makes a segment's samples add up to section * weight * length,
            // whatever the spacing.
            sample.volume =
                static_cast<float>(section * plan.strandWeight * segment / static_cast<double>(m));
        });
}

// Here volume carries a charge and width stays 0. The callback is invoked from parallel workers,
// so it and its context must tolerate concurrent calls.
std::vector<HairSample> sampleChargedStrands(const StrandSet& strands, const HairGridPlan& plan,
                                             double spacing, ChargeAlong charge,
                                             const void* context) {
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    return placeSamples(
        strands, strands.points.get().data(), plan.strands, spacing,
        [&](HairSample& sample, uint64_t s, uint64_t k, float t, float segment, uint64_t m) {
            // Receives the segment number, the strand's point count and t, enough to work out the
            // place along the strand; the result counts as charge per unit length.
            const float along = charge(context, s, k, offsets[s + 1] - offsets[s], t);
            sample.volume = static_cast<float>(static_cast<double>(along) * plan.strandWeight *
                                               segment / static_cast<double>(m));
        });
}

} // namespace velloran
