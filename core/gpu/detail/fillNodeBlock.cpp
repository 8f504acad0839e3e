/*
 * Packs what the engine and the plan know about one node into the constant block its kernels read.
 * The node's general words are copied first, then its seeds, and last the words of kinds that need
 * more. That order matters, because the later steps overwrite general words that the kind uses
 * differently. Floats that land in unsigned words are stored as their bit patterns, not converted.
 */
#include "gpu/detail/fillNodeBlock.h"

#include "gpu/ClumpInputs.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/TieInputs.h"
#include "gpu/detail/RunRecording.h"
#include "gpu/detail/nodeCounts.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/hash.h"

#include <bit>

namespace velloran::gpu::detail {

namespace {

// A 64-bit seed takes two neighbouring words, low half first, so seed k sits in words 2k and 2k +
// 1 and eight seeds fill all sixteen.
void setSeed(LookBlock& block, std::size_t k, uint64_t seed) {
    block.octaveSeeds[2 * k] = static_cast<uint32_t>(seed);
    block.octaveSeeds[2 * k + 1] = static_cast<uint32_t>(seed >> 32);
}

// derive(x, v) of the CPU nodes' seed streams is hashCombine.
void setSeeds(LookBlock& block, const LookNode& node) {
    switch (static_cast<LookKind>(node.kind)) {
    case LookKind::Noise:
    case LookKind::Flyaway:
        for (std::size_t k = 0; k < 8; ++k)
            setSeed(block, k, hashCombine(node.seed, uint64_t{k}));
        break;
    case LookKind::Wind: {
        // Seeds 0 and 1 share one derived stream and differ in the last hash step, while seeds 2
        // and 3 each come from a stream of their own. The constants and the order of hashing must
        // match the CPU node, or the two results drift apart.
        const uint64_t a = hashCombine(node.seed, uint64_t{24663});
        setSeed(block, 0, hashCombine(a, uint64_t{0}));
        setSeed(block, 1, hashCombine(a, uint64_t{1}));
        setSeed(block, 2, hashCombine(hashCombine(node.seed, uint64_t{1447}), uint64_t{0}));
        setSeed(block, 3, hashCombine(hashCombine(node.seed, uint64_t{61927}), uint64_t{0}));
        break;
    }
    case LookKind::Transform:
        // Transform draws no seeds here; the node's extra words travel in the seed words
        // unchanged.
        block.octaveSeeds = node.extra;
        break;
    default:
        break;
    }
}

void setInterpolateWords(LookBlock& block, const InterpolateInputs* inputs,
                         const NodeUploads& uploads, bool influenceReserved) {
    // Without clearance inputs flag[3] is 0 and the value words keep the node's own parameters, so
    // a kernel has to test the flag before reading them as clearance.
    const InterpolateClearance* clearance = inputs ? inputs->clearance.get() : nullptr;
    block.flag[3] = clearance ? 1u : 0u;
    if (clearance) {
        block.value[1] = clearance->clearanceMargin;
        block.value2[0] = clearance->clearanceEase;
        block.value2[1] = clearance->clearanceMaxStep;
        block.value[2] = clearance->clearanceReach;
        block.flag[2] = std::bit_cast<uint32_t>(clearance->clearanceBand);
        block.value[3] = clearance->sideLimit;
    }
    block.flag2[0] = influenceReserved ? 1u : 0u;
    // Replaces the node's own flag2[2], which the general copy has already put there.
    block.flag2[2] = uploads.auxWord1;
}

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }

// Without inputs every term they give is 0 and every condition they decide false.
void setTieWords(LookBlock& block, const LookNode& node, const TieInputs* tie) {
    // A default TieInputs stands in for a missing one, so the lines below can read fields without
    // null tests.
    const TieInputs none;
    const TieInputs& t = tie ? *tie : none;
    const bool field = t.scalpField != nullptr;
    block.value = {node.values[0], node.values[1], node.values[2], field ? 4.0f * t.cell : 0.0f};
    block.value2 = {node.values2[0], node.values[3], t.cell, t.band};
    const bool tail = tie && (t.tailSource != -1 || t.tailValues);
    // Five yes-or-no conditions are packed into one word. A node with a tail and a scalp but none
    // of the others gives 1 + 8 = 9.
    block.flag = {(tail ? 1u : 0u) | (node.flags[0] != 0 ? 2u : 0u) |
                      (node.flags[2] != 0 ? 4u : 0u) | (t.hasScalp ? 8u : 0u) | (field ? 16u : 0u),
                  node.flags[1], bitsOf(t.reach), 0u};
    block.flag2 = {node.flags2[0], node.flags2[1], node.flags2[2], bitsOf(t.extent)};
    // Clears all sixteen words first, so those after the centre's three coordinates are zero.
    block.octaveSeeds = {};
    block.octaveSeeds[0] = bitsOf(node.values2[1]);
    block.octaveSeeds[1] = bitsOf(node.values2[2]);
    block.octaveSeeds[2] = bitsOf(node.values2[3]);
    block.octaveSeeds[3] = bitsOf(t.center.x);
    block.octaveSeeds[4] = bitsOf(t.center.y);
    block.octaveSeeds[5] = bitsOf(t.center.z);
}

} // namespace

LookBlock fillNodeBlock(const LookEngine& engine, const LookPlan& plan, std::size_t i,
                        const RunRecording& run) {
    const LookNode& node = plan.nodes[i];
    const LookNodeInputs* inputs = i < plan.inputs.size() ? &plan.inputs[i] : nullptr;
    const NodeUploads& uploads = engine.nodeUploads[i];
    const NodeCounts counts = nodeCounts(engine, node);
    LookBlock block;
    block.strandCount = static_cast<uint32_t>(counts.strands);
    block.uniformCount = static_cast<uint32_t>(engine.uniformCount);
    block.pointCount = static_cast<uint32_t>(counts.points);
    // Blocks are laid out by the full uploaded strand count, not by the node's limited one. With
    // 1000 strands, first block 3 starts at 3000 even for a node limited to 200.
    block.dataBlock = static_cast<uint32_t>(engine.firstBlocks[i] * engine.strandCount);
    block.value = node.values;
    block.flag = node.flags;
    block.value2 = node.values2;
    block.flag2 = node.flags2;
    // Each ramp descriptor has five words: four go to the ramp vector and the fifth to the first
    // word of the matching table.
    const std::array<RampDescriptor, 2>& ramps = run.ramps.nodes[i];
    block.ramp = {ramps[0][0], ramps[0][1], ramps[0][2], ramps[0][3]};
    block.table[0] = ramps[0][4];
    block.ramp2 = {ramps[1][0], ramps[1][1], ramps[1][2], ramps[1][3]};
    block.table2[0] = ramps[1][4];
    // The field table holds six words per node, of which the first four are copied here. Node 2
    // reads words 12 to 15.
    for (std::size_t k = 0; k < 4; ++k)
        block.field[k] = engine.fieldTable[6 * i + k];
    block.aux = {uploads.auxWord0, uploads.auxWord1, uploads.auxWord2, uploads.auxWord3};
    setSeeds(block, node);
    switch (static_cast<LookKind>(node.kind)) {
    case LookKind::Interpolate:
        setInterpolateWords(block, inputs ? inputs->interpolate.get() : nullptr, uploads,
                            run.influenceReserved);
        break;
    case LookKind::Clump:
        // Overwrites the node's flag with the centre count, which is 0 when the clump inputs are
        // missing.
        block.flag[3] =
            inputs && inputs->clump ? static_cast<uint32_t>(inputs->clump->centerCount) : 0u;
        break;
    case LookKind::Tie:
        setTieWords(block, node, inputs ? inputs->tie.get() : nullptr);
        break;
    default:
        break;
    }
    return block;
}

} // namespace velloran::gpu::detail
