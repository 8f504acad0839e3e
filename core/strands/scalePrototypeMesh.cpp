/*
 * Builds a closed plate from one outline function: a domed top grid, a wall around its rim and a
 * bottom fan. The grid vertices must come first, since their indices are computed from row and
 * column. The rim is then walked once to add separate vertices for wall and bottom, which the ring
 * order joins into triangles. Normals and hash are derived last, from the finished positions and
 * indices.
 */
#include "strands/scalePrototypeMesh.h"

#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

// Two curves meet at the widest point w with the full half width h: a quarter sine rising from the
// base width, then a blend of a quarter ellipse (round) and a cosine (pointed). With the default
// shape t = 0 gives 0.275, t = 0.35 gives 0.5, and t = 1 gives the floor of 0.005.
float plateHalfWidth(const ScalePlateShape& shape, float t) {
    const float h = shape.width * 0.5f;
    const float w = std::clamp(shape.widestAt, 0.05f, 0.95f);
    const float b = shape.baseWidth;
    const float p = std::clamp(shape.pointedness, 0.0f, 1.0f);
    if (t <= w) {
        const auto rise = static_cast<float>(std::sin(static_cast<double>(t * 1.5707964f / w)));
        return h * (rise * (1.0f - b) + b);
    }
    const float u = std::min(1.0f, (t - w) / (1.0f - w));
    const float e = std::sqrt(std::max(0.0f, 1.0f - u * u));
    const float c = std::cos(u * 1.5707964f);
    return std::max(h * 0.01f, h * ((c - e) * p + e));
}

namespace {

struct PlateBuilder {
    InstancePrototype& mesh;

    // Positions and uvs grow together, so the returned index is valid for both; normals are sized
    // later.
    uint32_t vertex(const Vec3f& position, float u, float v) {
        mesh.positions.push_back(position);
        mesh.uvs.push_back({u, v});
        return static_cast<uint32_t>(mesh.positions.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
};

// The rim cells (row, column) counter-clockwise seen from +z, starting along the root row.
std::vector<std::array<int32_t, 2>> rimCells(int32_t rows, int32_t columns) {
    // Each side leaves out its end corner, which the next side starts with, so no cell repeats: 6
    // rows and 4 columns give 4 + 6 + 4 + 6 = 20 cells.
    std::vector<std::array<int32_t, 2>> ring;
    ring.reserve(static_cast<std::size_t>(2 * (rows + columns)));
    for (int32_t j = 0; j < columns; ++j)
        ring.push_back({0, j});
    for (int32_t i = 0; i < rows; ++i)
        ring.push_back({i, columns});
    for (int32_t j = columns; j >= 1; --j)
        ring.push_back({rows, j});
    for (int32_t i = rows; i >= 1; --i)
        ring.push_back({i, 0});
    return ring;
}

void addAreaWeightedNormals(InstancePrototype& mesh) {
    mesh.normals.assign(mesh.positions.size(), Vec3f{});
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // The cross product's length is twice the triangle's area, so adding it unnormalised gives
        // larger triangles more weight.
        const Vec3f n =
            cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    for (Vec3f& n : mesh.normals) {
        const float len = length(n);
        n = len > 1e-20f ? n / len : Vec3f{0.0f, 0.0f, 1.0f};
    }
}

uint64_t positionsHash(const std::vector<Vec3f>& positions) {
    uint64_t h = 0x57d55322cca18f51ull;
    for (const Vec3f& p : positions)
        h = hashCombine(hashCombine(hashCombine(h, p.x), p.y), p.z);
    // Zero is mapped to 1, so the hash of a built mesh is never 0.
    return h == 0 ? 1 : h;
}

} // namespace

InstancePrototype scalePrototypeMesh(const ScalePlateShape& shape) {
    const int32_t rows = std::max(2, shape.rows);
    const int32_t columns = std::max(2, shape.columns);
    const float thickness = shape.thickness;
    const float edge = std::clamp(shape.edgeHeight, 0.0f, 1.0f);
    const float keel = shape.keel;
    const auto ring = rimCells(rows, columns);

    InstancePrototype mesh;
    const std::size_t vertexCount =
        static_cast<std::size_t>((rows + 1) * (columns + 1)) + 3 * ring.size() + 1;
    mesh.positions.reserve(vertexCount);
    mesh.uvs.reserve(vertexCount);
    mesh.indices.reserve(static_cast<std::size_t>(6 * rows * columns) + 9 * ring.size());
    PlateBuilder out{mesh};

    for (int32_t i = 0; i <= rows; ++i) {
        // The top spans only 0.04 to 0.96 of the length, which keeps d above zero: about 0.154 at
        // both ends and 1 in the middle.
        const float a = 0.04f + 0.92f * static_cast<float>(i) / static_cast<float>(rows);
        const float d = 4.0f * a * (1.0f - a);
        const auto dome = static_cast<float>(std::pow(static_cast<double>(d), 0.6f));
        const float ridge = std::sqrt(d);
        const float halfWidth = plateHalfWidth(shape, a);
        for (int32_t j = 0; j <= columns; ++j) {
            const float s = 2.0f * static_cast<float>(j) / static_cast<float>(columns) - 1.0f;
            // The keel fades to nothing at |s| = 0.4; with 4 columns s moves in steps of 0.5, so
            // only the centre column is raised.
            const float k = std::max(0.0f, 1.0f - 2.5f * std::fabs(s));
            const Vec3f p{halfWidth * s * 0.92f, a,
                          (thickness - thickness * edge) * (1.0f - s * s) * dome +
                              thickness * edge + k * keel * ridge};
            out.vertex(p, (s + 1.0f) * 0.5f, a);
        }
    }
    const auto grid = [columns](int32_t i, int32_t j) {
        return static_cast<uint32_t>(i * (columns + 1) + j);
    };
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 1; j <= columns; ++j) {
            out.triangle(grid(i, j - 1), grid(i, j), grid(i + 1, j));
            out.triangle(grid(i, j - 1), grid(i + 1, j), grid(i + 1, j - 1));
        }

    const std::size_t n = ring.size();
    std::vector<uint32_t> upper(n), lower(n), base(n);
    // Each rim cell gets three vertices of its own, two for the wall and one for the bottom.
    // Sharing them with the grid would average the normals across the rim and round off its hard
    // edges.
    for (std::size_t k = 0; k < n; ++k) {
        const uint32_t g = grid(ring[k][0], ring[k][1]);
        const Vec3f p = mesh.positions[g];
        const auto [u, v] = mesh.uvs[g];
        // Stretches the grid's 0.04 to 0.96 back to 0 to 1, so the foot of the wall reaches root
        // and tip while the upper edge stays inset.
        const float row = std::clamp((p.y - 0.04f) / 0.92f, 0.0f, 1.0f);
        const float x = plateHalfWidth(shape, row) * (2.0f * u - 1.0f);
        upper[k] = out.vertex(p, u, v);
        lower[k] = out.vertex({x, row, 0.0f}, u, row);
        base[k] = out.vertex({x, row, 0.0f}, u, row);
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = (k + 1) % n;
        out.triangle(lower[k], lower[next], upper[next]);
        out.triangle(lower[k], upper[next], upper[k]);
    }
    const uint32_t centre = out.vertex({0.0f, 0.45f, 0.0f}, 0.5f, 0.45f);
    // The ring runs counter-clockwise seen from +z, so taking the next vertex before the current
    // one turns the fan toward -z.
    for (std::size_t k = 0; k < n; ++k)
        out.triangle(centre, base[(k + 1) % n], base[k]);

    addAreaWeightedNormals(mesh);
    mesh.hash = positionsHash(mesh.positions);
    mesh.valid = true;
    return mesh;
}

} // namespace velloran
