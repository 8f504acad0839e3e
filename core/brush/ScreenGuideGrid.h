#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class ViewProjection;

// A bucket grid over the projected points of several point lists: per square cell of pixels,
// the ascending indices of the lists with a point there, each once. At most 513 cells along an
// axis.
struct ScreenGuideGrid {
    // Points that do not project or land on a non-finite pixel are left out; null and empty
    // lists hold nothing. A cell is at least `cellSize` (and 1) pixels wide.
    ScreenGuideGrid(const ViewProjection& view, const std::vector<const std::vector<Vec3f>*>& lists,
                    float cellSize);

    // Sorted, distinct indices of the lists with a point in the cells overlapping the square of
    // half-size radius + 1 around the pixel.
    std::vector<uint32_t> guidesNear(float x, float y, float radius) const;
    // The cell of a pixel, clamped into the grid.
    int64_t cellIndex(float x, float y) const;

    float cellSize = 1.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int32_t columns = 0; // 0: empty
    int32_t rows = 0;
    uint64_t guideCount = 0;
    std::vector<uint32_t> cellStart; // columns x rows + 1 offsets into cellGuides
    std::vector<uint32_t> cellGuides;
};

} // namespace velloran
