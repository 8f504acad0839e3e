/*
 * Works out which kernels a run needs as a 64-bit mask, so that kernels outside it can be left
 * alone. It starts from a fixed set, adds the kernels of each node's kind, and then those that
 * depend on the lowered inputs. Merge branches and the center runs of Clumps are plans of their
 * own and are added by recursion.
 */
#include "gpu/neededKernels.h"

#include "gpu/ClumpInputs.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/KernelNames.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"

#include <initializer_list>

namespace velloran::gpu {

namespace {

// Kernel numbers are bit positions and must lie in 0 to 63; the 64-bit one keeps shifts past bit
// 31 valid.
uint64_t bits(std::initializer_list<int> kernels) {
    uint64_t mask = 0;
    for (const int k : kernels)
        mask |= uint64_t{1} << k;
    return mask;
}

// Both ends are included: kernels 3 to 5 give bits 3, 4 and 5, the mask 56.
uint64_t kernelRange(int first, int last) {
    uint64_t mask = 0;
    for (int k = first; k <= last; ++k)
        mask |= uint64_t{1} << k;
    return mask;
}

uint64_t kindKernels(uint32_t kind) {
    using namespace kernel;
    switch (static_cast<LookKind>(kind)) {
    case LookKind::Interpolate:
        return bits({Interpolate});
    case LookKind::Length:
        return bits({Length});
    case LookKind::Clump:
        return bits({Centers, Clump, Share});
    case LookKind::Noise:
        return bits({Noise, NoisePoints});
    case LookKind::Curl:
        return bits({Curl, CurlAxes});
    case LookKind::Width:
        // Nothing to add, because neededKernels puts the width kernels into every mask.
        return 0;
    case LookKind::Part:
        return bits({Part});
    case LookKind::Gravity:
        return bits({Gravity});
    case LookKind::Flyaway:
        return bits({Flyaway});
    case LookKind::Collide:
        return bits({Collide});
    case LookKind::Wind:
        return bits({Wind});
    case LookKind::Blend:
        return bits({Blend, BlendPoints});
    case LookKind::SelfCollide:
        // Both ranges rely on the kernels between their ends being numbered consecutively. Static
        // uses the same grid range, so the grid kernels are needed once for either kind.
        return kernelRange(GridClear, GridWalk) | kernelRange(SelfCollideNode, SelfCollidePush);
    case LookKind::Static:
        return kernelRange(GridClear, GridWalk) | kernelRange(StaticReach, StaticPush);
    case LookKind::Tie:
        return bits({TieFrame, TieRoute, TieLay});
    case LookKind::Bend:
        return bits({Bend});
    case LookKind::Direction:
        return bits({Direction});
    case LookKind::Transform:
        return bits({Transform});
    case LookKind::Displace:
        return bits({Displace});
    case LookKind::Twist:
        return bits({Twist, TwistAxes});
    case LookKind::Smooth:
        return bits({Smooth});
    case LookKind::RestoreLength:
        return bits({RestoreLength});
    case LookKind::BlendNeighbors:
        return bits({BlendNeighbors});
    case LookKind::Tangle:
        return bits({Tangle});
    case LookKind::Flow:
        return bits({Flow});
    case LookKind::Jiggle:
        return bits({Jiggle});
    case LookKind::MeshCut:
        return bits({MeshCut});
    case LookKind::Merge:
        // A Merge brings no kernel by its kind; neededKernels adds those of its branch run.
        return 0;
    }
    // An unknown kind asks for everything: too many kernels only cost time, while a missing one
    // would leave the run incomplete.
    return ~uint64_t{0};
}

} // namespace

uint64_t neededKernels(const LookPlan& plan) {
    using namespace kernel;
    uint64_t mask = bits({Width, WidthPoints, Lines, LinesPoints, PointsTexture,
                          PointsTexturePoints, Gather, UvWidths, PointStrands, Longest, Field});
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const LookNode& node = plan.nodes[i];
        mask |= kindKernels(node.kind);
        if (node.affectUsed)
            mask |= bits({Affect});
        // A plan whose inputs are not lowered yet, or only in part, still gets the kernels of its
        // kinds, just not those that depend on inputs.
        if (i >= plan.inputs.size())
            continue;
        const LookNodeInputs& inputs = plan.inputs[i];
        if (node.kind == kindNumber(LookKind::Merge) && inputs.branchRun)
            mask |= neededKernels(inputs.branchRun->plan);
        if (node.kind == kindNumber(LookKind::Interpolate) && inputs.interpolate &&
            inputs.interpolate->clearance)
            mask |= bits({Clearance});
        // A Clump may have a separate run that computes its centers, and that plan's kernels count
        // as well.
        if (node.kind == kindNumber(LookKind::Clump) && inputs.clump && inputs.clump->centersRun)
            mask |= neededKernels(inputs.clump->centersRun->plan);
    }
    return mask;
}

} // namespace velloran::gpu
