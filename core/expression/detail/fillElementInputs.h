#pragma once

#include "expression/ExpressionInputs.h"
#include "expression/VariableReads.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>

namespace velloran {

class ScalpMesh;
class StrandSet;

namespace detail {

// The scalp variables (u, v, x, y, z, nx, ny, nz and, with `rest`, prefx to prefz) at the root:
// from the scalp when the root lies on one of its triangles, else the fallback point, the
// normal (0, 1, 0) and the texture coordinate (0, 0).
void fillScalpInputs(float* variables, const StrandRoot& root, const ScalpMesh* scalp,
                     const Vec3f& fallback, bool rest);

// The inputs of strand `strand` for the variable groups `reads` names: rand, index, id and
// faceId always, the strand set, strand index and first point index, the root with maps. A
// strand index past the set reads as a strand without points or root. The channel tables are
// the caller's.
void fillStrandInputs(ExpressionInputs& inputs, const StrandSet& strands, std::uint64_t strand,
                      const ScalpMesh* scalp, const VariableReads& reads, float time, float frame,
                      float longest);

// The largest polyline length among the strands that count: those whose "_preview" strand
// channel is at least 0.5 (a NaN is not; a strand past the channel's end counts), every strand
// without the channel. 0 when none counts.
float longestStrandLength(const StrandSet& strands);

} // namespace detail
} // namespace velloran
