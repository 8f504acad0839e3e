/*
 * Packs a Flow node's cached state into the arrays its GPU kernel reads. lowerFlow first refuses,
 * with a reason, any state or scalp the GPU cannot take, then compares the strands, flow and scalp
 * with those in the cache entry. If one differs, it builds a new FlowInputs from the scalp's field
 * table, the per-strand root records and the flow's influences; otherwise the node gets the one
 * already kept.
 */
#include "gpu/FlowPartnerInputs.h"

#include "gpu/FlowInputs.h"
#include "gpu/FlowTieScalpField.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/PartnerCacheEntry.h"
#include "gpu/PartnerInputs.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "guides/FlowField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "operators/FlowOp.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <bit>

namespace velloran::gpu::detail {
namespace {

constexpr std::size_t flowGrain = 1024;
// Three groups of four words: strand 5 starts at word 60, with its normal at 64 and its flow
// direction at 68.
constexpr std::size_t rootWords = 12;
// Bounds of the kernel's per-strand loops over arrows and sinks.
constexpr std::size_t maxArrows = 4096;
constexpr std::size_t maxSinks = 256;

// Stores the floats' bits, not converted values, so 1.0 becomes 0x3F800000. The fourth word of the
// group is left alone.
void putVector(uint32_t* words, const Vec3f& v) {
    words[0] = std::bit_cast<uint32_t>(v.x);
    words[1] = std::bit_cast<uint32_t>(v.y);
    words[2] = std::bit_cast<uint32_t>(v.z);
}

std::shared_ptr<const std::vector<uint32_t>>
flowRoots(const StrandSet& strands, const ScalpMesh* scalp, const FlowField* flow) {
    const std::vector<StrandRoot>& roots = strands.roots.get();
    // Zero-filled up front, so padding words, and the direction when there is no flow, need no
    // write of their own. Each strand writes only its own record, which lets the loop run in
    // parallel without a lock.
    auto words = std::make_shared<std::vector<uint32_t>>(rootWords * roots.size(), 0u);
    // Without a scalp the count is 0, so every root fails the range test below and the scalp is
    // not dereferenced.
    const auto triangles = static_cast<int64_t>(scalp ? scalp->triangles().size() : 0);
    parallelFor(
        0, roots.size(),
        [&](std::size_t s) {
            uint32_t* record = words->data() + rootWords * s;
            const StrandRoot& root = roots[s];
            if (root.face < 0 || root.face >= triangles) {
                record[0] = std::bit_cast<uint32_t>(int32_t{-1});
                return;
            }
            record[0] = std::bit_cast<uint32_t>(root.face);
            record[1] = std::bit_cast<uint32_t>(root.u);
            record[2] = std::bit_cast<uint32_t>(root.v);
            const Vec3f normal = scalp->normalAt(root);
            putVector(record + 4, normal);
            if (flow != nullptr)
                putVector(record + 8, flow->directionAt(*scalp, root, normal));
        },
        flowGrain);
    return words;
}

void putGroup(std::vector<float>& out, const Vec3f& v, float w) {
    out.insert(out.end(), {v.x, v.y, v.z, w});
}

// Vertex directions (when resolved on this scalp), arrows, then sinks, four floats a group.
void flowInfluences(const FlowField& flow, const ScalpMesh* scalp, FlowInputs& inputs) {
    auto out = std::make_shared<std::vector<float>>();
    const std::vector<Vec3f>& vertices = flow.vertexDirections();
    // Directions that do not match the scalp's points one to one are left out. vertexCount then
    // stays 0 and the arrows start at the first group.
    if (scalp != nullptr && vertices.size() == scalp->points().size()) {
        for (const Vec3f& direction : vertices)
            putGroup(*out, direction, 0.0f);
        inputs.vertexCount = static_cast<int32_t>(vertices.size());
    }
    // Arrows and sinks take two groups each. With 100 vertices, 2 arrows and 1 sink, the arrows
    // start at group 100, the sink at group 104, and the array holds 106 groups or 424 floats.
    for (std::size_t k = 0; k < flow.pinPositions().size(); ++k) {
        putGroup(*out, flow.pinPositions()[k], 0.0f);
        putGroup(*out, flow.pinDirections()[k], 0.0f);
    }
    inputs.arrowCount = static_cast<int32_t>(flow.pinPositions().size());
    for (std::size_t k = 0; k < flow.sinkPositions().size(); ++k) {
        putGroup(*out, flow.sinkPositions()[k], flow.sinkRadii()[k]);
        putGroup(*out, flow.sinkNormals()[k], flow.sinkAngles()[k]);
    }
    inputs.sinkCount = flow.sinkPositions().size();
    if (out->empty())
        out->push_back(0.0f);
    inputs.influences = std::move(out);
}

} // namespace

bool lowerFlow(const GraphDocument& doc, const PartnerStep& step,
               const std::shared_ptr<const StrandSet>& strands, PartnerCacheEntry& entry,
               LookNodeInputs& nodeInputs, std::string& reason) {
    const uint32_t node = (*step.steps)[step.stepIndex].node;
    const std::string name = doc.nodeName(node);
    // The operator keeps its flow under the strands it output.
    FlowState state;
    if (!flowCachedState(doc.graph.nodeOperatorConst(node), cachedStrands(doc, node), state)) {
        reason = name + " keeps no flow for its result";
        return false;
    }
    std::shared_ptr<const ScalpMesh> scalp = state.scalp;
    // A scalp without points is treated as no scalp: no field table is made and every root is
    // recorded as invalid.
    if (scalp && scalp->points().empty())
        scalp = nullptr;
    // The same object is required; an equal copy of the groom's scalp is refused.
    if (scalp && scalp != step.groomScalp) {
        reason = name + ": the scalp it lays its strands over is not at hand";
        return false;
    }
    if (scalp && isDeformedFromRest(*scalp)) {
        reason = name + ": its scalp is deformed away from its rest pose (the CPU's)";
        return false;
    }
    const FlowField* flow = state.flow.get();
    // The limits are inclusive: 4096 arrows pass and 4097 are refused.
    if (flow != nullptr &&
        (flow->pinPositions().size() > maxArrows || flow->sinkPositions().size() > maxSinks)) {
        reason = name + ": its flow has too many arrows for the GPU (the CPU's)";
        return false;
    }
    // Compares addresses, not contents, which keeps the test cheap enough to make at each plan.
    const bool rebuild = entry.strands != strands || entry.stateKey != flow ||
                         entry.fieldScalp != scalp || !entry.flow;
    if (rebuild) {
        auto inputs = std::make_shared<FlowInputs>();
        inputs->hasFlow = flow != nullptr;
        if (scalp) {
            if (!keepScalpField(scalp, scalpFieldBox(*scalp), entry.fieldScalp, entry.fieldTable,
                                name, reason))
                return false;
            inputs->scalpField = entry.fieldTable;
        }
        inputs->roots = flowRoots(*strands, scalp.get(), flow);
        // Without a flow the counts stay 0, and the array holds the same single 0 that an empty
        // flow gives.
        if (flow != nullptr)
            flowInfluences(*flow, scalp.get(), *inputs);
        else
            inputs->influences = std::make_shared<const std::vector<float>>(1, 0.0f);
        entry.strands = strands;
        entry.stateKey = flow;
        // stateKey is a bare address. Holding the flow here keeps it alive, so another flow cannot
        // take that address and pass for this one.
        entry.stateKeeper = state.flow;
        entry.flow = std::move(inputs);
    }
    // Shared with the cache entry, not copied. A rebuild makes a new object, so inputs handed out
    // earlier do not change.
    nodeInputs.flow = entry.flow;
    return true;
}

} // namespace velloran::gpu::detail
