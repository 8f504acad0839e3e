/*
 * Supplies the distance-field tables through which the GPU reads up to two collider meshes, and
 * keeps them per node between calls. lowerCollide asks for each mesh's field on every call,
 * compares meshes, fields, mask and radii with the kept entry, and makes new tables only on a
 * mismatch. The entry is replaced after all its tables exist, so a refused surface leaves the
 * former one in place.
 */
#include "gpu/CollideInputs.h"

#include "gpu/LookInputs.h"
#include "gpu/LookNode.h"
#include "gpu/LookNodeInputs.h"
#include "gpu/plannerQueries.h"
#include "graph/GraphDocument.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velloran::gpu {

struct CollideCacheEntry {
    std::array<std::shared_ptr<const ScalpMesh>, 2> meshes;
    std::array<std::shared_ptr<const MeshDistanceField>, 2> fields;
    // The distance each table covers; a later offset + softness up to this value can use the table
    // as it is.
    std::array<float, 2> radii{};
    float softness = 0.0f; // the softness the radii were made for
    std::shared_ptr<const CollideInputs> inputs;
};

namespace {

constexpr std::size_t maxColliders = 2;
constexpr float cellDiagonal = 1.4143f;

// Appends exactly two points even for a mesh without points, which gets two zeros, so mesh k's
// bounds stay at 2k and 2k + 1.
void pointBounds(const ScalpMesh& mesh, std::vector<Vec3f>& bounds) {
    const std::vector<Vec3f>& points = mesh.points();
    Vec3f low = points.empty() ? Vec3f{0.0f, 0.0f, 0.0f} : points[0];
    Vec3f high = low;
    for (const Vec3f& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    bounds.push_back(low);
    bounds.push_back(high);
}

} // namespace

bool lowerCollide(LookInputs& cache, const GraphDocument& doc, const LookNode& node,
                  LookNodeInputs& out, std::string& reason) {
    const std::string name = doc.nodeName(node.node);
    const float offset = node.values[0];
    const float reach = node.values[2];
    const float softness = node.values2[0];
    uint32_t mask = 0;
    std::vector<std::shared_ptr<const ScalpMesh>> meshes = colliderMeshes(doc, node.node, &mask);
    if (meshes.size() > maxColliders)
        meshes.resize(maxColliders);
    // Keeps bits 0 and 1 (4 - 1 = 3), matching the meshes left after the cut above.
    mask &= (1u << maxColliders) - 1u;
    std::array<std::shared_ptr<const MeshDistanceField>, 2> fields;
    const DistanceFieldOptions options{0.0f, 4};
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        fields[k] = meshDistanceField(meshes[k], offset, reach, options);
        if (!fields[k]) {
            reason = name + ": a surface has no field the GPU can read (deformed: the CPU's)";
            return false;
        }
    }
    auto& slot = cache.collideCache[node.node];
    // A smaller offset or softness still fits the wider table kept; the mask says which meshes
    // came from the collider input, which the same meshes can change.
    bool reuse = slot && slot->inputs && slot->inputs->fromInput2 == mask;
    // Runs over both places, not just the meshes present, so a collider that was removed compares
    // null with the kept mesh and forces new tables.
    for (std::size_t k = 0; reuse && k < maxColliders; ++k) {
        const auto mesh = k < meshes.size() ? meshes[k] : nullptr;
        reuse = slot->meshes[k] == mesh && slot->fields[k] == fields[k] &&
                (!fields[k] || offset + softness <= slot->radii[k]);
    }
    if (!reuse) {
        auto entry = std::make_shared<CollideCacheEntry>();
        auto inputs = std::make_shared<CollideInputs>();
        for (std::size_t k = 0; k < meshes.size(); ++k) {
            const MeshDistanceField& field = *fields[k];
            float r = field.band;
            if (distanceFieldCellSize(*meshes[k], std::numeric_limits<float>::infinity()) >
                field.cellSize)
                r = std::min(r, cellDiagonal * field.cellSize + softness);
            // The table must at least reach softness + offset, however far r was narrowed. With
            // band 1, a cell size of 0.1, softness 0.05 and offset 0.3, a narrowed r is about 0.19
            // and the radius becomes 0.35.
            const float radius = std::max(r, softness + offset);
            auto table = field.bandCells(radius, field.band);
            if (!table) {
                reason = name + ": a surface has no field the GPU can read (too big for its "
                                "grid: the CPU's)";
                return false;
            }
            inputs->fields.push_back(std::move(table));
            pointBounds(*meshes[k], inputs->bounds);
            entry->meshes[k] = meshes[k];
            entry->fields[k] = fields[k];
            entry->radii[k] = radius;
        }
        inputs->fromInput2 = mask;
        entry->softness = softness;
        entry->inputs = std::move(inputs);
        slot = std::move(entry);
    }
    out.collide = slot->inputs;
    return true;
}

} // namespace velloran::gpu
