#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class PartLines;
class ScalpMesh;
class StrandSet;

// The neighbours of every strand of one BlendNeighbors evaluation, immutable once made: strand
// i's neighbours (nearest first) and weights (summing to 1) are entries offsets[i] to
// offsets[i + 1] - 1.
struct BlendNeighborsState {
    std::vector<uint32_t> offsets; // strand count + 1
    std::vector<uint32_t> neighbours;
    std::vector<float> weights;
    std::vector<Vec3f> rootNormals; // one per strand; zero off the scalp
};

// Most neighbours a strand may have.
constexpr uint32_t maxBlendNeighbors = 16;

// The state of a set with no neighbour lists: strand count + 1 zero offsets and zero normals.
BlendNeighborsState emptyBlendNeighbors(uint64_t strandCount);

// Up to `wanted` (1 to 16) nearest held strands by rest root position for every strand, within
// its region (the per-strand values of `regions` when not null; NaN a region of its own) and
// never across a line of `parts` (may be null), weighed by inverse distance. Strands whose
// "_preview" is below 0.5 are not held: they find neighbours but are nobody's.
BlendNeighborsState findBlendNeighbors(const StrandSet& strands, const ScalpMesh* scalp,
                                       const PartLines* parts, const std::vector<float>* regions,
                                       uint32_t wanted);

} // namespace velloran
