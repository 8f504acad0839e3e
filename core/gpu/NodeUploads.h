#pragma once

#include "gpu/InterpolateUploads.h"

#include <cstdint>
#include <memory>

namespace velloran::gpu {

// What the engine last uploaded for one planned node index, so that a run skips every array
// that is still the same object. The kept references hold those arrays alive, so their
// addresses stay valid identities.
struct NodeUploads {
    int32_t kind = -1; // the kind the record was made for; -1 fresh
    std::shared_ptr<const void> keep;
    // Arrays last uploaded into node buffers 0, 1, 2 and 4 (Tie: 5); only compared.
    const void* source0 = nullptr;
    const void* source1 = nullptr;
    const void* source2 = nullptr;
    const void* source4 = nullptr;
    // Copied into gAux of the node's constant block.
    uint32_t auxWord0 = 0;
    uint32_t auxWord1 = 0;
    uint32_t auxWord2 = 0;
    uint32_t auxWord3 = 0;
    bool centresReady = false;      // the centre kernel ran on the uploaded centre curves
    InterpolateUploads interpolate; // Interpolate: binding groups, guides, field and walk
    std::shared_ptr<const void> keepA;
    std::shared_ptr<const void> keepB;
    // The hair grid's reserved block lattice and active-block capacity.
    uint32_t gridX = 0;
    uint32_t gridY = 0;
    uint32_t gridZ = 0;
    uint32_t gridActive = 0;
    int32_t gridSplit = -1; // word of the wall table in node buffer 4; -1 without
};

} // namespace velloran::gpu
