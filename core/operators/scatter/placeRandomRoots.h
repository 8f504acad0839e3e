#pragma once

#include "operators/scatter/ScatterOp.h"

#include <cstdint>
#include <memory>

namespace velloran {

class RestPoseMesh;
class ScalarField;
class ScalpMesh;
struct GuideRestriction;

// The random layout: per triangle, area x densityBound roots on average, each with an id from
// the seed, the triangle and its place there and a uniform random spot, thinned by a mapped
// density and the restriction (null: none). Without relaxation only roots whose preview value
// lies below the share are made; with it every root is, and evenSpots holds them relaxed on
// the rest pose.
std::shared_ptr<const ScatterOp::Placed> placeRandomRoots(const ScalpMesh& surface,
                                                          double densityBound, int64_t seed,
                                                          const ScalarField& density, double share,
                                                          const GuideRestriction* restriction,
                                                          bool relax, RestPoseMesh& restMesh);

} // namespace velloran
