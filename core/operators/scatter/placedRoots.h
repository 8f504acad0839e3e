#pragma once

#include "operators/scatter/ScatterOp.h"
#include "strands/StrandRoot.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ScalarField;
class ScalpMesh;
struct GuideRestriction;

// Whether a placed root survives a mapped density (its value over the bound against a draw
// from the id) and the restriction to guides (null: none), both layouts alike.
bool keepsPlacedRoot(uint64_t id, const StrandRoot& spot, const ScalpMesh& surface,
                     const ScalarField& density, double densityBound,
                     const GuideRestriction* restriction);

// The placement of the flagged roots, in their order.
ScatterOp::Placed keptRoots(const std::vector<uint64_t>& ids, const std::vector<StrandRoot>& spots,
                            const std::vector<uint8_t>& keep);

} // namespace velloran
