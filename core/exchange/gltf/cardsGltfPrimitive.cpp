/*
 * Converts a card mesh into one glTF triangle primitive. Vertices keep their order, so the quads'
 * indices, the tints and the card grids still refer to the right vertex after conversion.
 * Positions and normals are converted first, because orienting the triangles and computing the
 * tangents both read the converted arrays.
 */
#include "exchange/gltf/cardsGltfPrimitive.h"

#include "exchange/gltf/computeTangents.h"
#include "exchange/gltf/exportSpace.h"
#include "exchange/gltf/gltfCheck.h"
#include "exchange/gltf/orientTriangles.h"

namespace velloran {
namespace {

using Uv = std::array<float, 2>;

// Two triangles per quad, in quad order; a trailing partial quad is ignored.
std::vector<uint32_t> quadTriangles(const std::vector<int32_t>& quads) {
    std::vector<uint32_t> triangles;
    triangles.reserve(quads.size() / 4 * 6);
    for (std::size_t k = 0; k + 4 <= quads.size(); k += 4) {
        const auto a = uint32_t(quads[k]), b = uint32_t(quads[k + 1]);
        const auto c = uint32_t(quads[k + 2]), d = uint32_t(quads[k + 3]);
        // Both triangles share the diagonal a-c: the quad 0 1 2 3 gives 0 1 2 and 0 2 3.
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
    return triangles;
}

// (k / segments, row / (rows - 1)) on each card's grid; (0, 0) on vertices no card covers.
std::vector<Uv> cardLocalUvs(const std::vector<CardMesh::Card>& cards, std::size_t vertexCount) {
    std::vector<Uv> uvs(vertexCount, Uv{0.0f, 0.0f});
    for (const CardMesh::Card& card : cards) {
        // A width below one counts as one segment, which also keeps the division by segments below
        // defined.
        const int64_t segments = card.widthSegments < 1 ? 1 : card.widthSegments;
        for (int64_t row = 0; row < card.rows; ++row) {
            // A single row would divide 0 by 0, so it gets 0.
            const float along = card.rows < 2 ? 0.0f : float(row) / float(card.rows - 1);
            for (int64_t column = 0; column <= segments; ++column) {
                // Vertices run row by row, segments + 1 to a row. With firstVertex 10, 2 segments
                // and 3 rows, row 1, column 2 is vertex 10 + 1 * 3 + 2 = 15 and gets (1, 0.5).
                const uint64_t vertex = card.firstVertex + uint64_t(row * (segments + 1) + column);
                if (vertex < vertexCount)
                    uvs[vertex] = {float(column) / float(segments), along};
            }
        }
    }
    return uvs;
}

} // namespace

bool cardsLaidOut(const CardMesh& mesh) {
    const std::size_t n = mesh.positions.size();
    return !mesh.quads.empty() && mesh.normals.size() == n && mesh.texU.size() == n &&
           mesh.texV.size() == n;
}

GltfPrimitive cardsGltfPrimitive(const CardMesh& mesh, const GltfSceneOptions& options) {
    gltfCheck(cardsLaidOut(mesh), "the cards are not laid out");
    const std::size_t n = mesh.positions.size();
    GltfPrimitive p;
    p.positions.resize(n);
    p.normals.resize(n);
    p.texCoords0.resize(n);
    // The tangents need v growing upward, so they get this unflipped copy; the flipped texCoords0
    // would reverse the bitangents and with them the sign of w.
    std::vector<Uv> atlasUvs(n);
    for (std::size_t i = 0; i < n; ++i) {
        p.positions[i] = exportPoint(mesh.positions[i], options);
        p.normals[i] = exportNormal(mesh.normals[i], options);
        atlasUvs[i] = {mesh.texU[i], mesh.texV[i]};
        // glTF's image origin is the top left.
        p.texCoords0[i] = {mesh.texU[i], 1.0f - mesh.texV[i]};
    }
    p.indices = orientTriangles(quadTriangles(mesh.quads), p.positions, p.normals);
    if (options.withTangents)
        p.tangents = computeTangents(p.positions, p.normals, atlasUvs, p.indices);
    // Tints are optional: any other count leaves the attribute out instead of failing.
    if (mesh.tints.size() == n)
        p.tints = mesh.tints;
    if (options.withCardUvs)
        p.texCoords1 = cardLocalUvs(mesh.cards, n);
    return p;
}

} // namespace velloran
