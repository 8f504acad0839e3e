#pragma once

#include "operators/interpolate/Binding.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class SurfaceFronts;

// What a partial rebind takes over from the previous binding: whole chunks, and roots of the
// other chunks, that no changed guide can reach.
struct BindingReuse {
    const Binding* previous = nullptr;
    std::vector<uint8_t> chunkValid;
    std::vector<uint8_t> rootValid;

    bool rootKept(std::size_t r) const {
        return previous != nullptr && (chunkValid[r / bindingChunkSize] != 0 || rootValid[r] != 0);
    }
};

// The guides as the new binding sees them, to compare with the previous binding's.
struct BindingGuides {
    const std::vector<Vec3f>& roots;
    const std::vector<float>& reach;
    const std::vector<float>& regionReach;
    const SurfaceFronts* fronts;
};

// Marks what the previous binding may hand over: nothing unless it is one of as many roots and
// guides, made with the same key, surface data and regions, and at most half of the guides
// moved or changed reach or front. `sameRegions` says whether both bindings' regions match.
BindingReuse findReuse(const Binding* previous, uint64_t key,
                       const std::vector<Vec3f>& rootPositions,
                       const std::vector<uint8_t>& rootStates, const BindingGuides& guides,
                       bool sameRegions);

} // namespace velloran
