#pragma once

#include "mesh/MeshDistanceField.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::detail {

// The near blocks a band table lists and where to find each listed block: tileBase holds the
// first block record of each tile (-1 when the tile is not listed), nearIndex the position in
// `near` of each listed block (-1 when it is not a listed near block).
struct BandBlocks {
    std::vector<int32_t> tileBase;
    std::vector<int32_t> nearIndex;
    std::vector<const MeshDistanceField::Block*> near;
    std::vector<std::array<int32_t, 3>> nearCoordinates;
};

// Computes every sample of the listed near blocks that is not computed yet, each word and
// triangle the ones the block's own searches give, at any thread count.
void fillBandSamples(const MeshDistanceField& field, const BandBlocks& blocks);

} // namespace velloran::detail
