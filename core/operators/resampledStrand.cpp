/*
 * Resamples strands to new point counts along their old polylines. resampledStrand builds the
 * target set, gathers raw pointers to its channel and width arrays, then hands one strand at a
 * time to resampleStrandInto on parallel threads. That function turns the input points into
 * parameters, finds for each output the input segment and fraction it falls on, and applies the
 * same pairs to positions, widths and channels, so these stay aligned. The target's arrays must be
 * sized and detached before the threads start, because they write through plain pointers.
 */
#include "operators/resampledStrand.h"

#include "graph/GraphError.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velloran {

namespace {

// Per-thread working arrays, grown to the longest strand a thread meets and then reused.
struct ResampleScratch {
    // Holds m values, one per input point, as do angles and turning; segments and fractions hold
    // n, one per output point.
    std::vector<float> params;
    std::vector<float> angles;
    std::vector<float> turning;
    std::vector<uint64_t> segments;
    std::vector<float> fractions;
};

// Share of the accumulated turning in a curvature parameter; the rest is arc length.
constexpr float kTurningShare = 0.6f;
// Equals 1 - 0.6f in float arithmetic, so the two shares add up to 1 and the last blended
// parameter stays at the end of the range.
constexpr float kArcShare = 0.39999998f;

// The strand's parameters: arc length, blended with accumulated turning when byCurvature and
// the strand turns by more than 1e-4 in all.
void strandParameters(const Vec3f* p, uint64_t m, bool byCurvature, ResampleScratch& scratch) {
    // Needs m of at least 1, since c[0] and c[m - 1] are read below. The arc lengths are written
    // first and then blended in place.
    scratch.params.resize(m);
    float* t = scratch.params.data();
    normalizedArcLengths(p, m, t);
    if (!byCurvature)
        return;
    turningAngles(p, m, scratch.angles);
    scratch.turning.resize(m);
    float* c = scratch.turning.data();
    const float* a = scratch.angles.data();
    c[0] = 0.0f;
    // Each segment gets half the angle at either end, so a bend draws output points on both sides
    // of it. Angles {0, 1, 0} accumulate to {0, 0.5, 1}; as both ends are 0, the total is the
    // plain sum of the angles.
    for (uint64_t k = 1; k < m; ++k)
        c[k] = c[k - 1] + (a[k - 1] + a[k]) * 0.5f;
    const float total = c[m - 1];
    // A nearly straight strand keeps its arc lengths, which also avoids dividing by a total near
    // 0. Written negated so that a NaN total returns here too.
    if (!(total > 1e-4f))
        return;
    // A point with c = 1 of a total of 2 and an arc length of 0.25 gets 0.3 + 0.1 = 0.4.
    for (uint64_t k = 0; k < m; ++k)
        t[k] = (c[k] * kTurningShare) / total + t[k] * kArcShare;
}

// For each of n output parameters j / (n - 1), the input segment it falls in and its fraction
// along it; the segment never moves backwards.
void placeOutputs(const float* t, uint64_t m, uint64_t n, ResampleScratch& scratch) {
    // Needs m and n of at least 2, which resampleStrandInto has checked: n - 1 is a divisor, and
    // t[s + 1] must exist. With t = {0, 0.25, 1} and n = 3, the outputs 0, 0.5 and 1 land at
    // segment 0 fraction 0, segment 1 fraction 1/3, and segment 1 fraction 1.
    scratch.segments.resize(n);
    scratch.fractions.resize(n);
    uint64_t s = 0;
    const auto last = static_cast<float>(n - 1);
    for (uint64_t j = 0; j < n; ++j) {
        const float v = static_cast<float>(j) / last;
        // One forward walk serves all outputs because both t and v ascend. The bound keeps s + 1
        // at or below m - 1, so the last output stays on the last segment.
        while (s + 2 < m && t[s + 1] < v)
            ++s;
        const float span = t[s + 1] - t[s];
        scratch.segments[j] = s;
        // Coincident input points give a span of 0 and take the segment's start. The clamp absorbs
        // rounding where v lies slightly outside the segment.
        scratch.fractions[j] = span > 0.0f ? std::clamp((v - t[s]) / span, 0.0f, 1.0f) : 0.0f;
    }
}

// in and out point at the strand's own first value, not at the start of the whole array, because
// the segment indices count from the strand's start.
void interpolateValues(const float* in, float* out, uint64_t n, const ResampleScratch& scratch) {
    for (uint64_t j = 0; j < n; ++j) {
        const uint64_t s = scratch.segments[j];
        const float f = scratch.fractions[j];
        out[j] = (1.0f - f) * in[s] + f * in[s + 1];
    }
}

} // namespace

void turningAngles(const Vec3f* points, std::size_t count, std::vector<float>& out) {
    out.assign(count, 0.0f);
    // Written as k + 1 < count so that a count of 0 does not wrap around, as count - 1 would.
    for (std::size_t k = 1; k + 1 < count; ++k) {
        const Vec3f a = points[k] - points[k - 1];
        const Vec3f b = points[k + 1] - points[k];
        const float la = length(a);
        const float lb = length(b);
        // Rounding can push the cosine of two parallel segments just past 1, where acos returns
        // NaN; hence the clamp. A right-angled corner gives about 1.571.
        if (la > 0.0f && lb > 0.0f)
            out[k] = std::acos(std::clamp(dot(a, b) / (la * lb), -1.0f, 1.0f));
    }
}

void resampleStrandInto(const StrandSet& source, StrandSet& target, uint64_t i, bool byCurvature,
                        bool widthsPerPoint, std::span<const float* const> sourceChannels,
                        std::span<float* const> targetChannels, float* targetWidths) {
    const uint64_t m = source.strandPointCount(i);
    const uint64_t n = target.strandPointCount(i);
    const Vec3f* p = source.strandPoints(i);
    Vec3f* q = target.mutableStrandPoints(i);
    // No segment to interpolate along, or too few outputs to spread: every output point takes the
    // first input point, or the origin for an empty strand. Widths and channels keep the values
    // the target was created with.
    if (m < 2 || n < 2) {
        std::fill(q, q + n, m == 0 ? Vec3f{} : p[0]);
        return;
    }
    // Source and target offsets differ as soon as an earlier strand changed its count, so each
    // side indexes with its own.
    const uint64_t from = source.offsets.get()[i];
    const uint64_t to = target.offsets.get()[i];
    // Equal counts keep the exact old points, even unevenly spaced ones. Curvature mode has to go
    // on, since it moves points at an unchanged count too.
    if (!byCurvature && m == n) {
        std::copy(p, p + m, q);
        if (widthsPerPoint)
            std::copy_n(source.widths.get().data() + from, m, targetWidths + to);
        for (std::size_t c = 0; c < sourceChannels.size(); ++c)
            std::copy_n(sourceChannels[c] + from, m, targetChannels[c] + to);
        return;
    }
    // One per thread, so strands running at once do not share it, and its capacity carries over
    // from strand to strand.
    thread_local ResampleScratch scratch;
    strandParameters(p, m, byCurvature, scratch);
    placeOutputs(scratch.params.data(), m, n, scratch);
    for (uint64_t j = 0; j < n; ++j) {
        const uint64_t s = scratch.segments[j];
        q[j] = p[s] + (p[s + 1] - p[s]) * scratch.fractions[j];
    }
    if (widthsPerPoint)
        interpolateValues(source.widths.get().data() + from, targetWidths + to, n, scratch);
    for (std::size_t c = 0; c < sourceChannels.size(); ++c)
        interpolateValues(sourceChannels[c] + from, targetChannels[c] + to, n, scratch);
}

std::shared_ptr<StrandSet> resampledStrand(const StrandSet& source,
                                           const std::vector<uint64_t>& counts, bool byCurvature) {
    // Checked before anything is built, since the loop below indexes counts and strands together.
    if (counts.size() != source.strandCount())
        throw GraphError("resampled strands: " + std::to_string(counts.size()) +
                         " point counts for " + std::to_string(source.strandCount()) + " strands");
    auto target = std::make_shared<StrandSet>();
    // Every point is written below; the widths keep 1 wherever nothing is interpolated.
    target->resetTopology(counts, StrandSet::keepPointsUninitialised);
    target->ids = source.ids;
    target->roots = source.roots;
    std::vector<const float*> sourceChannels;
    std::vector<float*> targetChannels;
    // Pushed in pairs, so that index c names the same channel in both lists. A new channel starts
    // at the source's default, which the strands too short to interpolate keep.
    for (const auto& [name, channel] : source.pointChannels) {
        targetChannels.push_back(target->addPointChannel(name, channel.defaultValue).data());
        sourceChannels.push_back(channel.values.get().data());
    }
    target->strandChannels = source.strandChannels;
    // Any other number of widths cannot be indexed by point, so those are not read and the
    // target's widths stay at 1.
    const bool widthsPerPoint = source.widths.get().size() == source.pointCount();
    float* widths = target->widths.mutate(target->arrayMutex).data();
    // Called only for its effect on the target, before the threads start asking for their strands'
    // points.
    target->points.mutate(target->arrayMutex);
    parallelFor(
        0, source.strandCount(),
        [&](std::size_t i) {
            resampleStrandInto(source, *target, i, byCurvature, widthsPerPoint, sourceChannels,
                               targetChannels, widths);
        },
        256);
    target->instances = source.instances;
    target->cards = source.cards;
    target->feathers = source.feathers;
    return target;
}

} // namespace velloran
