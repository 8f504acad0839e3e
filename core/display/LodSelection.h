#pragma once

#include "display/LodView.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

// Level lists of a selection: a strand of level L stands for about 2^(L/4) of its clump.
inline constexpr int32_t lodLevelCount = 32;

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
    // Entries 0 to 31: the segments of each level that are not thin; entry 32: the thin ones.
    std::array<uint64_t, lodLevelCount + 1> segmentCounts{};
};

} // namespace velloran
