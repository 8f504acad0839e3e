/*
 * Rebuilds polygon faces from runs of triangles, then renumbers their corners into vertices split
 * along UV seams. The first public function tests each run in parallel, sums the face sizes
 * serially, and lets each polygon write its own range of the output in a second parallel pass. The
 * second function needs the first one's mesh together with its face-vertex to corner map, through
 * which it looks up the UV of each face-vertex.
 */
#include "mesh/cagePolygons.h"

#include "strands/parallelFor.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace velloran {

namespace {

// The inner casts to uint32_t keep a negative b from sign-extending over the high half. So
// pairKey(v, 0) and pairKey(v, -1) are the lowest and highest keys with v on top: for v = 2,
// 0x0000000200000000 and 0x00000002FFFFFFFF.
constexpr uint64_t pairKey(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// The corner is the one at from, numbered 3t + c over the whole triangle array and not within the
// polygon.
struct DirectedEdge {
    int32_t from;
    int32_t to;
    int32_t corner;
};

// Scratch reused by every polygon of one cage build. Polygons of up to kSmallPolygon triangles
// (nearly all of them) are searched by linear scans; larger ones through sorted keys.
constexpr std::size_t kSmallPolygon = 8;

// One polygon's working state, filled by findDiskLoop. The small flag picks the search in every
// lookup, so it must be set first, and for large polygons the key vectors must be filled and
// sorted before the lookup that uses them.
struct DiskScratch {
    bool small = true;
    std::vector<DirectedEdge> edges;
    std::vector<uint64_t> edgeKeys; // sorted (from << 32) | to, large polygons only
    std::vector<DirectedEdge> boundary;
    std::vector<uint64_t> boundaryStarts; // sorted (from << 32) | position, large polygons only
    std::vector<int32_t> loopVertices;
    std::vector<int32_t> loopCorners;
    std::vector<uint64_t> loopPositions; // sorted (vertex << 32) | position, large polygons only

    bool hasEdge(int32_t from, int32_t to) const {
        if (small)
            return std::any_of(edges.begin(), edges.end(),
                               [&](const DirectedEdge& e) { return e.from == from && e.to == to; });
        return std::binary_search(edgeKeys.begin(), edgeKeys.end(), pairKey(from, to));
    }

    // The one boundary edge starting at v, or null when none or several do.
    const DirectedEdge* onlyBoundaryFrom(int32_t v) const {
        const DirectedEdge* found = nullptr;
        if (small) {
            for (const DirectedEdge& e : boundary)
                if (e.from == v) {
                    if (found)
                        return nullptr;
                    found = &e;
                }
            return found;
        }
        const auto first =
            std::lower_bound(boundaryStarts.begin(), boundaryStarts.end(), pairKey(v, 0));
        const auto last = std::upper_bound(first, boundaryStarts.end(), pairKey(v, -1));
        // The low half of the key is the edge's position in boundary. The pointer holds only until
        // boundary is next changed.
        return last - first == 1 ? &boundary[static_cast<uint32_t>(*first)] : nullptr;
    }

    // Position of vertex v on the loop, or -1 when it is not on it.
    int32_t loopPosition(int32_t v) const {
        // For large polygons this reads loopPositions, which only loopRepeatsAVertex fills, so
        // that must have run on the current loop.
        if (small) {
            const auto it = std::find(loopVertices.begin(), loopVertices.end(), v);
            return it == loopVertices.end() ? -1 : static_cast<int32_t>(it - loopVertices.begin());
        }
        const auto it = std::lower_bound(loopPositions.begin(), loopPositions.end(), pairKey(v, 0));
        // The lower bound may land on the next larger vertex when v is absent, hence the check of
        // the high half.
        if (it == loopPositions.end() || static_cast<int32_t>(*it >> 32) != v)
            return -1;
        return static_cast<int32_t>(static_cast<uint32_t>(*it));
    }

    // Besides answering, the large case leaves loopPositions sorted for loopPosition to search.
    bool loopRepeatsAVertex() {
        if (small) {
            // Searches only the entries before i; a find that stops short of i has met an earlier
            // copy.
            for (std::size_t i = 1; i < loopVertices.size(); ++i)
                if (std::find(
                        loopVertices.begin(), loopVertices.begin() + static_cast<std::ptrdiff_t>(i),
                        loopVertices[i]) != loopVertices.begin() + static_cast<std::ptrdiff_t>(i))
                    return true;
            return false;
        }
        loopPositions.clear();
        for (std::size_t i = 0; i < loopVertices.size(); ++i)
            loopPositions.push_back(pairKey(loopVertices[i], static_cast<int32_t>(i)));
        std::sort(loopPositions.begin(), loopPositions.end());
        for (std::size_t i = 1; i < loopPositions.size(); ++i)
            if ((loopPositions[i] >> 32) == (loopPositions[i - 1] >> 32))
                return true;
        return false;
    }
};

// Whether triangles [first, first + n) form one simple disk; fills the scratch's loop then.
bool findDiskLoop(std::span<const std::array<int32_t, 3>> triangles, std::size_t first,
                  std::size_t n, DiskScratch& s) {
    s.small = n <= kSmallPolygon;
    s.edges.clear();
    for (std::size_t t = first; t < first + n; ++t) {
        const std::array<int32_t, 3>& tri = triangles[t];
        for (int c = 0; c < 3; ++c)
            s.edges.push_back({tri[c], tri[(c + 1) % 3], static_cast<int32_t>(3 * t) + c});
    }
    if (!s.small) {
        s.edgeKeys.clear();
        for (const DirectedEdge& e : s.edges)
            s.edgeKeys.push_back(pairKey(e.from, e.to));
        std::sort(s.edgeKeys.begin(), s.edgeKeys.end());
    }
    s.boundary.clear();
    // An edge whose reverse is also present is interior and drops out. Triangles (0,1,2) and
    // (0,2,3) cancel 2-0 against 0-2, leaving 0-1, 1-2, 2-3 and 3-0. Triangles with opposite
    // windings do not cancel their shared edge.
    for (const DirectedEdge& e : s.edges)
        if (!s.hasEdge(e.to, e.from))
            s.boundary.push_back(e);
    // A polygon of n + 2 corners without inner vertices splits into n triangles. A closed fan of 4
    // triangles around a centre has 4 boundary edges instead of 6 and is refused here.
    const std::size_t loopLength = n + 2;
    if (s.boundary.size() != loopLength)
        return false;
    if (!s.small) {
        s.boundaryStarts.clear();
        for (std::size_t i = 0; i < s.boundary.size(); ++i)
            s.boundaryStarts.push_back(pairKey(s.boundary[i].from, static_cast<int32_t>(i)));
        std::sort(s.boundaryStarts.begin(), s.boundaryStarts.end());
    }

    s.loopVertices.clear();
    s.loopCorners.clear();
    // Starting at the first boundary edge makes the loop depend only on triangle order, and the
    // loop keeps the triangles' winding.
    const int32_t start = s.boundary.front().from;
    int32_t current = start;
    // The fixed step count ends the walk even if it circles a smaller loop. Such a walk visits
    // vertices twice, so the final repeat test refuses it.
    for (std::size_t step = 0; step < loopLength; ++step) {
        const DirectedEdge* e = s.onlyBoundaryFrom(current);
        if (!e)
            return false;
        s.loopVertices.push_back(current);
        s.loopCorners.push_back(e->corner);
        current = e->to;
    }
    return current == start && !s.loopRepeatsAVertex();
}

} // namespace

PolygonMesh cagePolygons(std::span<const std::array<int32_t, 3>> triangles,
                         std::span<const int32_t> polygonCounts,
                         std::vector<int32_t>& cornerFaceVertex,
                         std::vector<int32_t>& faceVertexCorner) {
    const std::size_t T = triangles.size();
    // Without counts every triangle is a polygon of its own.
    const std::size_t P = polygonCounts.empty() ? T : polygonCounts.size();
    const auto countOf = [&](std::size_t p) {
        return polygonCounts.empty() ? std::size_t{1} : static_cast<std::size_t>(polygonCounts[p]);
    };
    // Prefix sums: counts {2, 1} give {0, 2, 3}, so polygon p owns the triangles from entry p up
    // to entry p + 1.
    std::vector<std::size_t> firstTriangle(P + 1, 0);
    for (std::size_t p = 0; p < P; ++p)
        firstTriangle[p + 1] = firstTriangle[p] + countOf(p);

    // Pass 1, in parallel: which polygons are disks, with their loops parked in the slots of
    // their own triangles' corners and their corners' positions on the loop.
    cornerFaceVertex.assign(3 * T, -1);
    // Bytes and not vector<bool>, whose packed bits would make threads writing neighbouring
    // polygons race.
    std::vector<uint8_t> disk(P, 0);
    // A disk's n + 2 loop entries fit in its 3n corner slots, since n is at least 2 there: 4 of 6
    // for a quad.
    std::vector<int32_t> loopVertices(3 * T), loopCorners(3 * T);
    constexpr std::size_t kBlock = 1024;
    parallelFor(
        0, (P + kBlock - 1) / kBlock,
        [&](std::size_t block) {
            // One scratch per block lets its vectors keep their capacity from polygon to polygon
            // without being shared between threads.
            DiskScratch scratch;
            for (std::size_t p = block * kBlock; p < std::min(P, (block + 1) * kBlock); ++p) {
                const std::size_t first = firstTriangle[p], n = countOf(p);
                // A lone triangle comes out the same as a triangle face, so it skips the search.
                if (n < 2 || !findDiskLoop(triangles, first, n, scratch))
                    continue;
                // A corner off the loop would be lost from the merged face, so the run stays
                // triangles. Positions already written for it are overwritten in pass 2.
                bool onLoop = true;
                for (std::size_t t = first; t < first + n && onLoop; ++t)
                    for (int c = 0; c < 3 && onLoop; ++c) {
                        const int32_t position = scratch.loopPosition(triangles[t][c]);
                        onLoop = position >= 0;
                        cornerFaceVertex[3 * t + c] = position;
                    }
                if (!onLoop)
                    continue;
                disk[p] = 1;
                std::copy(scratch.loopVertices.begin(), scratch.loopVertices.end(),
                          loopVertices.begin() + static_cast<std::ptrdiff_t>(3 * first));
                std::copy(scratch.loopCorners.begin(), scratch.loopCorners.end(),
                          loopCorners.begin() + static_cast<std::ptrdiff_t>(3 * first));
            }
        },
        1);

    // Where each polygon's faces and face-vertices start.
    std::vector<std::size_t> faceBase(P + 1, 0), fvBase(P + 1, 0);
    // These sums must finish before pass 2, which takes its write ranges from them. Counts {2, 1}
    // with the first a disk give faceBase {0, 1, 2} and fvBase {0, 4, 7}.
    for (std::size_t p = 0; p < P; ++p) {
        const std::size_t n = countOf(p);
        faceBase[p + 1] = faceBase[p] + (disk[p] ? 1 : n);
        fvBase[p + 1] = fvBase[p] + (disk[p] ? n + 2 : 3 * n);
    }

    // Pass 2, in parallel: every polygon writes its own faces.
    PolygonMesh mesh;
    mesh.offsets.resize(faceBase[P] + 1);
    mesh.indices.resize(fvBase[P]);
    faceVertexCorner.resize(fvBase[P]);
    // Polygons write only the end offset of each of their faces, so the leading zero is set here.
    mesh.offsets[0] = 0;
    parallelFor(
        0, P,
        [&](std::size_t p) {
            const std::size_t first = firstTriangle[p], n = countOf(p);
            const int32_t base = static_cast<int32_t>(fvBase[p]);
            if (disk[p]) {
                for (std::size_t i = 0; i < n + 2; ++i) {
                    mesh.indices[base + i] = loopVertices[3 * first + i];
                    faceVertexCorner[base + i] = loopCorners[3 * first + i];
                }
                // Pass 1 left positions within the loop; adding the base makes them mesh-wide.
                // With base 4, position 2 becomes face-vertex 6. Several corners may share one
                // face-vertex.
                for (std::size_t c = 3 * first; c < 3 * (first + n); ++c)
                    cornerFaceVertex[c] += base;
                mesh.offsets[faceBase[p] + 1] = base + static_cast<int32_t>(n + 2);
                return;
            }
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t t = first + j;
                for (int c = 0; c < 3; ++c) {
                    const std::size_t fv = base + 3 * j + static_cast<std::size_t>(c);
                    cornerFaceVertex[3 * t + c] = static_cast<int32_t>(fv);
                    mesh.indices[fv] = triangles[t][c];
                    faceVertexCorner[fv] = static_cast<int32_t>(3 * t) + c;
                }
                mesh.offsets[faceBase[p] + j + 1] = base + static_cast<int32_t>(3 * (j + 1));
            }
        },
        4096);
    return mesh;
}

UvCage uvCagePolygons(const PolygonMesh& cage, std::span<const int32_t> faceVertexCorner,
                      std::span<const std::array<float, 2>> cornerUvs) {
    const std::vector<int32_t>& indices = cage.indices;
    const std::size_t fvCount = indices.size();
    // The vertex count comes from the highest index used; an empty cage gives 0 and an empty
    // result.
    std::size_t V = 0;
    for (const int32_t v : indices)
        V = std::max(V, static_cast<std::size_t>(v) + 1);

    // Comparing bits gives the sort a strict order even for NaN, and keeps 0.0 and -0.0 apart.
    const auto uvBits = [&](int32_t k) {
        const std::array<float, 2>& uv = cornerUvs[faceVertexCorner[k]];
        return pairKey(std::bit_cast<int32_t>(uv[0]), std::bit_cast<int32_t>(uv[1]));
    };

    // Face-vertices grouped by cage vertex; within a group, ordered by UV bits then index, so
    // each run's first entry is the lowest face-vertex of that key.
    std::vector<int32_t> groupStart(V + 1, 0);
    // Counts go one slot up so that the running sum turns them into starts: indices {0, 1, 2, 0,
    // 2, 3} give {0, 2, 3, 5, 6}.
    for (const int32_t v : indices)
        ++groupStart[v + 1];
    for (std::size_t v = 0; v < V; ++v)
        groupStart[v + 1] += groupStart[v];
    std::vector<int32_t> grouped(fvCount);
    {
        // The copy advances while filling; groupStart must stay intact to delimit the groups
        // below.
        std::vector<int32_t> cursor(groupStart.begin(), groupStart.end() - 1);
        for (std::size_t k = 0; k < fvCount; ++k)
            grouped[cursor[indices[k]]++] = static_cast<int32_t>(k);
    }
    std::vector<int32_t> representative(fvCount);
    parallelFor(
        0, V,
        [&](std::size_t v) {
            // Groups don't overlap and each face-vertex is in exactly one, so vertices can be
            // handled in parallel.
            int32_t* first = grouped.data() + groupStart[v];
            int32_t* last = grouped.data() + groupStart[v + 1];
            std::sort(first, last, [&](int32_t a, int32_t b) {
                const uint64_t ka = uvBits(a), kb = uvBits(b);
                return ka != kb ? ka < kb : a < b;
            });
            // Goes forward because each entry copies its predecessor's representative, which
            // carries the run's first entry to its end.
            for (int32_t* i = first; i < last; ++i)
                representative[*i] =
                    i > first && uvBits(*(i - 1)) == uvBits(*i) ? representative[*(i - 1)] : *i;
        },
        4096);

    UvCage uv;
    uv.polygons.offsets = cage.offsets;
    uv.polygons.indices.resize(fvCount);
    // Serial, since numbers follow first appearance. A representative is never above k, so its
    // index is already set when read: representatives {0, 1, 2, 0} give indices {0, 1, 2, 0} and
    // three values.
    for (std::size_t k = 0; k < fvCount; ++k) {
        const int32_t rep = representative[k];
        if (rep == static_cast<int32_t>(k)) {
            uv.polygons.indices[k] = static_cast<int32_t>(uv.values.size());
            uv.values.push_back(cornerUvs[faceVertexCorner[k]]);
        } else {
            uv.polygons.indices[k] = uv.polygons.indices[rep];
        }
    }
    return uv;
}

} // namespace velloran
