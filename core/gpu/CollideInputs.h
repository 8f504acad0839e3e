#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
struct GraphDocument;
}

namespace velloran::gpu {

class LookInputs;
struct LookNode;
struct LookNodeInputs;

// The collider meshes' distance-field band tables a Collide pushes strands out of.
struct CollideInputs {
    std::vector<std::shared_ptr<const std::vector<uint32_t>>> fields; // at most two
    std::vector<Vec3f> bounds; // per mesh its smallest and largest point coordinates
    uint32_t fromInput2 = 0;   // bit k: mesh k came from input 2
};

// Lowers a Collide step, reusing the band tables while the meshes, fields and softness hold and
// the kept radius still covers offset + softness.
bool lowerCollide(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                  LookNodeInputs& out, std::string& reason);

} // namespace velloran::gpu
