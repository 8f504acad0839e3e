#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
}

namespace velloran::gpu {

// How Flow and Tie measure the scalp they walk over, from its points' bounding box.
struct ScalpFieldBox {
    Vec3f center{};
    float extent = 0.0f; // the largest side E
    float cell = 0.0f;   // 0.0025 E
    float band = 0.0f;   // 0.125 E
    float reach = 0.0f;  // max(band, cell) * 1.001 + 1e-6
};

ScalpFieldBox scalpFieldBox(const ScalpMesh& scalp);

// Keeps in `keptScalp` and `keptTable` the scalp's distance-field band table with welded rings,
// made again only when the scalp is another object or no table was made for it. False with
// name + the reason when the box's cell is 0 or the table cannot be made; a table made stays
// kept either way.
bool keepScalpField(const std::shared_ptr<const ScalpMesh>& scalp, const ScalpFieldBox& box,
                    std::shared_ptr<const ScalpMesh>& keptScalp,
                    std::shared_ptr<const std::vector<uint32_t>>& keptTable,
                    const std::string& name, std::string& reason);

} // namespace velloran::gpu
