/*
 * Runs a single Interpolate node outside the engine's full run and reads its points back. Both
 * entry points share one path: upload the strands and node data, prepare the guide buffers, fill
 * two constant blocks, dispatch, then copy the results out. Clearance works on the result slot, so
 * it runs the same whether the points there came from the Interpolate dispatch or were uploaded by
 * the caller. The uploads object belongs to the caller and carries state from one call to the
 * next.
 */
#include "interpolateDispatch.h"

#include "floatBits.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookBlock.h"
#include "gpu/LookEngine.h"
#include "gpu/LookSlots.h"
#include "gpu/StrandData.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/StrandSet.h"

#include <bit>
#include <cstring>

namespace velloran::gpu::test {

namespace {

constexpr uint32_t interpolateKernel = 0;
constexpr uint32_t clearanceKernel = 1;
constexpr int resultSlot = slot::scratch0;

using test::floatBits;

// The node's ramp as the run packs it: five words into the block, its keys as (position, value,
// slope) from word 0; no per-point table.
std::vector<float> rampWords(const Ramp& ramp, gpu::LookBlock& block) {
    // Each key takes three words, so two keys fill words 0 to 5. A ramp without keys still yields
    // one zero word, which keeps the upload from being empty.
    std::vector<float> words;
    for (std::size_t k = 0; k < ramp.keys.size(); ++k)
        words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
    block.ramp = {static_cast<uint32_t>(ramp.keys.size()), 0, ramp.linear ? 1u : 0u, 0xFFFFFFFFu};
    block.table[0] = 0;
    if (words.empty())
        words.push_back(0.0f);
    return words;
}

uint32_t groupsX(uint64_t groups) {
    return static_cast<uint32_t>(std::min<uint64_t>(groups, 65535));
}

// Spreads the groups over x and y when they don't fit along x. 100000 groups become 65535 by 2,
// more than asked for, so a kernel has to cope with groups past the last strand. No groups give 0
// by 0 without dividing by zero.
void dispatchGroups(LookEngine& engine, int kernel, uint64_t block, const LookBindings& bindings,
                    uint64_t groups) {
    const uint32_t x = groupsX(groups);
    const uint32_t y = x == 0 ? 0 : static_cast<uint32_t>((groups + x - 1) / x);
    engine.dispatch(kernel, block, bindings, x, y);
}

} // namespace

namespace {

// Prepares the node's buffers and blocks as the run does and dispatches Interpolate, or
// uploads `interpolated` in its place, then Clearance when the inputs keep clearance.
InterpolateResult dispatchNode(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                               const ScalpMesh* scalp, const LookNode& node,
                               const LookNodeInputs& inputs, InterpolateUploads& uploads,
                               bool influence, const std::vector<Vec3f>* interpolated) {
    // Compares pointers, not contents: a set changed in place after its upload is not uploaded
    // again.
    if (engine.strands != strands)
        engine.uploadStrands(strands, scalp, nullptr);
    const uint64_t S = engine.strandCount;
    const uint64_t P = engine.pointCount;
    const InterpolateInputs& interpolate = *inputs.interpolate;

    const std::vector<StrandDataNode> dataNodes = {
        {node.kind, node.seed, interpolate.rootNormals.get(), interpolate.cursors.get()}};
    const StrandDataLayout layout = strandDataLayout(dataNodes);
    const std::vector<uint32_t> data = fillStrandData(strands->ids.get(), engine.rootNormals,
                                                      engine.rootOnScalp, dataNodes, layout);
    engine.upload(slot::strandData, data.data(), 4 * data.size(), false);
    const uint32_t zero = 0;
    engine.upload(slot::fields, &zero, 4, false);

    InterpolateResult result;
    // Has to run before the blocks are filled, as they read the pack width, guide words and
    // partial flag from uploads.
    prepareInterpolateUploads(engine, 0, S, node, &inputs, uploads, result.report);

    gpu::LookBlock block;
    block.strandCount = static_cast<uint32_t>(S);
    block.uniformCount = static_cast<uint32_t>(engine.uniformCount);
    block.pointCount = static_cast<uint32_t>(P);
    // A data block has one entry per strand, so the node's first block number times S gives its
    // start: block 2 with 100 strands starts at 200.
    block.dataBlock = static_cast<uint32_t>(layout.firstBlocks[0] * S);
    block.value = node.values;
    block.flag = node.flags;
    block.value2 = node.values2;
    block.flag2 = node.flags2;
    const std::vector<float> ramps = rampWords(node.ramp, block);
    engine.upload(slot::ramps, ramps.data(), 4 * ramps.size(), false);
    block.aux = {uploads.pack.width, 0, 0, uploads.guideWords};
    const InterpolateClearance* clearance = interpolate.clearance.get();
    // The clearance settings overwrite entries copied from the node above, so this must stay after
    // those copies. The band is a float stored by its bits because the flags are integer words.
    block.flag[3] = clearance != nullptr ? 1 : 0;
    if (clearance != nullptr) {
        block.value[1] = clearance->clearanceMargin;
        block.value2[0] = clearance->clearanceEase;
        block.value2[1] = clearance->clearanceMaxStep;
        block.value[2] = clearance->clearanceReach;
        block.flag[2] = floatBits(clearance->clearanceBand);
        block.value[3] = clearance->sideLimit;
    }
    block.flag2[0] = influence ? 1 : 0;
    block.flag2[2] = 0;
    // Ten strands take 3 groups with up to 32 guide samples and 5 groups with more.
    const uint64_t groups = node.flags[0] <= 32 ? (S + 3) / 4 : (S + 1) / 2;
    // Must equal the x count that dispatchGroups passes, which is why both use groupsX.
    block.dispatch[0] = groupsX(groups);
    // Copied once the shared fields are final; a field set on block after this line would not
    // reach Clearance.
    gpu::LookBlock walkBlock = block;
    walkBlock.flag2[1] = uploads.walk.partial ? 1 : 0;
    walkBlock.dispatch[0] = groupsX((S + 63) / 64);
    // The order matters: the dispatches below pick block 0 for Interpolate and block 1 for
    // Clearance.
    const gpu::LookBlock blocks[2] = {block, walkBlock};
    engine.uploadConstants(blocks, 2, sizeof(gpu::LookBlock));

    if (influence)
        engine.reserveBuffer(slot::influence, std::max<uint64_t>(4 * S, 4));
    LookBindings bindings;
    bindings.in = slot::points;
    bindings.out = resultSlot;
    bindings.out3 = influence ? slot::influence : -1;
    bindings.aux0 = slot::nodeBuffer(0, 0);
    bindings.aux1 = slot::nodeBuffer(0, 1);
    bindings.aux2 = clearance != nullptr ? slot::nodeBuffer(0, 2) : -1;
    // The given points must number P, since that many are read back from this slot.
    if (interpolated != nullptr) {
        engine.upload(resultSlot, interpolated->data(), 12 * interpolated->size(), true);
    } else {
        // At least 4 bytes are reserved, so a set without points still has a buffer to bind.
        engine.reserveBuffer(resultSlot, std::max<uint64_t>(12 * P, 4));
        dispatchGroups(engine, interpolateKernel, 0, bindings, groups);
    }
    if (clearance != nullptr) {
        engine.reserveBuffer(slot::nodeBuffer(0, 4), std::max<uint64_t>(12 * P, 4));
        // Clearance keeps the node's other bindings but takes no input slot, and its third output
        // is a buffer of 12 bytes a point instead of the influence.
        LookBindings walk = bindings;
        walk.in = -1;
        walk.out3 = slot::nodeBuffer(0, 4);
        dispatchGroups(engine, clearanceKernel, 1, walk, (S + 63) / 64);
        // Set on the caller's object, so a later call with the same uploads finds the walk done.
        uploads.walk.done = true;
    }

    // Read after both steps, so the points include Clearance when it ran.
    const std::vector<uint8_t> points = engine.readBuffer(resultSlot, 12 * P);
    result.points.resize(P);
    std::memcpy(result.points.data(), points.data(), points.size());
    if (influence) {
        const std::vector<uint8_t> words = engine.readBuffer(slot::influence, 4 * S);
        result.influence.resize(S);
        std::memcpy(result.influence.data(), words.data(), words.size());
    }
    return result;
}

} // namespace

InterpolateResult dispatchInterpolate(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                      const ScalpMesh* scalp, const LookNode& node,
                                      const LookNodeInputs& inputs, InterpolateUploads& uploads,
                                      bool influence) {
    return dispatchNode(engine, std::move(strands), scalp, node, inputs, uploads, influence,
                        nullptr);
}

// Asks for no influence, so that vector stays empty in the result.
InterpolateResult dispatchClearance(LookEngine& engine, std::shared_ptr<const StrandSet> strands,
                                    const ScalpMesh* scalp, const LookNode& node,
                                    const LookNodeInputs& inputs, InterpolateUploads& uploads,
                                    const std::vector<Vec3f>& interpolated) {
    return dispatchNode(engine, std::move(strands), scalp, node, inputs, uploads, false,
                        &interpolated);
}

} // namespace velloran::gpu::test
