#pragma once

#include "gpu/DragPreview.h"
#include "session/GroomSession.h"

#include <cstdint>
#include <memory>
#include <string>

// The grooms the GPU benchmarks grow by Interpolate: a 2 x 2 plane scalp with 16 x 16 guides and
// a chain after the Interpolate, evaluated once on the CPU, so that a drag of the Interpolate's
// "limitDistance" plans the whole chain.
namespace velloran {
class ScalpMesh;
}

namespace velloran::bench {

// 0: Interpolate -> Clump (2000) -> Noise -> Curl -> Output; 1: the same with SelfCollide before
// the output; 2: Interpolate -> Collide -> Output over the scalp and a collider box "box";
// 3: Interpolate -> Clump (2000) -> Curl -> Noise -> Output, the sample grooms' order.
enum class GrownChain : int64_t { curled = 0, selfCollided = 1, collided = 2, sampled = 3 };

// scalp -> scatter (`strands` over the plane) -> interpolate -> the chain's nodes -> output
std::string interpolateGraph(int64_t strands, double limitDistance, GrownChain chain);

// The 2 x 2 plane and its 16 x 16 guides of 16 points, as guide data.
std::shared_ptr<ScalpMesh> interpolatePlane();
std::string interpolateGuideData(const ScalpMesh& plane);

struct InterpolateGroom {
    GroomSession session;
    int64_t strands;
    GrownChain chain;

    InterpolateGroom(int64_t count, GrownChain grown);
    // The strands the viewport shows: the output's cached result.
    gpu::DragPreview::ShownStrands shown() const;
};

} // namespace velloran::bench
