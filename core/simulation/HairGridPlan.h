#pragma once

#include "simulation/HairGrid.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// Which strands a hair grid gathers and at what cell size.
struct HairGridPlan {
    // Indices of the strands to splat, increasing.
    std::vector<uint64_t> strands;
    // How many strands each splatted one stands for.
    double strandWeight = 1.0;
    double cellSize = 0.0;
    // Cross-section area of one strand.
    double strandSection = 0.0;
    // The scalp's rest area; 0 without a scalp.
    double scalpArea = 0.0;
    // The splatted strands' quantised diagonal, set only without a scalp area.
    double groomDiagonal = 0.0;
    float scalpDiagonal = 0.0f;
    // Some point of a splatted strand has a width other than 1.
    bool widthsVary = false;
};

// Plans at most maxStrands of the shown strands, halving a kept fraction by hashed id so that
// the choice is stable and nested. unit is the reference length cell sizes are quantised to.
// False: nothing to splat.
bool chooseSplatStrands(const StrandSet& strands, const ScalpMesh* scalp, uint64_t maxStrands,
                        uint64_t seed, HairGridPlan& plan, double unit);

// The share of the full groom the candidates stand for: 1 without a "_preview" channel, else
// previewFractionAbove of their largest hashed id.
double previewFraction(const StrandSet& strands, const std::vector<uint64_t>& candidates);

// The smallest of 1, 1/2, ... 1/32 above the largest hashed id a, or 0.03 below that.
double previewFractionAbove(float a);

// The quantised diagonal of the scalp's rest points; 0 without a scalp or triangles.
float scalpDiagonal(const ScalpMesh* scalp, double unit);

bool allPointsFinite(const Vec3f* points, uint64_t count);

// Samples spaced at most `spacing` apart on the Catmull-Rom curves through the listed strands,
// in list order; volume and width 0.
std::vector<HairSample> sampleStrands(const StrandSet& strands, const Vec3f* points,
                                      const std::vector<uint64_t>& strandList, double spacing);

// The same placement for the plan's strands, each sample holding the hair volume it stands
// for (section x strandWeight x its share of the segment) and the width there.
std::vector<HairSample> sampleWeightedStrands(const StrandSet& strands, const HairGridPlan& plan,
                                              double spacing);

// The charge per unit of length a sample of segment k (points k - 1 to k) of strand s of n
// points carries at t.
using ChargeAlong = float (*)(const void* context, uint64_t strand, uint64_t k, uint64_t n,
                              float t);

// The same placement for the plan's strands, each sample holding its charge (charge x
// strandWeight x its share of the segment) and width 0.
std::vector<HairSample> sampleChargedStrands(const StrandSet& strands, const HairGridPlan& plan,
                                             double spacing, ChargeAlong charge,
                                             const void* context);

} // namespace velloran
