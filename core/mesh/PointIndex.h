#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// A balanced k-d tree over a fixed point set, stored implicitly: the node [lo, hi) keeps its point
// at lo + (hi - lo) / 2 and its children are the two ranges beside it. The arrays depend only on
// the input list, never on the thread count. Immutable after construction; any number of threads
// may query one index at once.
class PointIndex {
public:
    PointIndex() = default;
    // Builds the index over the points (fewer than 2^32); an empty list gives an empty index.
    explicit PointIndex(const std::vector<Vec3f>& points);

    // Up to k points nearest to the query: their input indices and squared distances, in
    // ascending order of distance (equal distances in the order the walk met them). Returns
    // min(k, size()); writes nothing for k = 0 or an empty index.
    std::size_t nearest(const Vec3f& query, std::size_t k, std::size_t* indices,
                        float* distancesSquared) const;
    // The input index of the nearest point, or std::size_t(-1) for an empty index. Writes the
    // squared distance when a point is found and the pointer is not null.
    std::size_t nearest(const Vec3f& query, float* distanceSquared = nullptr) const;

    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    // The point at a tree position (below size()); the input indices of the points in tree order
    // and their nodes' split axes (0 x, 1 y, 2 z).
    Vec3f point(std::size_t position) const {
        const std::size_t stride = columnStride();
        return {columns_[position], columns_[stride + position], columns_[2 * stride + position]};
    }
    const std::vector<uint32_t>& order() const { return order_; }
    const std::vector<uint8_t>& axes() const { return axes_; }

private:
    // Floats after each column, so that a four-lane load at its last point stays inside.
    static constexpr std::size_t columnPadding = 3;
    std::size_t columnStride() const { return order_.size() + columnPadding; }

    std::vector<uint32_t> order_;
    std::vector<uint8_t> axes_;
    // Per tree position, one padded column each: x, y and z, which the leaf scans read four
    // lanes at a time, and the coordinate on the node's own axis, which the descent reads alone.
    std::vector<float> columns_;
};

} // namespace velloran
