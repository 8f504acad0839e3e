/*
 * Finds scalp vertices that share a position and rewrites the field table so that each of them
 * lists the same triangles. Vertices are hashed into a grid of cells and joined by union-find,
 * whose parent array then drives the grouping. Each group's rings are merged and written back per
 * vertex, so a reader of the table indexes by vertex exactly as before. When nothing welds, the
 * incoming table is passed through without a copy.
 */
#include "gpu/weldedRings.h"

#include "mesh/ScalpMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace velloran::gpu {
namespace {

// Words of the field table locating the ring offsets and the ring lists.
constexpr std::size_t ringOffsetsWord = 17;
constexpr std::size_t ringListsWord = 18;

using Cell = std::array<int64_t, 3>;

// The second loop points every vertex on the path straight at the root, which keeps later lookups
// short.
uint32_t findRoot(std::vector<uint32_t>& parent, uint32_t i) {
    uint32_t root = i;
    while (parent[root] != root)
        root = parent[root];
    while (parent[i] != root) {
        const uint32_t next = parent[i];
        parent[i] = root;
        i = next;
    }
    return root;
}

// Union-find over the vertices within `tolerance` of each other; false when none weld.
bool weldVertices(const std::vector<Vec3f>& points, std::vector<uint32_t>& parent) {
    // Reads the first point unconditionally, so the caller must rule out an empty list first.
    Vec3f low = points[0];
    Vec3f high = points[0];
    for (const Vec3f& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The tolerance scales with the bounding box diagonal: a diagonal of 2 gives 2e-6. The lower
    // bound keeps the divisions in cellOf away from zero when all points coincide.
    const float tolerance = std::max(1e-6f * length(high - low), 1e-30f);
    const auto cellOf = [&](const Vec3f& p) {
        return Cell{int64_t(std::floor((p.x - low.x) / tolerance)),
                    int64_t(std::floor((p.y - low.y) / tolerance)),
                    int64_t(std::floor((p.z - low.z) / tolerance))};
    };
    parent.resize(points.size());
    for (uint32_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    std::map<Cell, std::vector<uint32_t>> grid;
    bool welded = false;
    for (uint32_t i = 0; i < points.size(); ++i) {
        const Cell own = cellOf(points[i]);
        // A cell is one tolerance wide, so a point within reach lies at most one cell away on each
        // axis.
        for (int64_t dz = -1; dz <= 1; ++dz)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    const auto placed = grid.find({own[0] + dx, own[1] + dy, own[2] + dz});
                    if (placed == grid.end())
                        continue;
                    for (const uint32_t j : placed->second) {
                        if (length(points[j] - points[i]) > tolerance)
                            continue;
                        const uint32_t a = findRoot(parent, j);
                        const uint32_t b = findRoot(parent, i);
                        if (a != b) {
                            // The lower index becomes the root. Welding chains: if 0 joins 1 and 1
                            // joins 2, all three share root 0 even when 0 and 2 are further apart
                            // than the tolerance.
                            parent[std::max(a, b)] = std::min(a, b);
                            welded = true;
                        }
                    }
                }
        // Added after the search, so a point meets only earlier ones and each pair is tested once.
        grid[own].push_back(i);
    }
    return welded;
}

} // namespace

std::shared_ptr<const std::vector<uint32_t>>
weldedRings(const std::shared_ptr<const std::vector<uint32_t>>& table, const ScalpMesh& scalp) {
    const std::vector<Vec3f>& points = scalp.points();
    std::vector<uint32_t> parent;
    if (points.empty() || !weldVertices(points, parent))
        return table;
    const std::size_t n = points.size();
    std::vector<std::vector<uint32_t>> groups(n);
    for (uint32_t i = 0; i < n; ++i)
        groups[findRoot(parent, i)].push_back(i);

    const std::vector<uint32_t>& old = *table;
    // The ring of v spans offsets[v] up to offsets[v + 1] in the ring list, so the table must have
    // been built for these same vertices.
    const uint32_t* offsets = old.data() + old[ringOffsetsWord];
    const uint32_t* rings = old.data() + old[ringListsWord];
    std::vector<uint32_t> newOffsets;
    std::vector<uint32_t> newRings;
    newOffsets.reserve(n + 1);
    std::vector<uint32_t> gathered;
    for (uint32_t v = 0; v < n; ++v) {
        newOffsets.push_back(static_cast<uint32_t>(newRings.size()));
        gathered.clear();
        for (const uint32_t member : groups[findRoot(parent, v)])
            gathered.insert(gathered.end(), rings + offsets[member], rings + offsets[member + 1]);
        // unique drops only neighbouring duplicates, hence the sort. Rings {4, 1} and {1, 7}
        // become {1, 4, 7} for both vertices.
        std::sort(gathered.begin(), gathered.end());
        gathered.erase(std::unique(gathered.begin(), gathered.end()), gathered.end());
        newRings.insert(newRings.end(), gathered.begin(), gathered.end());
    }
    // The closing entry gives the last vertex its end.
    newOffsets.push_back(static_cast<uint32_t>(newRings.size()));

    // Works on a copy because the input is shared and const. The new lists go at the end and the
    // old ones stay in place, so positions held in other words remain valid.
    auto welded = std::make_shared<std::vector<uint32_t>>(old);
    (*welded)[ringOffsetsWord] = static_cast<uint32_t>(welded->size());
    welded->insert(welded->end(), newOffsets.begin(), newOffsets.end());
    (*welded)[ringListsWord] = static_cast<uint32_t>(welded->size());
    welded->insert(welded->end(), newRings.begin(), newRings.end());
    return welded;
}

} // namespace velloran::gpu
