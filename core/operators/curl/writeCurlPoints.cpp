#include "operators/curl/writeCurlPoints.h"

#include "operators/ProfileTable.h"
#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlJob.h"
#include "operators/curl/CurlPlan.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/curlNoise.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Frame and weighted length at one ref: from the plan's stores for an input point of a plan
// built for this point count, else evaluated.
CurlPlace placeAt(const CurlPlan& plan, uint64_t n, const CurlPointRef& ref, float u) {
    if (ref.fraction != 0.0f || plan.outputCount != n)
        return evaluateCurlPlan(plan, u);
    CurlPlace place;
    const uint32_t j = ref.point;
    if (n == plan.sampleCount) {
        place.frame = plan.frames[j];
        place.arcLength = plan.arcLengths[j];
        place.weightedLength = plan.weighted() ? plan.weightedLengths[j] : place.arcLength;
    } else {
        place.frame = plan.outputFrames[j];
        place.arcLength = plan.outputArcLengths[j];
        place.weightedLength = plan.weighted() ? plan.outputWeightedLengths[j] : place.arcLength;
    }
    return place;
}

// In float: the single-precision sine and cosine are as close as the double ones rounded, at
// half their cost (they were a tenth of a Clump drag's evaluation).
Vec3f curlOffset(CurlShape shape, float radius, float theta, float plane, const CurlFrame& f) {
    if (shape == CurlShape::helix || shape == CurlShape::coil)
        return f.normal * (radius * std::cos(theta)) + f.binormal * (radius * std::sin(theta));
    const float wave = shape == CurlShape::wave ? std::sin(theta) : curlTriangleWave(theta);
    return (f.normal * std::cos(plane) + f.binormal * std::sin(plane)) * (radius * wave);
}

} // namespace

float curlEaseIn(float u, float frequency, float weightedLength) {
    const float b =
        std::min(1.0f, std::max(4.0f * u, 4.0f * std::fabs(frequency) * weightedLength));
    return b * b * (3.0f - 2.0f * b);
}

float stretchNarrowing(float r, float s, float k) {
    if (s <= 1.0f || r == 0.0f)
        return 1.0f;
    const float c = 6.2831855f * k * r;
    if (c == 0.0f)
        return 0.0f;
    const float b = 1.0f - (s * s - 1.0f) / (c * c);
    if (b >= 0.25f)
        return std::sqrt(b);
    if (b > 0.0f)
        return (1.25f - 3.0f * b) * 16.0f * b * b;
    return 0.0f;
}

void writeCurlPoints(const CurlJob& job, uint64_t i, const CurlPlan& plan,
                     const CurlCentreLine& line, const std::vector<CurlPointRef>& refs,
                     Vec3f* out) {
    const uint64_t n = line.count;
    if (refs.empty() || n == 0)
        return;
    out[0] = line.points[0];
    const CurlSettings& s = job.settings;
    const CurlVariation& v = plan.variation;
    const float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    const HermiteCurve curve = line.curve();
    const StrandRadius radiusOf(job, i);
    for (std::size_t k = 1; k < refs.size(); ++k) {
        const CurlPointRef& ref = refs[k];
        const uint32_t j = ref.point;
        const float t = ref.fraction;
        const float u =
            n < 2 ? 0.0f
                  : (t != 0.0f ? (static_cast<float>(j) + t) / last : static_cast<float>(j) / last);
        const CurlPlace place = placeAt(plan, n, ref, u);
        const float g = place.weightedLength;
        float r = radiusOf.at(j);
        float profile = 0.0f;
        if (t != 0.0f) {
            r += (radiusOf.at(j + 1) - r) * t;
            profile = job.profile.evaluate(u);
        } else {
            profile = job.profileTable.at(j, n);
        }
        float radius = curlEaseIn(u, v.frequency, g) * v.radiusScale * r * profile;
        if (plan.weightShare > 0.0f)
            radius *= stretchNarrowing(v.radiusScale * r, curlStretchAt(plan, u),
                                       curlUnstretchedRate(plan, u, g));
        const float theta = curlAngleAt(plan, g);
        const Vec3f centre = t == 0.0f ? line.points[j] : hermitePoint(curve, j, t);
        out[k] = centre + curlOffset(s.shape, radius, theta, v.planeAngle, place.frame);
    }
}

} // namespace velloran
