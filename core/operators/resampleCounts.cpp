/*
 * Decides how many segments a resampled strand gets, from its turning or its length. segmentLimits
 * sets the range for the whole set, and both segment functions hold their result to it. For the
 * length rule, referenceLength first picks the length that earns the full maxSeg.
 */
#include "operators/resampleCounts.h"

#include "operators/resampledStrand.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velloran {

namespace {

// A bare conversion of NaN or of a float beyond int is undefined: those become INT_MIN.
bool fitsInt(float x) { return x >= -2147483648.0f && x < 2147483648.0f; }

int heldToLimits(int s, const SegmentLimits& limits) {
    if (s > limits.maxSeg)
        return limits.maxSeg;
    if (s < limits.minSeg)
        return limits.minSeg;
    return s;
}

// 10^(round(log10(x) * 230) / 230), in double.
float snappedToDecadeSteps(float x) {
    // Neighbouring steps lie about 1% apart: for x = 2, log10 times 230 is 69.24, rounded to 69,
    // which gives 1.995.
    const double steps = std::round(std::log10(static_cast<double>(x)) * 230.0);
    return static_cast<float>(std::pow(10.0, steps / 230.0));
}

bool positiveAndFinite(double x) { return x > 0.0 && std::isfinite(x); }

} // namespace

SegmentLimits segmentLimits(const StrandSet& strands, const float* preview, long long segments,
                            long long minSegments) {
    // Starting at 2 points keeps maxSeg at 1 or more, even when the preview mask leaves no strand.
    uint64_t most = 2;
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (!preview || preview[i] >= 0.5f)
            most = std::max(most, offsets[i + 1] - offsets[i]);
    SegmentLimits limits;
    limits.maxSeg = segments >= 1 ? static_cast<int>(std::min<long long>(segments, INT_MAX))
                                  : static_cast<int>(std::min<uint64_t>(most - 1, 1024));
    // The maximum wins a conflict: segments 4 with minSegments 10 gives 4 for both limits.
    if (limits.maxSeg < minSegments)
        limits.minSeg = limits.maxSeg;
    else
        limits.minSeg = minSegments > 0 ? static_cast<int>(minSegments) : 1;
    return limits;
}

float totalTurning(const Vec3f* points, std::size_t count) {
    // One buffer per thread, so parallel callers do not share it and repeated calls can reuse its
    // memory.
    thread_local std::vector<float> angles;
    turningAngles(points, count, angles);
    float total = 0.0f;
    for (const float a : angles)
        total += a;
    return total;
}

int curvatureSegments(float turning, float maxAngle, const SegmentLimits& limits) {
    // Rounding up keeps the average turning per segment within maxAngle: 1.0 over 0.3 gives 4. NaN
    // passes through std::min and ends at minSeg.
    const float s = std::min(std::ceil(turning / maxAngle), 1000000.0f);
    return heldToLimits(fitsInt(s) ? static_cast<int>(s) : INT_MIN, limits);
}

uint64_t curvaturePointCount(const Vec3f* points, std::size_t count, float maxAngle,
                             const SegmentLimits& limits) {
    return static_cast<uint64_t>(curvatureSegments(totalTurning(points, count), maxAngle, limits)) +
           1;
}

float referenceLength(std::vector<float> lengths, double groomScale) {
    if (lengths.empty())
        lengths.push_back(1.0f);
    const std::size_t size = lengths.size();
    // For 100 lengths k is 95, so a few very long strands do not set the reference.
    const auto k =
        std::min(static_cast<std::size_t>(std::floor(0.95f * static_cast<float>(size))), size - 1);
    // NaN lengths sort last: a comparison that is false both ways for them would let the
    // selection run past the range.
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(k),
                     lengths.end(),
                     [](float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    float reference = std::max(lengths[k], 1e-9f);
    const double g = groomScale;
    if (g != 1.0 && positiveAndFinite(g)) {
        // Snapping happens with the groom scale divided out, so a groom and its scaled copy land
        // on the same step.
        float unscaled = static_cast<float>(reference / g);
        if (positiveAndFinite(unscaled))
            unscaled = snappedToDecadeSteps(unscaled);
        reference = static_cast<float>(unscaled * g);
    } else if (positiveAndFinite(reference)) {
        reference = snappedToDecadeSteps(reference);
    }
    return reference;
}

int lengthSegments(float length, float reference, const SegmentLimits& limits) {
    // With maxSeg 8 and reference 10, a length of 5 gets 4 segments; finite lengths past the
    // reference are held at 8.
    const float share = static_cast<float>(limits.maxSeg) * length / reference;
    return heldToLimits(fitsInt(share) ? static_cast<int>(std::lroundf(share)) : INT_MIN, limits);
}

} // namespace velloran
