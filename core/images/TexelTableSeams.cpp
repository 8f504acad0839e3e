/*
 * Finds the texels beside a texel as they lie on the mesh surface, even across the borders of UV
 * islands. findTexelEdges lists the covered texels that lack a same-island neighbour in some
 * direction, then fills eight neighbour slots for each of them, from the image where possible and
 * through seamNeighbor otherwise. seamNeighbor steps in the UV plane and walks from triangle to
 * triangle until one holds the stepped point. Both passes read the coverage bytes and the shared
 * topology, so edge texels are marked after them.
 */
#include "images/TexelTable.h"
#include "images/detail/compactRows.h"
#include "images/detail/findTexelEdges.h"
#include "mesh/ScalpMesh.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/parallelFor.h"

#include <cmath>

namespace velloran {

namespace {

// Slot d of a texel's eight entries in edgeNeighbors belongs to directions[d], a column and row
// step with rows counted downwards; reordering the pairs changes what stored slots mean.
constexpr int32_t directions[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// Needs table.topology set and a texel with a triangle, since a negative one would index out of
// range; callers here test coverage first.
int32_t islandOf(const TexelTable& table, std::size_t texel) {
    return table.topology->islands[static_cast<std::size_t>(table.samples[texel].triangle)];
}

// The image neighbour of a texel in direction d when it lies inside the image, is covered and
// belongs to the same island; -1 otherwise.
int32_t sameIslandNeighbor(const TexelTable& table, std::size_t texel, int32_t island, int d) {
    const auto w = static_cast<int64_t>(table.width);
    // Column and row are tested apart because a flat index would wrap: in an image 4 wide, a step
    // right from texel 7 must give -1, not texel 8 on the next row.
    const int64_t x = static_cast<int64_t>(texel) % w + directions[d][0];
    const int64_t y = static_cast<int64_t>(texel) / w + directions[d][1];
    if (x < 0 || x >= w || y < 0 || y >= table.height)
        return -1;
    const auto n = static_cast<std::size_t>(y * w + x);
    // Texels of one triangle share its island without the lookup.
    if (!table.coverage[n] || (table.samples[n].triangle != table.samples[texel].triangle &&
                               islandOf(table, n) != island))
        return -1;
    return static_cast<int32_t>(n);
}

struct PixelTriangle {
    float x[3], y[3];
};

PixelTriangle pixelTriangle(const ScalpMesh& scalp, const TexelTable& table, int32_t triangle) {
    PixelTriangle p;
    const auto* uv = &scalp.cornerUvs()[3 * static_cast<std::size_t>(triangle)];
    for (int k = 0; k < 3; ++k) {
        p.x[k] = uv[k][0] * static_cast<float>(table.width);
        // Rows run down from v = 1, so v = 0.75 in an image 4 high gives y = 1.
        p.y[k] = (1.0f - uv[k][1]) * static_cast<float>(table.height);
    }
    return p;
}

// The corner of smallest weight, ties broken in this fixed way.
int smallestCorner(const float w[3]) {
    if (w[1] >= w[0])
        return w[2] >= w[0] ? 0 : 2;
    return w[1] <= w[2] ? 1 : 2;
}

// The covered texel of the triangle's island nearest to pixel point (gx, gy) among the 3 x 3
// around it, the texel under the point first; else that texel when covered; else -1.
int32_t texelNear(const TexelTable& table, float gx, float gy, int32_t island) {
    const int64_t a = detail::floorToInt64(gx), b = detail::floorToInt64(gy);
    const int64_t w = table.width, h = table.height;
    int64_t best = -1;
    float bestDistance = 0.0f;
    for (int64_t y = b - 1; y <= b + 1; ++y)
        for (int64_t x = a - 1; x <= a + 1; ++x) {
            if (x < 0 || x >= w || y < 0 || y >= h)
                continue;
            const auto n = static_cast<std::size_t>(y * w + x);
            if (!table.coverage[n] || islandOf(table, n) != island)
                continue;
            const float ex = static_cast<float>(x) + 0.5f - gx,
                        ey = static_cast<float>(y) + 0.5f - gy;
            // The texel under the point gets -1, below any squared distance, so it wins when
            // usable. Otherwise, for the point (4.9, 2.5), texel (5, 2) scores 0.36 and beats (3,
            // 2) with 1.96.
            const float d = (x == a && y == b) ? -1.0f : ex * ex + ey * ey;
            if (best < 0 || d < bestDistance)
                best = static_cast<int64_t>(n), bestDistance = d;
        }
    if (best >= 0)
        return static_cast<int32_t>(best);
    if (a >= 0 && a < w && b >= 0 && b < h && table.coverage[static_cast<std::size_t>(b * w + a)])
        return static_cast<int32_t>(b * w + a);
    return -1;
}

} // namespace

// The stepped point is held as corner weights of the current triangle f. A negative weight puts it
// beyond the edge opposite that corner, so the loop crosses there, re-expresses the point in the
// next triangle and tests again. Open borders, degenerate triangles and long walks end in -1.
int32_t TexelTable::seamNeighbor(const ScalpMesh& scalp, uint64_t texel, int32_t dx,
                                 int32_t dy) const {
    if (texel >= samples.size() || samples[texel].triangle < 0)
        return -1;
    const SurfaceTopology& topo = *topology;
    int32_t f = samples[texel].triangle;
    const float tx =
        static_cast<float>(texel % static_cast<uint64_t>(width)) + 0.5f + static_cast<float>(dx);
    const float ty =
        static_cast<float>(texel / static_cast<uint64_t>(width)) + 0.5f + static_cast<float>(dy);
    float wt[3];
    {
        const PixelTriangle p = pixelTriangle(scalp, *this, f);
        const float area =
            (p.y[2] - p.y[0]) * (p.x[1] - p.x[0]) - (p.y[1] - p.y[0]) * (p.x[2] - p.x[0]);
        // Twice the signed area; its sign cancels in the divisions, so mirrored UVs work too. The
        // negated test also rejects NaN.
        if (!(std::fabs(area) > 1e-12f))
            return -1;
        const float ex = tx - p.x[0], ey = ty - p.y[0];
        wt[1] = ((p.y[2] - p.y[0]) * ex - (p.x[2] - p.x[0]) * ey) / area;
        wt[2] = ((p.x[1] - p.x[0]) * ey - (p.y[1] - p.y[0]) * ex) / area;
        wt[0] = 1.0f - wt[1] - wt[2];
    }
    for (int crossings = 0;;) {
        const int k = smallestCorner(wt);
        const auto& tri = topo.triangles[static_cast<std::size_t>(f)];
        // The tolerance accepts a point that rounding leaves just outside an edge, instead of
        // crossing once more.
        if (wt[k] >= -1e-5f) {
            const PixelTriangle p = pixelTriangle(scalp, *this, f);
            const float gx = wt[0] * p.x[0] + wt[1] * p.x[1] + wt[2] * p.x[2];
            const float gy = wt[0] * p.y[0] + wt[1] * p.y[1] + wt[2] * p.y[2];
            return texelNear(*this, gx, gy, topo.islands[static_cast<std::size_t>(f)]);
        }
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        // Adjacency is indexed by the corner the edge starts from: a to b is the edge opposite k.
        const int32_t n = topo.adjacency[static_cast<std::size_t>(f)][static_cast<std::size_t>(a)];
        if (n < 0)
            return -1;
        const auto& across = topo.triangles[static_cast<std::size_t>(n)];
        const auto weldOf = [&](int32_t point) {
            return topo.weld[static_cast<std::size_t>(point)];
        };
        int o = -1;
        // Finds the corner off the shared edge. Weld values are compared, not point indices, so
        // differing indices with one weld value count as the same end.
        for (int c = 2; c >= 0 && o < 0; --c)
            if (weldOf(across[c]) != weldOf(tri[a]) && weldOf(across[c]) != weldOf(tri[b]))
                o = c;
        if (o < 0)
            return -1;
        const auto point = [&](int32_t i) { return topo.points[static_cast<std::size_t>(i)]; };
        const Vec3f q = wt[0] * point(tri[0]) + wt[1] * point(tri[1]) + wt[2] * point(tri[2]);
        const Vec3f e = point(tri[a]);
        const float edgeLength = length(point(tri[b]) - e);
        if (!(edgeLength > 0.0f))
            return -1;
        const Vec3f along = (point(tri[b]) - e) / edgeLength;
        const Vec3f d = q - e;
        const float s = dot(d, along);
        const float off = length(d - s * along);
        const Vec3f toO = point(across[o]) - e;
        const Vec3f m = toO - dot(toO, along) * along;
        const float mLength = length(m);
        if (!(mLength > 0.0f))
            return -1;
        // Turns the point about the shared edge into the next triangle's plane, keeping its place
        // along the edge and its distance from it. With the edge from (0, 0, 0) to (1, 0, 0) and
        // the far corner at (0.5, 0, 1), q = (0.5, -0.2, 0) becomes (0.5, 0, 0.2).
        const Vec3f unfolded = e + s * along + off * (m / mLength);

        const Vec3f q0 = point(across[0]);
        const Vec3f e1 = point(across[1]) - q0, e2 = point(across[2]) - q0, r = unfolded - q0;
        const float d11 = dot(e1, e1), d12 = dot(e1, e2), d22 = dot(e2, e2);
        const float det = d11 * d22 - d12 * d12;
        if (!(std::fabs(det) > 1e-30f))
            return -1;
        const float r1 = dot(r, e1), r2 = dot(r, e2);
        wt[1] = (d22 * r1 - d12 * r2) / det;
        wt[2] = (d11 * r2 - d12 * r1) / det;
        wt[0] = 1.0f - wt[1] - wt[2];
        f = n;
        if (++crossings >= 64)
            return -1;
    }
}

void detail::findTexelEdges(TexelTable& table, const ScalpMesh& scalp) {
    table.edgeTexels = compactRows(table.width, table.height, 8, [&](std::size_t t) {
        if (!table.coverage[t])
            return false;
        const int32_t island = islandOf(table, t);
        for (int d = 0; d < 8; ++d)
            if (sameIslandNeighbor(table, t, island, d) < 0)
                return true;
        return false;
    });
    table.edgeNeighbors.assign(8 * table.edgeTexels.size(), -1);
    parallelFor(
        0, table.edgeTexels.size(),
        [&](std::size_t i) {
            const uint32_t t = table.edgeTexels[i];
            const int32_t island = islandOf(table, t);
            for (int d = 0; d < 8; ++d) {
                const int32_t n = sameIslandNeighbor(table, t, island, d);
                table.edgeNeighbors[8 * i + static_cast<std::size_t>(d)] =
                    n >= 0 ? n : table.seamNeighbor(scalp, t, directions[d][0], directions[d][1]);
            }
        },
        256);
    // Marking waits until the parallel pass has finished reading coverage. The value stays
    // nonzero, so these texels still count as covered.
    for (const uint32_t t : table.edgeTexels)
        table.coverage[t] = 2;
}

} // namespace velloran
