#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

class PointIndex;
class ScalarField;
class StrandSet;
struct Vec3f;

// What choosing partners reads; all of it read-only during the loop.
struct TanglePairing {
    const StrandSet& strands;
    const ScalarField& fraction;
    // Over the candidates' roots; its indices are positions in `candidates`.
    const PointIndex& index;
    const std::vector<uint32_t>& candidates; // strand indices, ascending
    // Null when not in use.
    const std::vector<float>* clumps = nullptr;
    const std::vector<float>* regions = nullptr;
    const std::vector<Vec3f>& roots;
    uint32_t neighbours = 7; // asked of the index per strand
    float radius = 0.0f;
    float spanLow = 0.0f;  // the centre of a span at spanRandom 0
    float spanHigh = 1.0f; // and at 1
    uint64_t seed = 0;
};

// Where strand i sticks: its partner, picked by hash among up to 6 accepted neighbours of its
// root (another strand of 2 or more points within the radius, of its clump and region), -1 for
// none; its spanRandom and its span centre (0 without a partner).
struct TangleChoice {
    int64_t partner = -1;
    float spanRandom = 0.0f;
    float centre = 0.0f;
};

TangleChoice pickTanglePartner(const TanglePairing& pairing, uint64_t i);

} // namespace velloran
