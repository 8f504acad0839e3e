/*
 * Builds the render arrays of a card mesh by sizing them all first, then filling vertices card by
 * card and indices quad by quad. Both parallel loops write through g into arrays that already have
 * their final length, so no task may resize them.
 */
#include "display/cardsDisplayMesh.h"

#include "display/detail/sizeSideBySide.h"
#include "display/fillCardDisplayVertices.h"
#include "strands/CardMesh.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

constexpr std::size_t cardsPerTask = 64;
constexpr std::size_t quadsPerTask = 16384;

} // namespace

DisplayGeometry cardsDisplayMesh(const CardMesh& mesh, bool withUvs) {
    DisplayGeometry g;
    g.triangles = true;
    g.surface = true;
    g.textured = true;
    const std::size_t vertices = mesh.positions.size();
    // An incomplete last group of fewer than four indices is dropped by the integer division.
    const std::size_t quads = mesh.quads.size() / 4;
    detail::sizeSideBySide({{&g.positions, nullptr, 3 * vertices},
                            {&g.normals, nullptr, 3 * vertices},
                            {&g.tangents, nullptr, 3 * vertices},
                            {&g.texCoords, nullptr, 2 * vertices},
                            {&g.colors, nullptr, 4 * vertices, 0.5f},
                            {nullptr, &g.indices, 6 * quads}});
    parallelFor(
        0, mesh.cards.size(),
        [&](std::size_t c) { fillCardDisplayVertices(mesh, vertices, g, withUvs, c); },
        cardsPerTask);
    parallelFor(
        0, quads,
        [&](std::size_t q) {
            // Quad q alone owns its six indices, so tasks need no locking: quad 2 reads entries 8
            // to 11 and writes indices 12 to 17.
            const int32_t* v = mesh.quads.data() + 4 * q;
            uint32_t* t = g.indices.data() + 6 * q;
            t[0] = static_cast<uint32_t>(v[0]);
            t[1] = static_cast<uint32_t>(v[1]);
            t[2] = static_cast<uint32_t>(v[2]);
            t[3] = static_cast<uint32_t>(v[0]);
            t[4] = static_cast<uint32_t>(v[2]);
            t[5] = static_cast<uint32_t>(v[3]);
        },
        quadsPerTask);
    return g;
}

} // namespace velloran
