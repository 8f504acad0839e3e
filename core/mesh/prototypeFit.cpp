#include "mesh/prototypeFit.h"

#include "strands/InstanceSet.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

PrototypeFit prototypeFit(const InstancePrototype* prototype) {
    if (prototype == nullptr || prototype->positions.empty() || prototype->indices.empty())
        return {};
    // A host's mesh whose triangles name missing vertices would hand them on into the baked
    // mesh: it is drawn as a quad instead.
    const std::size_t vertices = prototype->positions.size();
    if (prototype->indices.size() % 3 != 0 ||
        std::any_of(prototype->indices.begin(), prototype->indices.end(),
                    [vertices](uint32_t index) { return index >= vertices; }))
        return {};
    float minY = prototype->positions[0].y;
    float maxY = minY;
    float maxZ = 0.0f;
    for (const Vec3f& p : prototype->positions) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        maxZ = std::max(maxZ, p.z);
    }
    PrototypeFit fit;
    fit.prototype = prototype;
    fit.minY = minY;
    fit.length = maxY - minY > 0.0f ? maxY - minY : 1.0f;
    fit.thickness = maxZ > 0.0f ? maxZ : 0.1f * fit.length;
    uint64_t h = hashMix(prototype->hash);
    for (const Vec3f& n : prototype->normals)
        h = hashCombine(hashCombine(hashCombine(h, n.x), n.y), n.z);
    fit.hash = h;
    return fit;
}

} // namespace velloran
