#pragma once

#include <cstdint>
#include <memory>

namespace velloran {
struct InterpolateGuideRows;
}

namespace velloran::gpu {

class LookEngine;
struct InterpolateInputs;
struct LookNode;

// What the Clearance kernel of an Interpolate node walked last, kept between runs: the guides
// it walked, the key of everything else the walk read and the uploaded point count then;
// `done` once a run dispatched the walk and completed, `partial` when the next walk may keep
// the strands of unchanged guides (the Clearance block's gFlag2.y).
struct GuideWalk {
    std::shared_ptr<const InterpolateGuideRows> guides;
    uint64_t key = 0;
    uint64_t points = 0;
    bool done = false;
    bool partial = false;
};

// The engine's report of a pass: whether only changed guides' strands are walked again, how
// many guides are walked again (the guide count when all are), and the guide count.
struct WalkReport {
    uint64_t partial = 0;
    uint64_t guidesToWalk = 0;
    uint64_t guideCount = 0;
};

// Whether VELLORAN_GPU_WALK_ALL starts with "1": every run walks every strand. Read once per
// process.
bool walkAllFromEnvironment();

// The key of everything a walk reads besides the guides: the engine's strand upload, the
// node's binding, root normals, clearance field, deformed table and cursors, the clearance
// settings, the guides' points per guide, the node's values, flags and falloff ramp.
uint64_t guideWalkKey(const LookEngine& engine, const LookNode& node,
                      const InterpolateInputs& inputs);

// The walk bookkeeping of a node with a clearance record, after its guides table was uploaded
// to `guidesSlot`: when the last walk completed with the same key and point count and guides of
// the same shape, the table's guide records are written again with the changed flags and the
// walk becomes partial. Clears `done`; keeps the guides, key and point count; adds the bytes
// it writes to `bytes`. Returns the report: (0, G, G) for a full walk, (1, changed guides, G)
// for a partial one.
WalkReport prepareWalk(LookEngine& engine, int guidesSlot, const LookNode& node,
                       const InterpolateInputs& inputs, GuideWalk& walk, uint64_t& bytes);

} // namespace velloran::gpu
