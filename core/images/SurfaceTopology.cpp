/*
 * Turns a triangle mesh into the connectivity that painting walks over. Points closer than a tiny
 * fraction of the mesh size are first welded through a hash grid, so triangles that merely share
 * positions count as neighbours. Edges keyed by welded vertices are then sorted to pair triangles,
 * and pairs whose UVs also agree are merged into islands with union-find. The radius search floods
 * outwards over those links, and a process-wide cache hands out finished topologies by surface
 * key.
 */
#include "images/SurfaceTopology.h"

#include "images/detail/SharedBuildCache.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SurfaceFront.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velloran {

namespace {

// Cell coordinate of one axis, at least 1 so the cells around it never go below 0; 21 bits.
uint64_t weldCell(float coordinate, float minimum, float eps) {
    const int64_t c = detail::floorToInt64((coordinate - minimum) / eps);
    // Cells run from 1 to 2^21 - 2, so the neighbours one below and one above still fit 21 bits.
    return static_cast<uint64_t>(std::clamp<int64_t>(c, 0, (int64_t{1} << 21) - 3)) + 1;
}

// Packs three 21-bit coordinates without overlap: (1, 2, 0) gives 2 * 2097152 + 1 = 4194305.
uint64_t cellKey(uint64_t x, uint64_t y, uint64_t z) { return (((z << 21) + y) << 21) + x; }

// Union-find root with path halving: each step points a node at its grandparent, so later lookups
// get shorter. Even a plain query changes `parent`.
int32_t findRoot(std::vector<int32_t>& parent, int32_t t) {
    while (parent[static_cast<size_t>(t)] != t) {
        int32_t& p = parent[static_cast<size_t>(t)];
        p = parent[static_cast<size_t>(p)];
        t = p;
    }
    return t;
}

bool sameUv(const ScalpMesh::Uv& a, const ScalpMesh::Uv& b) {
    return std::fabs(a[0] - b[0]) <= 1e-6f && std::fabs(a[1] - b[1]) <= 1e-6f;
}

// The representatives registered per weld cell, in registration order: an open-addressing table
// of cell keys (0 is never a key) with linked lists through the points, and a bit filter small
// enough for the cache, since nearly all of the 27 cells a point looks at are empty.
class RepresentativeCells {
public:
    // At least twice as many slots as points leaves half the table free, so linear probing ends.
    // For 100 points there are 256 slots and 32 filter words.
    explicit RepresentativeCells(size_t points)
        : mask_(std::bit_ceil(std::max<size_t>(2 * points, 16)) - 1), keys_(mask_ + 1, 0),
          heads_(mask_ + 1, -1), tails_(mask_ + 1, -1), next_(points, -1),
          filter_((mask_ + 1) / 8, 0) {}

    // The first representative of the cell for which within(j) holds, or -1.
    template <class Within>
    int32_t firstWithin(uint64_t key, const Within& within) const {
        const uint64_t h = hashMix(key);
        const uint64_t bit = filterBit(h);
        if (!(filter_[bit >> 6] & (uint64_t{1} << (bit & 63))))
            return -1;
        // A lookup may ask for key 0, the cell (0, 0, 0) beside the lowest one; no slot holds it,
        // so the probe runs to a free slot and finds nothing.
        for (size_t slot = h & mask_; keys_[slot] != 0; slot = (slot + 1) & mask_) {
            if (keys_[slot] != key)
                continue;
            for (int32_t j = heads_[slot]; j >= 0; j = next_[static_cast<size_t>(j)])
                if (within(j))
                    return j;
            return -1;
        }
        return -1;
    }

    // A point may be added only once: its single `next_` entry ends the list at -1 until another
    // point is linked behind it.
    void add(uint64_t key, int32_t point) {
        const uint64_t h = hashMix(key);
        const uint64_t bit = filterBit(h);
        filter_[bit >> 6] |= uint64_t{1} << (bit & 63);
        size_t slot = h & mask_;
        while (keys_[slot] != 0 && keys_[slot] != key)
            slot = (slot + 1) & mask_;
        if (keys_[slot] == 0) {
            keys_[slot] = key;
            heads_[slot] = point;
        } else {
            next_[static_cast<size_t>(tails_[slot])] = point;
        }
        tails_[slot] = point;
    }

private:
    // Eight filter bits per table slot, from other bits of the hash than the slot's.
    uint64_t filterBit(uint64_t h) const { return (h >> 20) & (8 * mask_ + 7); }

    size_t mask_;
    std::vector<uint64_t> keys_;
    std::vector<int32_t> heads_;
    std::vector<int32_t> tails_;
    std::vector<int32_t> next_;
    std::vector<uint64_t> filter_;
};

struct EdgeRecord {
    uint64_t key;
    uint32_t edge; // 3 t + e
};

} // namespace

std::vector<int32_t> weldVertices(const std::vector<Vec3f>& points) {
    std::vector<int32_t> weld(points.size());
    if (points.empty())
        return weld;
    Vec3f lo = points[0], hi = points[0];
    for (const Vec3f& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    float eps = 1e-6f * length(hi - lo);
    if (!(eps >= 1e-20f))
        eps = 1e-20f;
    const float eps2 = eps * eps;
    RepresentativeCells cells(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3f& p = points[i];
        const uint64_t cx = weldCell(p.x, lo.x, eps), cy = weldCell(p.y, lo.y, eps),
                       cz = weldCell(p.z, lo.z, eps);
        int32_t found = -1;
        // Cells are `eps` wide, so a point within `eps` lies at most one cell away on each axis.
        // The scan stops at the first match in cell order, which need not be the nearest.
        for (uint64_t z = cz - 1; z <= cz + 1 && found < 0; ++z)
            for (uint64_t y = cy - 1; y <= cy + 1 && found < 0; ++y)
                for (uint64_t x = cx - 1; x <= cx + 1 && found < 0; ++x)
                    found = cells.firstWithin(cellKey(x, y, z), [&](int32_t j) {
                        return lengthSquared(points[static_cast<size_t>(j)] - p) <= eps2;
                    });
        if (found < 0) {
            // Only unmatched points are registered, so every entry of `weld` names a point that
            // maps to itself.
            found = static_cast<int32_t>(i);
            cells.add(cellKey(cx, cy, cz), found);
        }
        weld[i] = found;
    }
    return weld;
}

std::shared_ptr<SurfaceTopology> SurfaceTopology::build(const ScalpMesh& scalp) {
    auto topology = std::make_shared<SurfaceTopology>();
    SurfaceTopology& s = *topology;
    s.points = scalp.points();
    s.triangles = scalp.triangles();
    s.weld = weldVertices(s.points);
    const size_t n = s.triangles.size();
    s.adjacency.assign(n, {-1, -1, -1});

    std::vector<EdgeRecord> records;
    records.reserve(3 * n);
    for (size_t t = 0; t < n; ++t)
        for (int e = 0; e < 3; ++e) {
            const auto a = static_cast<uint32_t>(s.weld[static_cast<size_t>(s.triangles[t][e])]);
            const auto b =
                static_cast<uint32_t>(s.weld[static_cast<size_t>(s.triangles[t][(e + 1) % 3])]);
            // Edges collapsed by welding are left out. The smaller vertex goes into the high half
            // so direction does not matter: 7 to 3 and 3 to 7 both give (3 << 32) | 7.
            if (a != b)
                records.push_back({(uint64_t{std::min(a, b)} << 32) | std::max(a, b),
                                   static_cast<uint32_t>(3 * t + static_cast<size_t>(e))});
        }
    std::sort(records.begin(), records.end(), [](const EdgeRecord& x, const EdgeRecord& y) {
        return x.key != y.key ? x.key < y.key : x.edge < y.edge;
    });

    const std::vector<ScalpMesh::Uv>& uvs = scalp.cornerUvs();
    const bool hasUvs = !uvs.empty() && uvs.size() == 3 * n;
    std::vector<int32_t> parent;
    if (hasUvs) {
        parent.resize(n);
        for (size_t t = 0; t < n; ++t)
            parent[t] = static_cast<int32_t>(t);
    }
    // Each pass takes one run of equal keys; records[i + 1] belongs to the same edge only if the
    // run has two entries, hence the length test below.
    for (size_t i = 0; i + 1 < records.size();) {
        size_t j = i + 1;
        while (j < records.size() && records[j].key == records[i].key)
            ++j;
        const uint32_t q1 = records[i].edge, q2 = records[i + 1].edge;
        const uint32_t t1 = q1 / 3, t2 = q2 / 3;
        // A triangle whose corners weld to a, b, a holds one edge twice; the second test keeps it
        // from becoming its own neighbour.
        if (j - i >= 2 && t1 != t2) {
            s.adjacency[t1][q1 % 3] = static_cast<int32_t>(t2);
            s.adjacency[t2][q2 % 3] = static_cast<int32_t>(t1);
            if (hasUvs) {
                // Consistently wound neighbours run the shared edge in opposite directions, so the
                // corner of `t2` at the same welded vertex is found before UVs are compared. If
                // either end differs, the link stays but the islands are not merged here.
                const uint32_t c1 = q1 % 3;
                const int32_t w1 = s.weld[static_cast<size_t>(s.triangles[t1][c1])];
                uint32_t c2 = q2 % 3, c2Other = (q2 % 3 + 1) % 3;
                if (s.weld[static_cast<size_t>(s.triangles[t2][c2])] != w1)
                    std::swap(c2, c2Other);
                if (sameUv(uvs[3 * t1 + c1], uvs[3 * t2 + c2]) &&
                    sameUv(uvs[3 * t1 + (c1 + 1) % 3], uvs[3 * t2 + c2Other]))
                    parent[static_cast<size_t>(findRoot(parent, static_cast<int32_t>(t1)))] =
                        findRoot(parent, static_cast<int32_t>(t2));
            }
        }
        i = j;
    }
    s.islands.assign(n, 0);
    if (hasUvs)
        for (size_t t = 0; t < n; ++t)
            s.islands[t] = findRoot(parent, static_cast<int32_t>(t));
    return topology;
}

std::vector<int32_t> SurfaceTopology::trianglesWithin(int32_t start, const Vec3f& centre,
                                                      float radius,
                                                      std::vector<uint8_t>& flags) const {
    flags.assign(triangles.size(), 0);
    std::vector<int32_t> reached;
    if (start < 0 || static_cast<size_t>(start) >= triangles.size())
        return reached;
    const float r2 = radius * radius;
    flags[static_cast<size_t>(start)] = 1;
    reached.push_back(start);
    for (size_t i = 0; i < reached.size(); ++i)
        for (const int32_t n : adjacency[static_cast<size_t>(reached[i])]) {
            if (n < 0 || flags[static_cast<size_t>(n)])
                continue;
            const auto& tri = triangles[static_cast<size_t>(n)];
            if (pointTriangleDistanceSquared(centre, points[static_cast<size_t>(tri[0])],
                                             points[static_cast<size_t>(tri[1])],
                                             points[static_cast<size_t>(tri[2])]) > r2)
                continue;
            // Marked on acceptance only: a rejected triangle is measured again if met over another
            // edge, with the same outcome.
            flags[static_cast<size_t>(n)] = 1;
            reached.push_back(n);
        }
    return reached;
}

uint64_t SurfaceTopology::byteSize() const {
    return 12 * (points.size() + triangles.size() + adjacency.size()) +
           4 * (weld.size() + islands.size());
}

std::shared_ptr<const SurfaceTopology> sharedSurfaceTopology(const ScalpMesh& scalp) {
    // Islands depend on UVs too, so scalps may share a surface key only if points, triangles and
    // corner UVs agree.
    static detail::SharedBuildCache<uint64_t, SurfaceTopology> cache;
    return cache.get(scalp.surfaceKey(), [&] {
        return std::shared_ptr<const SurfaceTopology>(SurfaceTopology::build(scalp));
    });
}

} // namespace velloran
