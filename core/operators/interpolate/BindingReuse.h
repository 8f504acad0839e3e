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

namespace detail {

// The changed points that a root in the finite box [low, high] may find within a squared
// distance of at most `radius2`: all but those without NaN whose squared distance from the box
// is above it, which is a lower bound, bit for bit, of their squared distance from any point of
// the box.
struct NearChanges {
    std::vector<Vec3f> points;
    bool othersLeftOut = false;
};
NearChanges changesNear(const std::vector<Vec3f>& changed, const Vec3f& low, const Vec3f& high,
                        float radius2);

// Whether the changed points' nearest squared distance from p, as PointIndex::nearest gives it,
// is above r2: p inside the box of `near`, r2 at most its radius2.
bool beyondChanges(const NearChanges& near, const Vec3f& p, float r2);

} // namespace detail

// Marks what the previous binding may hand over: nothing unless it is one of as many roots and
// guides, made with the same key, surface data and regions, and at most half of the guides
// moved or changed reach or front. `sameRegions` says whether both bindings' regions match.
BindingReuse findReuse(const Binding* previous, uint64_t key,
                       const std::vector<Vec3f>& rootPositions,
                       const std::vector<uint8_t>& rootStates, const BindingGuides& guides,
                       bool sameRegions);

} // namespace velloran
