#pragma once

#include <cstdint>

namespace velloran {

class ScalpMesh;
class StrandSet;

// Cuts strand i of `strands` in place at its first crossing of the mesh: going into it, or with
// `inside` coming out of it (the mesh as a haircut's hull), less `offset` along the strand. The
// kept part is re-spaced evenly by arc length so that the strand keeps its point count; a strand
// rooted on the side cut away collapses onto its root, one that never crosses stays as it is.
// The mesh needs at least one triangle. Safe from parallel tasks cutting different strands.
void cutStrandAtMesh(StrandSet& strands, uint64_t i, const ScalpMesh& mesh, bool inside,
                     float offset);

} // namespace velloran
