#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velloran {

class PointIndex;

// A uniform grid over the roots to be bound whose occupied cells list the guides that can be
// among the k nearest guides of any point in the cell, their coordinates packed four at a time.
// Purely an acceleration: a lookup that succeeds returns the k nearest sources, as
// PointIndex::nearest would; a refusal sends the caller to the point index. Immutable once built.
class CandidateGrid {
public:
    CandidateGrid() = default;
    // Builds over the sources (the points `sourceIndex` was built from) for the included
    // queries. Never fails: it stays unbuilt when a grid would not pay off (fewer than 4096
    // included queries or 32 per source) or a source is not finite.
    CandidateGrid(std::span<const Vec3f> sources, const PointIndex& sourceIndex,
                  std::span<const Vec3f> queries,
                  const std::function<bool(std::size_t query)>& include, std::size_t k);

    // Up to k nearest sources of the point, in increasing squared distance (equal distances in
    // list order); false when the grid is unbuilt, the point not finite, its cell unoccupied or
    // its list unbounded.
    bool lookup(const Vec3f& point, uint64_t* indices, float* distances2, std::size_t& count) const;
    // The point's linear cell index, clamped into the grid.
    std::size_t cellOf(const Vec3f& point) const;

    bool built() const { return built_; }
    std::size_t neighbourCount() const { return neighbourCount_; }
    std::size_t cellCount() const { return cellSlot_.size(); }
    // Candidates of a slot, or -1 when the slot's list is unbounded.
    const std::vector<int32_t>& slotCounts() const { return slotCount_; }

private:
    uint64_t neighbourCount_ = 0;
    bool built_ = false;
    Vec3f origin_;
    double inverseCellSize_ = 0.0;
    uint64_t cellsX_ = 1;
    uint64_t cellsY_ = 1;
    uint64_t cellsZ_ = 1;
    std::vector<int32_t> cellSlot_;
    std::vector<int32_t> slotCount_;
    std::vector<uint32_t> slotStart_;
    std::vector<uint32_t> candidates_;
    std::vector<uint64_t> slotPacketStart_;
    std::vector<float> packets_;
};

} // namespace velloran
