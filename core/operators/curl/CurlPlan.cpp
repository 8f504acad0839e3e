/*
 * Turns a strand's sampled centre line into tables of frames, lengths and stretch, and answers
 * what the curl's turns, angle and rate are at any place along it. A build has three stages that
 * rely on each other: tangents, lengths and the first frame, then frames carried from root to tip,
 * then the weight's stretch and the output-point tables. Samples, sample count, settings and
 * variation must be in the plan before a build starts. The evaluation functions read the finished
 * tables and interpolate between samples with the same Hermite curve the lengths were measured on.
 */
#include "operators/curl/CurlPlan.h"

#include "operators/curl/CurlCentreLine.h"
#include "operators/curl/CurlSettings.h"
#include "operators/curl/curlNoise.h"
#include "strands/StrandFrames.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

HermiteCurve sampleCurve(const CurlPlan& plan) {
    return {plan.samples.data(), plan.chordLengths.data(), plan.tangents.data()};
}

// Clamping at zero keeps the weighted lengths from ever decreasing towards the tip, even where the
// ramp dips below zero.
float profileAt(const CurlPlan& plan, float u) {
    return plan.profileVaries ? std::max(plan.frequencyProfile.evaluate(u), 0.0f) : 1.0f;
}

// Segment j (with its chord length), place, direction and parameter as a plan lookup sees them.
struct SegmentPlace {
    std::size_t j = 0;
    float t = 0.0f;
};

// Samples sit evenly in u: with 32 of them, u = 0.5 gives x = 15.5, so j = 15 and t = 0.5. Callers
// read entry j + 1 as well, so the count must be at least 2.
SegmentPlace segmentAt(uint64_t count, float u) {
    const float x = static_cast<float>(count - 1) * u;
    const std::size_t j = segmentIndex(x, count - 1);
    return {j, x - static_cast<float>(j)};
}

// The length of sample segment j over [0, end] weighted by the frequency profile and divided
// by the stretch, piece by piece between the profile's keys.
float weightedLength(const CurlPlan& plan, std::size_t j, float end, bool stretched) {
    const HermiteCurve curve = sampleCurve(plan);
    const float last = static_cast<float>(plan.sampleCount - 1);
    // The derivative's length is the speed along the curve in t, so integrating it gives arc
    // length; the profile and the stretch then scale each bit of that length. Stretch is never
    // below 1, so the division is safe from zero.
    const auto integrand = [&](float t) {
        float value = length(hermiteDerivative(curve, j, t)) *
                      profileAt(plan, (static_cast<float>(j) + t) / last);
        if (stretched)
            value /= plan.stretch[j] + (plan.stretch[j + 1] - plan.stretch[j]) * t;
        return value;
    };
    // Two-point Gauss quadrature on [a, b]: the nodes lie at (1 ± 1/√3) / 2 of the interval and
    // weigh half its width each.
    const auto piece = [&](float a, float b) {
        return (integrand(a + 0.7886751f * (b - a)) + integrand(a + 0.21132487f * (b - a))) *
               (b - a) * 0.5f;
    };
    float sum = 0.0f;
    float from = 0.0f;
    // The profile can bend at a key, which the quadrature would smear, so the integral is split
    // there. With 32 samples a key at 0.5 maps to 15.5: it cuts segment 15 at t = 0.5 and falls
    // outside the other segments. The test against `from` relies on keys in ascending order and
    // skips repeated ones.
    if (plan.profileVaries)
        for (const RampKey& key : plan.frequencyProfile.keys) {
            const float t = key.position * last - static_cast<float>(j);
            if (t > from && t < end) {
                sum += piece(from, t);
                from = t;
            }
        }
    return sum + piece(from, end);
}

void fillWeightedLengths(CurlPlan& plan, bool stretched) {
    plan.weightedLengths[0] = 0.0f;
    for (std::size_t j = 0; j + 1 < plan.sampleCount; ++j)
        plan.weightedLengths[j + 1] =
            plan.weightedLengths[j] + weightedLength(plan, j, 1.0f, stretched);
}

// Where the weight pulls along the strand, the turns hanging below spread apart.
void weightStretch(CurlPlan& plan) {
    const std::size_t m = plan.sampleCount;
    // How far the strand runs with the weight direction, from the frame tangents, so the frames
    // must be carried first. Parts running against the weight count as zero and are not
    // compressed.
    std::array<float, CurlPlan::maxSamples> along{};
    for (std::size_t j = 0; j < m; ++j)
        along[j] = std::max(0.0f, dot(plan.weightDirection, plan.frames[j].tangent));
    // Two 1-2-1 passes soften jumps in direction between neighbouring samples; at the ends the
    // missing neighbour is replaced by the end value itself.
    for (int pass = 0; pass < 2; ++pass) {
        const std::array<float, CurlPlan::maxSamples> before = along;
        for (std::size_t j = 0; j < m; ++j)
            along[j] =
                (before[j > 0 ? j - 1 : 0] + 2.0f * before[j] + before[std::min(j + 1, m - 1)]) *
                0.25f;
    }
    // With a varying profile these are still the unstretched weighted lengths from the start of
    // the build. The reference points into the plan, so the stretch has to be worked out before
    // the refill below overwrites them.
    const auto& lengths = plan.profileVaries ? plan.weightedLengths : plan.arcLengths;
    const float tipTurns = curlTurnsAt(plan, lengths[m - 1]);
    // Stretch grows with the turns left between here and the tip: 6 turns below, a strand running
    // straight along the weight and a share of 0.5 give 6 * 1 * 0.5 + 1 = 4. At the tip it is 1.
    for (std::size_t j = 0; j < m; ++j)
        plan.stretch[j] =
            std::fabs(tipTurns - curlTurnsAt(plan, lengths[j])) * along[j] * plan.weightShare +
            1.0f;
    fillWeightedLengths(plan, true);
}

float signOf(float f) { return f < 0.0f ? -1.0f : 1.0f; }

} // namespace

void setCurlPlanSettings(CurlPlan& plan, const CurlSettings& settings) {
    plan.profileVaries = settings.frequencyProfileVaries;
    plan.frequencyProfile = plan.profileVaries ? settings.frequencyProfile : Ramp{};
    plan.weightShare = settings.weight / 10.0f;
    plan.weightDirection = settings.weightDirection;
    plan.spacingRandom = settings.spacingRandom;
}

// The root normal is first flattened against the chord and normalised, then made perpendicular to
// the tangent. If either step leaves a length of about 1e-4 or less, as with a zero normal or one
// parallel to the chord, the arbitrary perpendicular stays.
CurlFrame firstCurlFrame(const Vec3f& tangent, const Vec3f& start, const Vec3f& firstChordEnd,
                         const Vec3f& rootNormal) {
    const Vec3f t0 = length(tangent) > 0.0f ? normalized(tangent) : Vec3f{0.0f, 0.0f, 1.0f};
    const Vec3f chord = firstChordEnd - start;
    const Vec3f c = length(chord) > 0.0f ? normalized(chord) : t0;
    CurlFrame frame{t0, anyPerpendicular(t0), {}};
    Vec3f q = rootNormal - c * dot(rootNormal, c);
    if (dot(q, q) > 1e-8f) {
        q = q / length(q);
        const Vec3f across = q - t0 * dot(q, t0);
        if (dot(across, across) > 1e-8f)
            frame.normal = across / length(across);
    }
    frame.binormal = cross(t0, frame.normal);
    return frame;
}

// The first reflection, across the plane halfway along the chord, moves the frame to the new
// point; the second turns the reflected tangent onto the wanted one. Together they add no twist
// about the curve: on a straight line the tangent flips and flips back while the normal is
// unchanged. `tangent` must be unit length.
CurlFrame doubleReflect(const CurlFrame& previous, const Vec3f& e1, const Vec3f& tangent) {
    const float c1 = dot(e1, e1);
    // Points closer than about 1e-6 give no usable reflection plane, so the old frame is kept
    // whole, its tangent included.
    if (c1 < 1e-12f)
        return previous;
    const Vec3f tl = previous.tangent - e1 * ((2.0f / c1) * dot(e1, previous.tangent));
    Vec3f nl = previous.normal - e1 * ((2.0f / c1) * dot(e1, previous.normal));
    const Vec3f e2 = tangent - tl;
    const float c2 = dot(e2, e2);
    if (c2 >= 1e-12f)
        nl = nl - e2 * ((2.0f / c2) * dot(e2, nl));
    // Removes the rounding error that would otherwise build up along the chain and tilt the normal
    // off perpendicular.
    const Vec3f across = nl - tangent * dot(nl, tangent);
    CurlFrame frame;
    frame.tangent = tangent;
    frame.normal = length(across) > 0.0f ? normalized(across) : anyPerpendicular(tangent);
    frame.binormal = cross(tangent, frame.normal);
    return frame;
}

namespace {

// Chords, tangents, lengths and the first frame.
void startCurlPlan(CurlPlan& plan, const CurlPlanStart& start) {
    const std::size_t m = plan.sampleCount;
    // A given line must hold at most maxSamples entries, since it is copied into fixed arrays.
    if (const CurlCentreLine* line = start.line) {
        std::copy(line->directions.begin(), line->directions.end(), plan.directions.begin());
        std::copy(line->lengths.begin(), line->lengths.end(), plan.chordLengths.begin());
        std::copy(line->tangents.begin(), line->tangents.end(), plan.tangents.begin());
    } else {
        besselTangents(plan.samples.data(), m, plan.directions.data(), plan.chordLengths.data(),
                       plan.tangents.data());
    }
    const HermiteCurve curve = sampleCurve(plan);
    plan.arcLengths[0] = 0.0f;
    for (std::size_t j = 0; j + 1 < m; ++j)
        plan.arcLengths[j + 1] = plan.arcLengths[j] + hermiteLength(curve, j, 1.0f);
    if (plan.profileVaries)
        fillWeightedLengths(plan, false);
    plan.frames[0] =
        firstCurlFrame(plan.tangents[0], plan.samples[0], start.firstChordEnd, start.rootNormal);
}

// Needs frame j - 1, so j must rise from 1. A zero tangent borrows the previous frame's direction.
void carryCurlFrame(CurlPlan& plan, std::size_t j) {
    const Vec3f t =
        length(plan.tangents[j]) > 0.0f ? normalized(plan.tangents[j]) : plan.frames[j - 1].tangent;
    plan.frames[j] = doubleReflect(plan.frames[j - 1], plan.samples[j] - plan.samples[j - 1], t);
}

// The weight's stretch and the per-output-point stores.
void finishCurlPlan(CurlPlan& plan, uint64_t outputCount) {
    const std::size_t m = plan.sampleCount;
    std::fill(plan.stretch.begin(), plan.stretch.end(), 1.0f);
    if (plan.weightShare > 0.0f)
        weightStretch(plan);
    plan.outputCount = outputCount;
    plan.outputFrames.clear();
    plan.outputArcLengths.clear();
    plan.outputWeightedLengths.clear();
    // With equal counts the output points fall on the samples, whose own tables serve; the output
    // stores then stay empty.
    if (outputCount == m || outputCount == 0)
        return;
    plan.outputFrames.resize(outputCount);
    plan.outputArcLengths.resize(outputCount);
    if (plan.weighted())
        plan.outputWeightedLengths.resize(outputCount);
    for (uint64_t k = 0; k < outputCount; ++k) {
        const float u =
            outputCount > 1 ? static_cast<float>(k) / static_cast<float>(outputCount - 1) : 0.0f;
        const CurlPlace place = evaluateCurlPlan(plan, u);
        plan.outputFrames[k] = place.frame;
        plan.outputArcLengths[k] = place.arcLength;
        if (plan.weighted())
            plan.outputWeightedLengths[k] = place.weightedLength;
    }
}

} // namespace

// Plans may differ in length: shorter ones drop out of the middle loop once their samples are used
// up. The pointers must name distinct plans, as each is built in place.
void buildCurlPlans(CurlPlan* const* plans, const CurlPlanStart* starts, std::size_t count) {
    std::size_t longest = 0;
    for (std::size_t b = 0; b < count; ++b) {
        startCurlPlan(*plans[b], starts[b]);
        longest = std::max<std::size_t>(longest, plans[b]->sampleCount);
    }
    // A plan's frames are one serial chain of divisions and square roots; carried in step, the
    // chains of several plans overlap in the processor: Curl on 16-point strands, 236 -> 170 ms.
    for (std::size_t j = 1; j < longest; ++j)
        for (std::size_t b = 0; b < count; ++b)
            if (j < plans[b]->sampleCount)
                carryCurlFrame(*plans[b], j);
    for (std::size_t b = 0; b < count; ++b)
        finishCurlPlan(*plans[b], starts[b].outputCount);
}

void buildCurlPlan(CurlPlan& plan, const Vec3f& rootNormal, uint64_t outputCount,
                   const Vec3f& firstChordEnd, const CurlCentreLine* line) {
    CurlPlan* const plans[] = {&plan};
    const CurlPlanStart start{rootNormal, outputCount, firstChordEnd, line};
    buildCurlPlans(plans, &start, 1);
}

CurlPlace evaluateCurlPlan(const CurlPlan& plan, float u) {
    const SegmentPlace at = segmentAt(plan.sampleCount, u);
    const std::size_t j = at.j;
    CurlPlace place;
    // On a sample the stored values are returned as they are, without integrating.
    if (!(at.t > 0.0f)) {
        place.frame = plan.frames[j];
        place.arcLength = plan.arcLengths[j];
        place.weightedLength = plan.weighted() ? plan.weightedLengths[j] : plan.arcLengths[j];
        return place;
    }
    const HermiteCurve curve = sampleCurve(plan);
    const Vec3f p = hermitePoint(curve, j, at.t);
    const Vec3f d = hermiteDerivative(curve, j, at.t);
    const Vec3f tangent = length(d) > 0.0f ? normalized(d) : plan.frames[j].tangent;
    // Carried from the sample before rather than blended, so the frame stays orthonormal between
    // samples.
    place.frame = doubleReflect(plan.frames[j], p - plan.samples[j], tangent);
    place.arcLength = plan.arcLengths[j] + hermiteLength(curve, j, at.t);
    // The stretch flag must match how the table was last filled, or the length would jump at the
    // next sample.
    place.weightedLength =
        plan.weighted()
            ? plan.weightedLengths[j] + weightedLength(plan, j, at.t, plan.weightShare > 0.0f)
            : place.arcLength;
    return place;
}

// The noise follows the sign of the frequency, so a reversed curl mirrors the forward one: without
// noise, f = 2 at x = 1.5 gives 3 turns and f = -2 gives -3.
float curlTurnsAt(const CurlPlan& plan, float x) {
    const float f = plan.variation.frequency;
    float turns = f * x;
    if (plan.spacingRandom > 0.0f)
        turns += signOf(f) * plan.spacingRandom *
                 curlSpacingNoise(plan.variation.noiseSeed, std::fabs(f) * x);
    return turns;
}

// Equals 2π times curlTurnsAt plus the phase; the two noise terms must stay alike, since the
// stretch is based on turns and the angle on this.
float curlAngleAt(const CurlPlan& plan, float x) {
    const float f = plan.variation.frequency;
    float angle = kTwoPi * f * x + plan.variation.phaseAngle;
    if (plan.spacingRandom > 0.0f)
        angle += signOf(f) * plan.spacingRandom *
                 curlSpacingNoise(plan.variation.noiseSeed, std::fabs(f) * x) * kTwoPi;
    return angle;
}

float curlStretchAt(const CurlPlan& plan, float u) {
    if (!(plan.weightShare > 0.0f))
        return 1.0f;
    const SegmentPlace at = segmentAt(plan.sampleCount, u);
    return plan.stretch[at.j] + (plan.stretch[at.j + 1] - plan.stretch[at.j]) * at.t;
}

// The chain rule on curlTurnsAt: the sign of f times |f| is f again, so f factors out of the noise
// term too. The profile enters because it sets how fast weighted length grows per unit of arc
// length.
float curlUnstretchedRate(const CurlPlan& plan, float u, float x) {
    const float f = plan.variation.frequency;
    float slope = 1.0f;
    if (plan.spacingRandom > 0.0f)
        slope += plan.spacingRandom * curlSpacingSlope(plan.variation.noiseSeed, std::fabs(f) * x);
    return slope * profileAt(plan, u) * f;
}

float curlLocalRate(const CurlPlan& plan, float u, float x) {
    return std::fabs(curlUnstretchedRate(plan, u, x)) / curlStretchAt(plan, u);
}

} // namespace velloran
