#pragma once

#include "operators/clump/ClumpCenterSet.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace velloran {

class CenterPlanCache;
class ParamSet;
class ScalarField;
class ScalpMesh;
class StrandSet;

// What picking centres among the strands reads besides the strands.
struct PickRequest {
    const ParamSet& params;
    const ScalpMesh* scalp;
    // The resolved and validated centerWeight.
    const ScalarField& weight;
    double groomScale = 1.0;
    // Plans with a constant weight are looked up and stored here.
    CenterPlanCache& cache;
    // Counts the plans made rather than found in the cache.
    std::atomic<uint64_t>& plansMade;
    // The strands' key blocks when the caller knows them (strandKeyBlocks), else null.
    const std::vector<uint64_t>* keyBlocks = nullptr;
};

// Clump's centres picked among its strands (centersFrom "pick"): none without strands or
// clumps in the settings; feather barbs along their rows; otherwise the blue-noise plan (from
// the cache when the weight is constant) placed with randomness, and per tube when tubes are
// in use. Each centre becomes a guide with the clump's id, a copy of its strand's points and
// that strand's root location.
ClumpCenterSet pickCenters(const StrandSet& strands, const PickRequest& request);

} // namespace velloran
