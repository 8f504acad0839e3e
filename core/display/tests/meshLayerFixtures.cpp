/*
 * Produces card meshes, instance prototypes, placements and strand mesh sources from a few
 * numbers, so that tests can predict counts and values. Vertex data follows simple formulas of the
 * running index, and the index lists are built to match that order.
 */
#include "meshLayerFixtures.h"

#include <algorithm>
#include <cmath>

namespace velloran::test {

CardMesh cardMeshOf(const std::vector<std::array<int32_t, 2>>& cards) {
    CardMesh mesh;
    for (std::size_t c = 0; c < cards.size(); ++c) {
        CardMesh::Card card;
        card.firstVertex = static_cast<uint32_t>(mesh.positions.size());
        card.rows = cards[c][0];
        card.widthSegments = cards[c][1];
        // Zero width segments still give two columns. A card of 3 rows and 2 segments has 3
        // columns, 9 vertices and 4 quads.
        const int32_t columns = std::max(card.widthSegments, 1) + 1;
        for (int32_t r = 0; r < card.rows; ++r)
            for (int32_t j = 0; j < columns; ++j) {
                // Counts vertices across the cards, so texture coordinates differ from vertex to
                // vertex: number 7 gets (0.07, 0.93).
                const auto b = static_cast<float>(mesh.positions.size());
                mesh.positions.push_back({static_cast<float>(c) + 0.1f * static_cast<float>(j),
                                          0.1f * static_cast<float>(r * r),
                                          0.05f * static_cast<float>(r * r * r)});
                mesh.normals.push_back({0.0f, 0.0f, 1.0f});
                mesh.texU.push_back(0.01f * b);
                mesh.texV.push_back(1.0f - 0.01f * b);
            }
        for (int32_t r = 0; r + 1 < card.rows; ++r)
            for (int32_t j = 0; j + 1 < columns; ++j) {
                // The first vertex is included, so quad corners index the whole mesh and not the
                // single card.
                const auto at = [&](int32_t row, int32_t column) {
                    return static_cast<int32_t>(card.firstVertex) + row * columns + column;
                };
                mesh.quads.insert(mesh.quads.end(),
                                  {at(r, j), at(r, j + 1), at(r + 1, j + 1), at(r + 1, j)});
            }
        mesh.cards.push_back(std::move(card));
    }
    return mesh;
}

InstancePrototype prototypeOf(uint64_t triangles, uint64_t points) {
    InstancePrototype p;
    p.positions.resize(points);
    p.normals.assign(points, {0.0f, 0.0f, 1.0f});
    p.uvs.resize(points);
    for (uint64_t k = 0; k < points; ++k)
        p.positions[k] = {static_cast<float>(k), 0.5f * static_cast<float>(k), 1.0f};
    // Corners wrap around the points, so a huge triangle count needs few of them: with 4 points,
    // triangle 3 is 3, 0, 1. At least one point is required once there are triangles.
    p.indices.resize(3 * triangles);
    for (uint64_t t = 0; t < triangles; ++t)
        for (uint64_t c = 0; c < 3; ++c)
            p.indices[3 * t + c] = static_cast<uint32_t>((t + c) % points);
    p.hash = 1;
    p.valid = true;
    return p;
}

std::vector<InstancePlacement> placementsOf(uint64_t count, int32_t prototype) {
    std::vector<InstancePlacement> placements(count);
    for (uint64_t i = 0; i < count; ++i) {
        // Placements turn about y by a further 0.01745 radian each; number 90 is a quarter turn
        // on, with its x axis along -z. The axes stay perpendicular with lengths 1, 2 and 3, so a
        // mixed-up axis or scale shows.
        const double a = static_cast<double>(i) * 0.017453292519943295;
        const auto c = static_cast<float>(std::cos(a));
        const auto s = static_cast<float>(std::sin(a));
        InstancePlacement& p = placements[i];
        p.prototype = prototype;
        p.xAxis = {c, 0.0f, -s};
        p.yAxis = {0.0f, 2.0f, 0.0f};
        p.zAxis = {3.0f * s, 0.0f, 3.0f * c};
        p.position = {static_cast<float>(i), 0.0f, 0.0f};
    }
    return placements;
}

StrandMeshSource meshSourceOf(std::shared_ptr<const StrandSet> strands, int style, int sides) {
    StrandMeshSource source;
    // The name depends on style 1 alone; the style itself is stored as given.
    source.name = style == 1 ? "ribbons" : "tubes";
    source.strands = std::move(strands);
    source.style = style;
    source.sides = sides;
    return source;
}

} // namespace velloran::test
