#pragma once

#include "mesh/RigidFrame.h"
#include "strands/StrandSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class ScalpMesh;

// One axis-aligned box per strand around its points, with the strand's root frame on the scalp
// the boxes were made on: moving the boxes with their roots bounds the carried strands without
// carrying them. Immutable once made.
struct StrandBoxes {
    std::vector<Vec3f> centers;
    // (-1, -1, -1), centre 0, for a strand without a finite point.
    std::vector<Vec3f> halfExtents;
    std::vector<RigidFrame> frames;
    // The triangle corner each root frame's tangent starts from.
    std::vector<uint8_t> corners;
    bool allFinite = true;
    // The strands' extent's maxLength.
    float maxLength = 0.0f;
};

// The boxes of the strands on this scalp (the rest scalp the carry starts from).
std::shared_ptr<const StrandBoxes> computeStrandBoxes(const StrandSet& strands,
                                                      const ScalpMesh& scalp);

// A bound containing the strands as followStrandsAlongScalp would carry them from the boxes'
// scalp to `to`, from the boxes and the strands' roots alone; only the first min(strands,
// boxes) strands count. Moved boxes get a small margin; unmoved ones are exact.
StrandSet::Extent carriedExtentFromBoxes(const StrandSet& strands, const StrandBoxes& boxes,
                                         const ScalpMesh& to);

// The exact bound of the strands carried from `from` to `to`, without storing them.
StrandSet::Extent carriedExtent(const StrandSet& strands, const ScalpMesh& from,
                                const ScalpMesh& to);

// A hash of how the roots bind to the scalp: each root's triangle corners, longest-edge corner
// and barycentrics, and the strand count; never 0.
uint64_t rootBindingHash(const StrandSet& strands, const ScalpMesh& scalp);

} // namespace velloran
