#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {
class ScalpMesh;
}

namespace velloran::gpu {

// The scalp field table with every vertex's triangle ring the union of the rings of all
// vertices at its position, so that walks over the scalp cross texture seams. Returns the same
// table object when no two vertices weld.
std::shared_ptr<const std::vector<uint32_t>>
weldedRings(const std::shared_ptr<const std::vector<uint32_t>>& table, const ScalpMesh& scalp);

} // namespace velloran::gpu
