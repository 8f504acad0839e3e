#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;
struct PlumeFeather;

// A solved feather seen from above in its own turned plane: per cell the highest and lowest
// point along the grid's up direction, so higher feathers can be lifted over it.
struct FeatherHeightGrid {
    Vec3f origin;
    Vec3f axisU;
    Vec3f axisV;
    // The grid's up direction.
    Vec3f axisN;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float cellU = 1.0f;
    float cellV = 1.0f;
    // How far under the bottom a point still counts as inside.
    float depth = 0.0f;
    // 0 for an empty grid, which every reader ignores.
    int32_t columns = 0;
    int32_t rows = 0;
    // Row-major; a cell is empty while its top is below its bottom.
    std::vector<float> top;
    std::vector<float> bottom;
    // World box of the feather grown by depth + offset.
    Vec3f boxMin;
    Vec3f boxMax;

    struct Hit {
        bool hit = false;
        float n = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    bool empty() const { return columns <= 0 || rows <= 0; }
    // The cell under q, when q lies in the box and over a filled cell.
    Hit lookup(const Vec3f& q) const;
};

// The grid of feather f as its points lie in `strands`.
FeatherHeightGrid buildHeightGrid(const PlumeFeather& f, const StrandSet& strands, float depth,
                                  float offset);

// Whether q lies in [boxMin, boxMax], bounds included.
bool insideBox(const Vec3f& q, const Vec3f& boxMin, const Vec3f& boxMax);

} // namespace velloran
