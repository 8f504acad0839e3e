/*
 * Builds a per-texel lookup of a scalp's surface from its corner UVs and answers neighbour and
 * source queries on it. Triangles are rasterized into samples, coverage and 3D positions; the
 * covered positions are then sorted into a uniform grid, texel edges are found once the topology
 * is stored, and uncovered texels near islands get a covered source. Each stage reads what earlier
 * ones left in the same table. The parallel loops here write only slots of their own, so threads
 * need no locks. Finished tables are cached by surface and size.
 */
#include "images/TexelTable.h"

#include "images/detail/SharedBuildCache.h"
#include "images/detail/compactRows.h"
#include "images/detail/findTexelEdges.h"
#include "mesh/ScalpMesh.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace velloran {

namespace {

// Rows per band, the unit of parallel rasterization: no two tasks write the same row.
constexpr int32_t bandRows = 8;

// A triangle's pixel-space corners and texel box, kept when its UV area is not zero.
struct RasterTriangle {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float inverseArea = 0;
    int32_t minX = 0, maxX = -1, minY = 0, maxY = -1; // empty box: skipped
};

RasterTriangle rasterTriangle(const ScalpMesh::Uv* uv, float w, float h, int32_t width,
                              int32_t height) {
    RasterTriangle r;
    // v points up while rows run down, hence 1 - v: on a 512 x 512 map, UV (0.25, 0.75) becomes
    // pixel position (128, 128).
    r.x0 = uv[0][0] * w, r.y0 = (1.0f - uv[0][1]) * h;
    r.x1 = uv[1][0] * w, r.y1 = (1.0f - uv[1][1]) * h;
    r.x2 = uv[2][0] * w, r.y2 = (1.0f - uv[2][1]) * h;
    for (const float c : {r.x0, r.y0, r.x1, r.y1, r.x2, r.y2})
        if (!std::isfinite(c))
            return r;
    // Twice the signed area. Its sign is kept in `inverseArea`, so both windings give positive
    // weights inside.
    const float area = (r.y2 - r.y0) * (r.x1 - r.x0) - (r.y1 - r.y0) * (r.x2 - r.x0);
    if (!(std::fabs(area) >= 1e-12f) || !std::isfinite(area))
        return r;
    // Clamped in float before converting: huge corners stay defined.
    const float minX = std::max(0.0f, std::floor(std::min({r.x0, r.x1, r.x2})));
    const float maxX =
        std::min(static_cast<float>(width - 1), std::ceil(std::max({r.x0, r.x1, r.x2})));
    const float minY = std::max(0.0f, std::floor(std::min({r.y0, r.y1, r.y2})));
    const float maxY =
        std::min(static_cast<float>(height - 1), std::ceil(std::max({r.y0, r.y1, r.y2})));
    // A triangle wholly beside the image ends with crossed limits: corners from x = -5 to -2 give
    // minX 0 and maxX -2, and the default empty box is returned.
    if (maxX < minX || maxY < minY)
        return r;
    r.inverseArea = 1.0f / area;
    r.minX = static_cast<int32_t>(minX), r.maxX = static_cast<int32_t>(maxX);
    r.minY = static_cast<int32_t>(minY), r.maxY = static_cast<int32_t>(maxY);
    return r;
}

void rasterize(TexelTable& table, const ScalpMesh& scalp) {
    const auto w = static_cast<std::size_t>(table.width);
    const auto texels = w * static_cast<std::size_t>(table.height);
    table.samples.assign(texels, TexelSample{});
    table.coverage.assign(texels, 0);
    table.positions.assign(texels, Vec3f{});

    const auto& triangles = scalp.triangles();
    const auto& uvs = scalp.cornerUvs();
    const auto& points = scalp.points();
    std::vector<RasterTriangle> raster(triangles.size());
    const auto fw = static_cast<float>(table.width), fh = static_cast<float>(table.height);
    parallelFor(
        0, triangles.size(),
        [&](std::size_t t) {
            raster[t] = rasterTriangle(&uvs[3 * t], fw, fh, table.width, table.height);
        },
        256);

    const auto bands = static_cast<std::size_t>((table.height + bandRows - 1) / bandRows);
    std::vector<uint32_t> bandStart(bands + 1, 0);
    // Counts go one entry ahead so that the running sum turns them into start offsets. A triangle
    // on rows 6 to 17 is counted in bands 0, 1 and 2. Empty boxes need the separate row test,
    // since -1 / 8 rounds to 0 and band 0 would match.
    for (const RasterTriangle& r : raster)
        for (int32_t b = r.minY / bandRows; r.maxY >= r.minY && b <= r.maxY / bandRows; ++b)
            ++bandStart[static_cast<std::size_t>(b) + 1];
    std::partial_sum(bandStart.begin(), bandStart.end(), bandStart.begin());
    std::vector<uint32_t> bandTriangles(bandStart[bands]);
    {
        // Triangles are filed in ascending order, so within a band the highest-numbered one
        // covering a texel is written last and wins, whatever the thread count.
        std::vector<uint32_t> fill(bandStart.begin(), bandStart.end() - 1);
        for (std::size_t t = 0; t < raster.size(); ++t)
            for (int32_t b = raster[t].minY / bandRows;
                 raster[t].maxY >= raster[t].minY && b <= raster[t].maxY / bandRows; ++b)
                bandTriangles[fill[static_cast<std::size_t>(b)]++] = static_cast<uint32_t>(t);
    }

    std::vector<uint64_t> bandCovered(bands, 0);
    parallelFor(
        0, bands,
        [&](std::size_t band) {
            const auto first = static_cast<int32_t>(band) * bandRows;
            const int32_t last = std::min(table.height - 1, first + bandRows - 1);
            for (uint32_t k = bandStart[band]; k < bandStart[band + 1]; ++k) {
                const uint32_t t = bandTriangles[k];
                const RasterTriangle& r = raster[t];
                const Vec3f& p0 = points[static_cast<std::size_t>(triangles[t][0])];
                const Vec3f& p1 = points[static_cast<std::size_t>(triangles[t][1])];
                const Vec3f& p2 = points[static_cast<std::size_t>(triangles[t][2])];
                for (int32_t y = std::max(r.minY, first); y <= std::min(r.maxY, last); ++y)
                    for (int32_t x = r.minX; x <= r.maxX; ++x) {
                        // The texel centre relative to corner 0. At corner 1 the bracket for `b1`
                        // equals the signed area, so the weight is 1 there; `b2` does the same at
                        // corner 2.
                        const float dx = static_cast<float>(x) + 0.5f - r.x0;
                        const float dy = static_cast<float>(y) + 0.5f - r.y0;
                        float b1 = ((r.y2 - r.y0) * dx - (r.x2 - r.x0) * dy) * r.inverseArea;
                        float b2 = ((r.x1 - r.x0) * dy - (r.y1 - r.y0) * dx) * r.inverseArea;
                        // The small tolerance keeps centres on a shared edge from falling between
                        // triangles through rounding. Clamping then brings all three weights back
                        // into [0, 1]: (0.4, 0.6005) becomes (0.4, 0.6).
                        if (b1 < -0.001f || b2 < -0.001f || b1 + b2 > 1.001f)
                            continue;
                        b1 = std::clamp(b1, 0.0f, 1.0f);
                        b2 = std::clamp(b2, 0.0f, 1.0f - b1);
                        const std::size_t i =
                            static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
                        table.samples[i] = {static_cast<int32_t>(t), b1, b2};
                        table.coverage[i] = 1;
                        table.positions[i] = b1 * p1 + (1.0f - b1 - b2) * p0 + b2 * p2;
                    }
            }
            const auto rowBegin = static_cast<std::size_t>(first) * w;
            const auto rowEnd = static_cast<std::size_t>(last + 1) * w;
            // Counted once the band is finished, because overlapping triangles may write the same
            // texel several times.
            bandCovered[band] = static_cast<uint64_t>(
                std::count_if(table.coverage.begin() + static_cast<std::ptrdiff_t>(rowBegin),
                              table.coverage.begin() + static_cast<std::ptrdiff_t>(rowEnd),
                              [](uint8_t c) { return c != 0; }));
        },
        1);
    table.coveredCount = std::accumulate(bandCovered.begin(), bandCovered.end(), uint64_t{0});
}

void buildGrid(TexelTable& table) {
    if (table.coveredCount == 0)
        return;
    const std::vector<uint32_t> covered = detail::compactRows(
        table.width, table.height, 8, [&](std::size_t t) { return table.coverage[t] != 0; });
    Vec3f lo = table.positions[covered[0]], hi = lo;
    for (const uint32_t t : covered) {
        const Vec3f& p = table.positions[t];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3f side = hi - lo;
    // The lower limit keeps `cellSize` above zero when all points coincide.
    const float extent = std::max({side.x, side.y, side.z, 1e-6f});
    // Cells along the longest side: a million covered texels have a cube root of 100 and get 50
    // cells.
    const float cells =
        std::clamp(std::cbrt(static_cast<float>(table.coveredCount)) * 0.5f, 4.0f, 256.0f);
    table.cellSize = extent / cells;
    table.gridOrigin = lo - Vec3f{1, 1, 1} * (table.cellSize / 2.0f);
    const float sides[3] = {side.x, side.y, side.z};
    for (int a = 0; a < 3; ++a)
        table.gridDims[a] =
            static_cast<int32_t>(detail::clampedIndex(sides[a] / table.cellSize, 258)) + 2;

    const auto dx = static_cast<std::size_t>(table.gridDims[0]);
    const auto dy = static_cast<std::size_t>(table.gridDims[1]);
    const std::size_t cellCount = dx * dy * static_cast<std::size_t>(table.gridDims[2]);
    std::vector<uint32_t> cellOf(covered.size());
    parallelFor(
        0, covered.size(),
        [&](std::size_t i) {
            const Vec3f d = (table.positions[covered[i]] - table.gridOrigin) / table.cellSize;
            const auto ix = static_cast<std::size_t>(detail::clampedIndex(d.x, table.gridDims[0]));
            const auto iy = static_cast<std::size_t>(detail::clampedIndex(d.y, table.gridDims[1]));
            const auto iz = static_cast<std::size_t>(detail::clampedIndex(d.z, table.gridDims[2]));
            // x runs fastest: in a 10 x 10 x 10 grid, cell (3, 2, 1) is (1 * 10 + 2) * 10 + 3 =
            // 123.
            cellOf[i] = static_cast<uint32_t>((iz * dy + iy) * dx + ix);
        },
        4096);
    // Counting sort by cell: cell c owns `cellTexels` from cellStart[c] up to but excluding
    // cellStart[c + 1]. `fill` is a separate set of cursors, so the offsets survive the filling.
    table.cellStart.assign(cellCount + 1, 0);
    for (const uint32_t c : cellOf)
        ++table.cellStart[c + 1];
    std::partial_sum(table.cellStart.begin(), table.cellStart.end(), table.cellStart.begin());
    table.cellTexels.resize(covered.size());
    std::vector<uint32_t> fill(table.cellStart.begin(), table.cellStart.end() - 1);
    for (std::size_t i = 0; i < covered.size(); ++i)
        table.cellTexels[fill[cellOf[i]]++] = covered[i];
}

// Grows the gutter ring by ring from the covered texels, in at most eight steps to side
// neighbours, so a diagonal offset of (4, 4) takes all eight. `owner` holds the covered texel that
// each texel shows: itself when covered, -1 while unassigned.
void buildGutter(TexelTable& table) {
    const int32_t w = table.width, h = table.height;
    const auto texels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<int32_t> owner(texels);
    parallelFor(
        0, texels,
        [&](std::size_t t) { owner[t] = table.coverage[t] ? static_cast<int32_t>(t) : -1; }, 65536);
    const auto forNeighbors = [w, h](uint32_t t, const auto& visit) {
        detail::forFourNeighbors(w, h, t, visit);
    };
    std::vector<uint8_t> visited(texels, 0);
    std::vector<uint32_t> ring = detail::compactRows(w, h, 8, [&](std::size_t t) {
        if (table.coverage[t])
            return false;
        bool touches = false;
        forNeighbors(static_cast<uint32_t>(t),
                     [&](uint32_t n) { touches = touches || table.coverage[n] != 0; });
        return touches;
    });
    for (const uint32_t t : ring)
        visited[t] = 1;
    std::vector<uint32_t> sources;
    for (int r = 0; r < 8 && !ring.empty(); ++r) {
        sources.resize(ring.size());
        parallelFor(
            0, ring.size(),
            [&](std::size_t i) {
                const uint32_t t = ring[i];
                const int64_t x = t % static_cast<uint32_t>(w), y = t / static_cast<uint32_t>(w);
                int64_t best = -1, bestDistance = 0;
                // Candidates are only the owners of the side neighbours. The nearest wins and ties
                // go to the lower index, so visiting order has no effect. For texel (5, 5), an
                // owner at (3, 5) has squared distance 4 and one at (4, 4) has 2, so the latter is
                // taken.
                forNeighbors(t, [&](uint32_t n) {
                    const int32_t o = owner[n];
                    if (o < 0)
                        return;
                    const int64_t ox = o % w - x, oy = o / w - y;
                    const int64_t d = ox * ox + oy * oy;
                    if (best < 0 || d < bestDistance || (d == bestDistance && o < best))
                        best = o, bestDistance = d;
                });
                // `best` is not -1 here: each ring texel touches a covered texel or one of the
                // previous ring, whose owners are already set.
                sources[i] = static_cast<uint32_t>(best);
            },
            1024);
        // Owners are written only after the parallel loop, so no task sees a source chosen in the
        // same ring.
        for (std::size_t i = 0; i < ring.size(); ++i) {
            owner[ring[i]] = static_cast<int32_t>(sources[i]);
            table.gutterTexels.push_back(ring[i]);
            table.gutterSources.push_back(sources[i]);
        }
        std::vector<uint32_t> next;
        for (const uint32_t t : ring)
            forNeighbors(t, [&](uint32_t n) {
                if (owner[n] < 0 && !visited[n]) {
                    visited[n] = 1;
                    next.push_back(n);
                }
            });
        ring.swap(next);
    }
    // Texels were appended ring by ring; sorting them lets `sourceTexel` use binary search. One
    // permutation is applied to both arrays so each source stays with its texel.
    std::vector<uint32_t> order(table.gutterTexels.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return table.gutterTexels[a] < table.gutterTexels[b];
    });
    std::vector<uint32_t> sortedTexels(order.size()), sortedSources(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sortedTexels[i] = table.gutterTexels[order[i]];
        sortedSources[i] = table.gutterSources[order[i]];
    }
    table.gutterTexels.swap(sortedTexels);
    table.gutterSources.swap(sortedSources);
}

} // namespace

// The order matters: the grid needs the coverage count and positions, and `findTexelEdges` gets
// the table with its topology already set. The gutter only asks whether coverage is nonzero, so
// both covered states count.
std::shared_ptr<TexelTable> TexelTable::build(const ScalpMesh& scalp, int32_t width,
                                              int32_t height) {
    auto table = std::make_shared<TexelTable>();
    table->width = width;
    table->height = height;
    rasterize(*table, scalp);
    buildGrid(*table);
    table->topology = sharedSurfaceTopology(scalp);
    detail::findTexelEdges(*table, scalp);
    buildGutter(*table);
    return table;
}

std::array<int32_t, 8> TexelTable::neighbors(uint64_t texel) const {
    std::array<int32_t, 8> result;
    result.fill(-1);
    if (texel >= coverage.size() || coverage[texel] == 0)
        return result;
    if (coverage[texel] == 2) {
        // Coverage 2 requires an entry in `edgeTexels`, so the search result is used without a
        // check. The entry at position 3 owns neighbours 24 to 31.
        const auto it = std::lower_bound(edgeTexels.begin(), edgeTexels.end(), texel);
        const auto at = static_cast<std::size_t>(it - edgeTexels.begin()) * 8;
        std::copy_n(edgeNeighbors.begin() + static_cast<std::ptrdiff_t>(at), 8, result.begin());
        return result;
    }
    const auto t = static_cast<int32_t>(texel);
    // Unchecked index arithmetic, valid only while texels with coverage 1 stay off the image's
    // outer rows and columns. With width 100, texel 250 gives 149, 150, 151, 249, 251, 349, 350
    // and 351.
    result = {t - width - 1, t - width,     t - width + 1, t - 1,
              t + 1,         t + width - 1, t + width,     t + width + 1};
    return result;
}

int64_t TexelTable::sourceTexel(uint64_t texel) const {
    if (texel >= coverage.size())
        return -1;
    if (coverage[texel] != 0)
        return static_cast<int64_t>(texel);
    const auto it = std::lower_bound(gutterTexels.begin(), gutterTexels.end(), texel);
    if (it == gutterTexels.end() || *it != texel)
        return -1;
    return gutterSources[static_cast<std::size_t>(it - gutterTexels.begin())];
}

uint64_t TexelTable::byteSize() const {
    return 12 * (samples.size() + positions.size()) + coverage.size() +
           4 * (cellStart.size() + cellTexels.size() + edgeTexels.size() + edgeNeighbors.size() +
                gutterTexels.size() + gutterSources.size());
}

std::shared_ptr<const TexelTable> sharedTexelTable(const ScalpMesh& scalp, int32_t width,
                                                   int32_t height) {
    // Must precede the size product below, whose unsigned casts would turn negative sizes huge.
    // The limit there admits 46340 x 46340 texels but not 46341 x 46341.
    if (width < 1 || height < 1)
        throw std::invalid_argument("TexturePaint: the image needs a positive size");
    if (scalp.cornerUvs().empty())
        throw std::invalid_argument("the scalp has no UVs to paint a texture map on");
    // Texel indices are stored in 32 bits.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > 0x7fffffffu)
        throw std::invalid_argument("TexturePaint: the image is too large");
    using Key = std::tuple<uint64_t, int32_t, int32_t>;
    // Size is part of the key, so 512 x 1024 and 1024 x 512 are separate tables.
    static detail::SharedBuildCache<Key, TexelTable> cache;
    return cache.get(Key{scalp.surfaceKey(), width, height}, [&] {
        return std::shared_ptr<const TexelTable>(TexelTable::build(scalp, width, height));
    });
}

} // namespace velloran
