#pragma once

#include "operators/curl/CurlVariation.h"
#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

struct CurlCentreLine;
struct CurlSettings;

// An orthonormal frame; binormal = tangent x normal.
struct CurlFrame {
    Vec3f tangent;
    Vec3f normal;
    Vec3f binormal;
};

// How one strand (or one clump) curls: its centre line sampled at up to 32 places, with arc
// lengths, lengths weighted by the frequency profile and the weight's stretch, rotation-
// minimising frames, and its random variation. Per-output-point stores spare the writers the
// plan's evaluation when the strand has more points than samples.
struct CurlPlan {
    static constexpr std::size_t maxSamples = 32;

    uint64_t sampleCount = maxSamples;
    std::array<Vec3f, maxSamples> samples{};
    std::array<Vec3f, maxSamples> tangents{};
    std::array<Vec3f, maxSamples> directions{};
    std::array<float, maxSamples> chordLengths{};
    std::array<float, maxSamples> arcLengths{};
    // Filled when the profile varies or the weight is on.
    std::array<float, maxSamples> weightedLengths{};
    std::array<CurlFrame, maxSamples> frames{};
    CurlVariation variation;
    bool profileVaries = false;
    Ramp frequencyProfile;
    // weight / 10.
    float weightShare = 0.0f;
    float spacingRandom = 0.0f;
    Vec3f weightDirection;
    std::array<float, maxSamples> stretch{};
    // The point count the plan was built for; 0 for a clump of mixed counts.
    uint64_t outputCount = 0;
    // Per output point, when outputCount differs from sampleCount.
    std::vector<CurlFrame> outputFrames;
    std::vector<float> outputArcLengths;
    std::vector<float> outputWeightedLengths;

    // Whether lengths along the curl are weighted (else the arc length serves).
    bool weighted() const { return profileVaries || weightShare > 0.0f; }
};

// Frame, arc length and weighted length at one place of a plan.
struct CurlPlace {
    CurlFrame frame;
    float arcLength = 0.0f;
    float weightedLength = 0.0f;
};

// Copies the settings a plan keeps: the frequency profile when it varies, weight share and
// direction, spacing randomness.
void setCurlPlanSettings(CurlPlan& plan, const CurlSettings& settings);

// Completes a plan whose samples, settings and variation are set: chords and tangents (from
// `line` when given: then the samples are its points), lengths, frames from the root normal
// (zero for none), the weight's stretch and the per-output-point stores for `outputCount`.
void buildCurlPlan(CurlPlan& plan, const Vec3f& rootNormal, uint64_t outputCount,
                   const Vec3f& firstChordEnd, const CurlCentreLine* line);

// What buildCurlPlan takes beside the plan.
struct CurlPlanStart {
    Vec3f rootNormal;
    uint64_t outputCount = 0;
    Vec3f firstChordEnd;
    const CurlCentreLine* line = nullptr;
};

// buildCurlPlan for `count` plans at once, each plan the same bits as built alone.
void buildCurlPlans(CurlPlan* const* plans, const CurlPlanStart* starts, std::size_t count);

// The plan at the normalised parameter u.
CurlPlace evaluateCurlPlan(const CurlPlan& plan, float u);

// Turns and curl angle (radians) at weighted length x, with the spacing noise.
float curlTurnsAt(const CurlPlan& plan, float x);
float curlAngleAt(const CurlPlan& plan, float x);
// The stretch at u, 1 while the weight is off.
float curlStretchAt(const CurlPlan& plan, float u);
// Turns per unit length at u and weighted length x, stretch included.
float curlLocalRate(const CurlPlan& plan, float u, float x);
// Local rate without the stretch, signed: what the radius narrowing reads.
float curlUnstretchedRate(const CurlPlan& plan, float u, float x);

// The first frame: around the first sample tangent, its normal the root normal taken off the
// first chord when that leaves enough, else any perpendicular.
CurlFrame firstCurlFrame(const Vec3f& tangent, const Vec3f& start, const Vec3f& firstChordEnd,
                         const Vec3f& rootNormal);
// The frame carried from `previous` over the chord to a place with unit tangent `tangent`
// (double reflection).
CurlFrame doubleReflect(const CurlFrame& previous, const Vec3f& chord, const Vec3f& tangent);

} // namespace velloran
