#pragma once

#include <memory>

namespace velloran {
struct BlendNeighborsState;
}

namespace velloran::gpu {

struct InterpolateInputs;
struct ClumpInputs;
struct CurlInputs;
struct PartInputs;
struct CollideInputs;
struct HairGridInputs;
struct TieInputs;
struct RootInputs;
struct TwistInputs;
struct RestoreInputs;
struct TangleInputs;
struct FlowInputs;
struct JiggleInputs;
struct MeshCutInputs;
struct LookCentersRun;

// The larger inputs of one planned node: the pointer of its kind is set, all others null.
// Immutable once built and shared between the cache, plans and engines.
struct LookNodeInputs {
    std::shared_ptr<const InterpolateInputs> interpolate;
    std::shared_ptr<const ClumpInputs> clump;
    std::shared_ptr<const CurlInputs> curl;
    std::shared_ptr<const PartInputs> part;
    std::shared_ptr<const CollideInputs> collide;
    std::shared_ptr<const HairGridInputs> hairGrid;
    std::shared_ptr<const TieInputs> tie;
    std::shared_ptr<const RootInputs> root;
    std::shared_ptr<const TwistInputs> twist;
    std::shared_ptr<const RestoreInputs> restore;
    std::shared_ptr<const BlendNeighborsState> blendNeighbors;
    std::shared_ptr<const TangleInputs> tangle;
    std::shared_ptr<const FlowInputs> flow;
    std::shared_ptr<const JiggleInputs> jiggle;
    std::shared_ptr<const MeshCutInputs> meshCut;
    std::shared_ptr<const LookCentersRun> branchRun;
    // Length of the longest strand reaching the node, in scene units.
    float longest = 0.0f;
};

} // namespace velloran::gpu
