#include "app/document/CardsSurface.h"

#include "app/lookdev/Surface.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/parallelFor.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

// A quad's corners in the order of its two triangles (a, b, c) and (a, c, d).
constexpr std::array<std::size_t, 6> quadCorners{0, 1, 2, 0, 2, 3};

std::vector<ScalpMesh::Triangle> quadTriangles(const std::vector<int32_t>& quads) {
    std::vector<ScalpMesh::Triangle> triangles;
    triangles.reserve(quads.size() / 4 * 2);
    for (std::size_t q = 0; q + 4 <= quads.size(); q += 4) {
        triangles.push_back({quads[q], quads[q + 1], quads[q + 2]});
        triangles.push_back({quads[q], quads[q + 2], quads[q + 3]});
    }
    return triangles;
}

// The corner normals and UVs of the cards' triangles, in one pass over the quads into reserved
// lists (sizing them first would write every corner twice). An index that names no vertex reads
// the default; the mesh refuses it.
void cardCorners(const CardMesh& cards, std::vector<Vec3f>& normals,
                 std::vector<ScalpMesh::Uv>& uvs) {
    const std::size_t positions = cards.positions.size();
    const bool withNormals = cards.normals.size() == positions;
    const bool withUvs = cards.texU.size() == positions && cards.texV.size() == positions;
    const std::size_t corners = cards.quads.size() / 4 * 6;
    normals.reserve(corners);
    if (withUvs)
        uvs.reserve(corners);
    const Vec3f up{0.0f, 1.0f, 0.0f};
    for (std::size_t q = 0; q + 4 <= cards.quads.size(); q += 4)
        for (const std::size_t corner : quadCorners) {
            const auto vertex = static_cast<std::size_t>(cards.quads[q + corner]);
            const bool known = vertex < positions;
            normals.push_back(withNormals && known ? cards.normals[vertex] : up);
            if (withUvs)
                uvs.push_back(known ? ScalpMesh::Uv{cards.texU[vertex], cards.texV[vertex]}
                                    : ScalpMesh::Uv{0.0f, 0.0f});
        }
}

} // namespace

std::shared_ptr<const Surface> cardsSurface(const CardMesh& cards, const std::string& texture,
                                            float roughness) {
    auto surface = std::make_shared<Surface>();
    surface->name = "cards";
    std::shared_ptr<ScalpMesh> mesh;
    std::vector<ScalpMesh::Uv> uvs;
    // The mesh's construction runs serially (its hashes): the corners are made beside it.
    parallelFor(
        0, 2,
        [&](std::size_t part) {
            if (part == 0)
                mesh = std::make_shared<ScalpMesh>(cards.positions, quadTriangles(cards.quads));
            else
                cardCorners(cards, surface->cornerNormals, uvs);
        },
        1);
    if (!uvs.empty())
        mesh->setCornerUvs(std::move(uvs));
    surface->mesh = std::move(mesh);

    SurfaceMaterial& material = surface->material;
    material.kind = 0;
    material.baseColor = {1.0f, 1.0f, 1.0f};
    material.albedoMap = texture;
    material.roughness = roughness;
    material.metallic = 0.0f;
    material.specular = 0.3f;
    material.alphaCutoff = 0.5f;
    return surface;
}

} // namespace velloran::app
