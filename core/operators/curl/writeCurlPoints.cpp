#include "operators/curl/writeCurlPoints.h"

#include "operators/ProfileTable.h"
#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlJob.h"
#include "operators/curl/CurlPlan.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/curlNoise.h"
#include "strands/StrandSet.h"
#include "strands/sinCos.h"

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

bool turnsAroundTheLine(CurlShape shape) {
    return shape == CurlShape::helix || shape == CurlShape::coil;
}

// A point's offset from the centre line by its radius: around the line for a helix or coil, in
// the strand's plane for a wave or zigzag; from the curl angle's sine and cosine and the plane's.
Vec3f curlOffset(CurlShape shape, float radius, float theta, float sine, float cosine,
                 float planeSine, float planeCosine, const Vec3f& normal, const Vec3f& binormal) {
    if (turnsAroundTheLine(shape))
        return normal * (radius * cosine) + binormal * (radius * sine);
    const float wave = shape == CurlShape::wave ? sine : curlTriangleWave(theta);
    return (normal * planeCosine + binormal * planeSine) * (radius * wave);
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
    // A wave or zigzag curls in one plane, the same along the strand.
    float planeSine = 0.0f;
    float planeCosine = 1.0f;
    if (!turnsAroundTheLine(s.shape))
        sinCos(&v.planeAngle, 1, &planeSine, &planeCosine);
    // In batches: each point's place, radius and angle first, then the batch's sines and cosines
    // four at a time (one at a time they were a fifth of the node's work).
    // Plain floats, left uninitialised: Vec3f's zeroing was a quarter of the writer's time.
    constexpr std::size_t batch = 64;
    float normals[3][batch];
    float binormals[3][batch];
    float radii[batch];
    float angles[batch];
    float sines[batch];
    float cosines[batch];
    for (std::size_t start = 1; start < refs.size(); start += batch) {
        const std::size_t count = std::min(batch, refs.size() - start);
        for (std::size_t b = 0; b < count; ++b) {
            const CurlPointRef& ref = refs[start + b];
            const uint32_t j = ref.point;
            const float t = ref.fraction;
            const float u = n < 2 ? 0.0f
                                  : (t != 0.0f ? (static_cast<float>(j) + t) / last
                                               : static_cast<float>(j) / last);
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
            const Vec3f& nn = place.frame.normal;
            const Vec3f& bb = place.frame.binormal;
            normals[0][b] = nn.x;
            normals[1][b] = nn.y;
            normals[2][b] = nn.z;
            binormals[0][b] = bb.x;
            binormals[1][b] = bb.y;
            binormals[2][b] = bb.z;
            radii[b] = radius;
            angles[b] = curlAngleAt(plan, g);
            out[start + b] = t == 0.0f ? line.points[j] : hermitePoint(curve, j, t);
        }
        sinCos(angles, count, sines, cosines);
        for (std::size_t b = 0; b < count; ++b) {
            const Vec3f normal{normals[0][b], normals[1][b], normals[2][b]};
            const Vec3f binormal{binormals[0][b], binormals[1][b], binormals[2][b]};
            out[start + b] += curlOffset(s.shape, radii[b], angles[b], sines[b], cosines[b],
                                         planeSine, planeCosine, normal, binormal);
        }
    }
}

} // namespace velloran
