/*
 * Sizes a distance-field grid from the scalp's bounding box and keeps the band table built with
 * it, so repeated plans over one scalp do not build it again.
 */
#include "gpu/FlowTieScalpField.h"

#include "gpu/weldedRings.h"
#include "mesh/BoundsFit.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"

#include <algorithm>

namespace velloran::gpu {

ScalpFieldBox scalpFieldBox(const ScalpMesh& scalp) {
    ScalpFieldBox box;
    // The box stays all zero, and its cell of 0 makes keepScalpField refuse.
    if (scalp.points().empty())
        return box;
    const Box3f bounds = pointBounds(scalp);
    const Vec3f side = bounds.max - bounds.min;
    box.center = (bounds.min + bounds.max) * 0.5f;
    box.extent = std::max({side.x, side.y, side.z});
    box.cell = 0.0025f * box.extent;
    box.band = 0.125f * box.extent;
    // For an extent of 2 the cell is 0.005, the band 0.25 and the reach 0.250251, just past the
    // band.
    box.reach = std::max(box.band, box.cell) * 1.001f + 0.000001f;
    return box;
}

bool keepScalpField(const std::shared_ptr<const ScalpMesh>& scalp, const ScalpFieldBox& box,
                    std::shared_ptr<const ScalpMesh>& keptScalp,
                    std::shared_ptr<const std::vector<uint32_t>>& keptTable,
                    const std::string& name, std::string& reason) {
    // A failed build still records the scalp but leaves the table null, so the next call tries
    // again.
    if (box.cell > 0.0f && (keptScalp != scalp || !keptTable)) {
        std::shared_ptr<const std::vector<uint32_t>> table;
        const auto field =
            meshDistanceField(scalp, box.cell, box.reach, DistanceFieldOptions{0.0f, 4});
        if (field)
            table = field->bandCells(box.cell, box.reach);
        if (table)
            table = weldedRings(table, *scalp);
        keptScalp = scalp;
        keptTable = std::move(table);
    }
    if (box.cell > 0.0f && keptTable)
        return true;
    reason = name + ": its scalp has no field the GPU can read (too big for its grid: the CPU's)";
    return false;
}

} // namespace velloran::gpu
