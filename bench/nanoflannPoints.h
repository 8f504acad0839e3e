#pragma once

// A list of points as nanoflann's dataset, for the benchmarks that time our point searches
// beside its k-d tree over the very same points.

#include "strands/Vec3f.h"

#include <nanoflann.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran::bench {

struct NanoflannPoints {
    const std::vector<Vec3f>& points;
    std::size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const {
        return d == 0 ? points[i].x : d == 1 ? points[i].y : points[i].z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const {
        return false;
    }
};

using NanoflannPointTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, NanoflannPoints>,
                                        NanoflannPoints, 3, uint32_t>;

} // namespace velloran::bench
