#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ParamSet;

enum class CurlShape : int32_t { helix = 0, wave = 1, zigzag = 2, coil = 3 };

// A Curl node's parameters for one evaluation, read once before any strand is touched.
struct CurlSettings {
    CurlShape shape = CurlShape::helix;
    bool clumpCoherence = false;
    float frequency = 0.0f;
    float randomness = 0.0f;
    float phase = 0.0f;
    float phaseRandom = 0.0f;
    float coilWidths = 0.0f;
    // Within 0 to 1.
    float tolerance = 0.0f;
    // 0 when no points are ever added.
    int32_t segmentsPerTurn = 0;
    // At least 1.
    int64_t maxSegments = 1;
    int64_t seed = 0;
    Ramp frequencyProfile;
    // Some key is not exactly 1.
    bool frequencyProfileVaries = false;
    float spacingRandom = 0.0f;
    // Unit, or zero (with weight 0) when the direction has no length.
    Vec3f weightDirection;
    float weight = 0.0f;
};

// The segments a turn needs so that a chord strays from the round curl by at most `tolerance`
// of its radius: ceil(pi / acos(1 - tolerance) - 0.0001), at least 3; 0 for tolerance 0. Kept
// within int32 where 1 - tolerance rounds to 1.
int32_t curlSegmentsPerTurn(float tolerance);

// Reads every parameter once. Absent parameters read 0, an empty text, a one-key ramp holding 1
// and the zero direction.
CurlSettings readCurlSettings(const ParamSet& params);

} // namespace velloran
