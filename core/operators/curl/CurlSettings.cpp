/*
 * Turns node parameters into one CurlSettings, bounding several values and deriving others from
 * them. readCurlSettings clamps the tolerance before curlSegmentsPerTurn sees it, so the derived
 * count always matches the stored tolerance.
 */
#include "operators/curl/CurlSettings.h"

#include "graph/ParamSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace velloran {

namespace {

float number(const ParamSet& params, const char* name) {
    return static_cast<float>(params.getNumber(name, 0.0));
}

Ramp sortedRamp(const ParamSet& params, const char* name) {
    Ramp ramp = params.getRamp(name, Ramp(1.0f));
    ramp.sortKeys();
    return ramp;
}

// A NaN key also counts as varying, because the equality is negated; an empty ramp does not vary.
bool varies(const Ramp& ramp) {
    return std::any_of(ramp.keys.begin(), ramp.keys.end(),
                       [](const RampKey& key) { return !(key.value == 1.0f); });
}

CurlShape parseShape(const std::string& text) {
    if (text == "wave")
        return CurlShape::wave;
    if (text == "zigzag")
        return CurlShape::zigzag;
    if (text == "coil")
        return CurlShape::coil;
    return CurlShape::helix;
}

} // namespace

int32_t curlSegmentsPerTurn(float tolerance) {
    if (!(tolerance > 0.0f))
        return 0;
    // A chord straying by the tolerance spans twice acos(1 - tolerance). At 0.01 that gives 22.2,
    // so 23 segments. The 0.0001 stops rounding just above a whole number from costing an extra
    // segment: at 0.5 the quotient is 3 and stays 3.
    const double perTurn =
        std::ceil(std::numbers::pi / std::acos(1.0 - static_cast<double>(tolerance)) - 0.0001);
    constexpr double most = std::numeric_limits<int32_t>::max();
    // A tiny tolerance makes acos return 0 and the quotient infinite. The negated test catches
    // that and NaN before the cast, which would be undefined for either.
    if (!(perTurn < most))
        return std::numeric_limits<int32_t>::max();
    return std::max(3, static_cast<int32_t>(perTurn));
}

CurlSettings readCurlSettings(const ParamSet& params) {
    CurlSettings s;
    s.shape = parseShape(params.getString("shape", ""));
    s.clumpCoherence = params.getString("coherence", "") == "clump";
    s.frequency = number(params, "frequency");
    s.randomness = number(params, "randomness");
    s.phase = number(params, "phase");
    s.phaseRandom = number(params, "phaseRandom");
    s.coilWidths = number(params, "coilWidths");
    s.tolerance = std::clamp(number(params, "tolerance"), 0.0f, 1.0f);
    s.segmentsPerTurn = curlSegmentsPerTurn(s.tolerance);
    s.maxSegments = std::max<int64_t>(1, params.getInt("maxSegments", 0));
    s.seed = params.getInt("seed", 0);
    s.frequencyProfile = sortedRamp(params, "frequencyProfile");
    s.frequencyProfileVaries = varies(s.frequencyProfile);
    s.spacingRandom = std::clamp(number(params, "spacingRandom"), 0.0f, 1.0f);
    const Vec3f direction = params.getVec3("weightDirection", Vec3f{});
    // A NaN length fails this test too, so both direction and weight keep their zero defaults.
    if (length(direction) > 0.0f) {
        s.weightDirection = normalized(direction);
        s.weight = std::max(number(params, "weight"), 0.0f);
    }
    return s;
}

} // namespace velloran
