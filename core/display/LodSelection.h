#pragma once

#include "display/LodView.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// Level lists of a selection: a strand of level L stands for about 2^(L/4) of its clump.
inline constexpr int32_t lodLevelCount = 32;

// The line ranges of a selection: one per level, then level 0's thin segments (the viewport's
// translucent pass), then again those of them that may keep a fragment opaque (its opaque pass),
// each in strand order.
inline constexpr int32_t lodThinRange = lodLevelCount;
inline constexpr int32_t lodOpaqueThinRange = lodLevelCount + 1;
inline constexpr int32_t lodRangeCount = lodLevelCount + 2;
// Where each range starts in the line indices, and their end.
using LodRangeOffsets = std::array<uint64_t, lodRangeCount + 1>;

// What StrandLod::update chose. A new selection is not valid, with both keys 0, a view without
// levels, empty lists and zero counts.
struct LodSelection {
    // false: every strand is drawn as usual.
    bool valid = false;
    // Of the level lists and the line indices: odd when valid, else 0.
    uint64_t key = 0;
    // Of the clump lines' geometry: odd when some clump is replaced, else 0.
    uint64_t clumpLineKey = 0;
    // The view of the last update, also when not valid.
    LodView view;
    // List L: the drawn strands whose clump chose level L, in increasing strand index.
    std::array<std::vector<uint32_t>, lodLevelCount> levels;
    // The replaced clumps, increasing; clump line i belongs to clump clumpLines[i].
    std::vector<uint32_t> clumpLines;
    // The total size of the level lists (the strand count when not valid).
    uint64_t drawnStrands = 0;
    uint64_t sourceStrands = 0;
    uint64_t thinSegments = 0;
    // The segments of each range: of each level those that are not thin, the thin ones, and the
    // thin ones that may keep a fragment opaque.
    std::array<uint64_t, lodRangeCount> segmentCounts{};
};

} // namespace velloran
