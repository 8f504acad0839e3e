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
    explicit PointIndex(std::vector<Vec3f> points);

    // Up to k points nearest to the query: their input indices and squared distances, in
    // ascending order of distance (equal distances in the order the walk met them). Returns
    // min(k, size()); writes nothing for k = 0 or an empty index.
    std::size_t nearest(const Vec3f& query, std::size_t k, std::size_t* indices,
                        float* distancesSquared) const;
    // The input index of the nearest point, or std::size_t(-1) for an empty index. Writes the
    // squared distance when a point is found and the pointer is not null.
    std::size_t nearest(const Vec3f& query, float* distanceSquared = nullptr) const;

    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    // The points in tree order, their input indices and their nodes' split axes (0 x, 1 y, 2 z).
    const std::vector<Vec3f>& points() const { return points_; }
    const std::vector<uint32_t>& order() const { return order_; }
    const std::vector<uint8_t>& axes() const { return axes_; }

private:
    std::vector<Vec3f> points_;
    std::vector<uint32_t> order_;
    std::vector<uint8_t> axes_;
    // x, y and z of the points in tree order, one padded column each, for the leaf scans.
    std::vector<float> columns_;
};

} // namespace velloran
