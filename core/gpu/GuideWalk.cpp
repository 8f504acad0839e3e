/*
 * Decides whether the next clearance walk of an Interpolate node may be limited to the strands of
 * changed guides. One hash covers everything else the walk reads. When it, the point count and the
 * guides' shape match those of the last completed walk, the guide records are written again with
 * changed flags; otherwise every strand is walked. The GuideWalk carries this memory from run to
 * run, and `done` must be set again after a completed run before the next one can be partial.
 */
#include "gpu/GuideWalk.h"

#include "gpu/GuidesTable.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookEngine.h"
#include "gpu/LookNode.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/hash.h"

#include <bit>
#include <cstdlib>

namespace velloran::gpu {

namespace {

uint64_t identity(const void* p) { return reinterpret_cast<uintptr_t>(p); }

uint64_t bits(float v) { return std::bit_cast<uint32_t>(v); }

} // namespace

bool walkAllFromEnvironment() {
    static const bool walkAll = [] {
        const char* value = std::getenv("VELLORAN_GPU_WALK_ALL");
        return value != nullptr && value[0] == '1';
    }();
    return walkAll;
}

uint64_t guideWalkKey(const LookEngine& engine, const LookNode& node,
                      const InterpolateInputs& inputs) {
    // The clearance must not be null. Tables enter the key by address and floats by bit pattern,
    // so a table made again with equal contents, or 0.0 turned into -0.0, leads to a full walk.
    const InterpolateClearance& clearance = *inputs.clearance;
    // The 0 stands for the deformed-scalp table: the planner keeps those walks on the CPU.
    uint64_t key = 0xe2288660c29b57beull;
    for (const uint64_t word :
         {engine.uploadCount, engine.strandCount, engine.pointCount, identity(inputs.binding.get()),
          identity(inputs.rootNormals.get()), identity(clearance.bandCells.get()), uint64_t{0},
          identity(inputs.cursors.get()), bits(clearance.clearanceMargin),
          bits(clearance.clearanceEase), bits(clearance.clearanceMaxStep),
          bits(clearance.clearanceReach), bits(clearance.clearanceBand), bits(clearance.sideLimit),
          uint64_t{inputs.guides->rowLength}})
        key = hashCombine(key, word);
    for (std::size_t k = 0; k < 4; ++k) {
        key = hashCombine(key, bits(node.values[k]));
        key = hashCombine(key, uint64_t{node.flags[k]});
    }
    key = hashCombine(key, uint64_t{node.ramp.linear ? 1u : 0u});
    for (const RampKey& rampKey : node.ramp.keys) {
        key = hashCombine(key, bits(rampKey.position));
        key = hashCombine(key, bits(rampKey.value));
    }
    return key;
}

WalkReport prepareWalk(LookEngine& engine, int guidesSlot, const LookNode& node,
                       const InterpolateInputs& inputs, GuideWalk& walk, uint64_t& bytes) {
    const uint64_t key = guideWalkKey(engine, node, inputs);
    const bool reuse = !walkAllFromEnvironment() && walk.done && walk.guides && key == walk.key &&
                       engine.pointCount == walk.points;
    const uint64_t guideCount = inputs.guides->roots.size();
    WalkReport report{0, guideCount, guideCount};
    // `reuse` has already taken the old value; a run that stops before its walk completes thus
    // leaves nothing to reuse.
    walk.done = false;
    walk.partial = false;
    if (reuse && sameGuideShape(*inputs.guides, *walk.guides)) {
        std::vector<uint32_t> records;
        report.guidesToWalk = guideRecords(*inputs.guides, *walk.guides, records);
        // The records open the table, so a write at offset 0 leaves the points behind them as
        // uploaded: 3 guides give 24 words, 96 bytes.
        engine.updateBuffer(guidesSlot, 0, records.data(), 4 * records.size());
        bytes += 4 * records.size();
        walk.partial = true;
        report.partial = 1;
    }
    walk.guides = inputs.guides;
    walk.key = key;
    walk.points = engine.pointCount;
    return report;
}

} // namespace velloran::gpu
