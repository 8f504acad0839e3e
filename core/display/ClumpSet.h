#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

// The strands of a source grouped into C clumps, with each clump's samples along its strands
// (S in all) and the choices of the last update.
struct ClumpSet {
    // Of the grouping's inputs: ids, offsets, and clump values or roots; 0 for none.
    uint64_t key = 0;
    // C + 1 entries from 0: each clump's run in order.
    std::vector<uint32_t> clumpOffsets;
    // The strand indices clump by clump; within a clump by hashMix(id), ties by index, so the
    // drawn subset of any level is a prefix and a coarser level's lies inside a finer one's.
    std::vector<uint32_t> order;
    // Per clump: the id of its clump line.
    std::vector<uint64_t> clumpIds;
    // C + 1 entries from 0: each clump's samples.
    std::vector<uint32_t> sampleOffsets;
    // Per sample: the mean position of the clump's strands there, their spread around it,
    // their mean width, and the mean's distance from the bounds centre plus twice the spread.
    std::vector<Vec3f> sampleCenters;
    std::vector<float> sampleSpread;
    std::vector<float> sampleWidth;
    std::vector<float> sampleReach;
    // Per clump, from the last update: its level (255 after a rebuild), whether it was
    // replaced by its clump line, its level when drawn (255 when replaced) and how many of its
    // strands are drawn.
    std::vector<uint8_t> level;
    std::vector<uint8_t> culled;
    std::vector<uint8_t> drawLevel;
    std::vector<uint32_t> keptCount;

    uint64_t clumpCount() const { return clumpIds.size(); }
    uint32_t clumpSize(uint64_t c) const { return clumpOffsets[c + 1] - clumpOffsets[c]; }
};

} // namespace velloran
