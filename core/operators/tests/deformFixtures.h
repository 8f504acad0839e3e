#pragma once

#include "operatorFixtures.h"

#include "graph/EvalContext.h"
#include "strands/StrandSet.h"

#include <memory>
#include <vector>

namespace velloran {
class ScalpMesh;
}

// The scalp and strands the deformer tests share.
namespace velloran::optest {

// Two triangles over the unit square in y = 0, both facing +y, with rest points and (when
// asked) UVs u = x, v = z, so the scalp's U direction is +x.
std::shared_ptr<const ScalpMesh> uvSquare(bool withUvs = true);

// Strands of 1, 2, 5 and 9 points, ids 11, 22, 33 and 44, rooted on the square's triangles
// 0, 1, 0 and 1 and rising from them with a lean, bent per point; widths and a "tone" channel.
std::shared_ptr<StrandSet> deformFixture();

// `count` copies of the fixture's four strands side by side (ids 11 + 11 k), for runs that
// split into several chunks.
std::shared_ptr<StrandSet> manyFixtureStrands(uint64_t copies);

// One straight strand of n points from `from` along `direction` (unit steps of `step`), id 1,
// on face `face`.
std::shared_ptr<StrandSet> straightStrand(Vec3f from, Vec3f direction, uint64_t n, float step,
                                          int32_t face, float u = 0.25f, float v = 0.25f);

// The segment lengths of strand i.
std::vector<float> segmentLengths(const StrandSet& strands, uint64_t i);

} // namespace velloran::optest
