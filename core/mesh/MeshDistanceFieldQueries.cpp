/*
 * Answers how near a point lies to the mesh surface, and how far to push it out, from a grid of
 * tiles split into blocks of 5x5x5 packed samples. A query first maps the point to a cell, then
 * tries the cheapest evidence first: the tile's bounds, the block's bounds, the eight corner
 * samples, and last, where the probe asks for it, a walk over the triangles themselves. In resolve
 * and resolveFromHints, 0 means leave the point alone, 1 that a push was written and 2 undecided.
 * Block lookups are remembered per thread and, for a march, in the caller's memo, both keyed by
 * field id and block coordinates.
 */
#include "mesh/CollisionProbe.h"
#include "mesh/FieldCellMemo.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/TriangleAdjacency.h"
#include "mesh/detail/axisCoordinate.h"
#include "mesh/detail/closestOnTriangle.h"
#include "mesh/detail/distanceFieldEncoding.h"
#include "mesh/detail/infinity.h"
#include "mesh/detail/pushRule.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

using Block = MeshDistanceField::Block;
using Tile = MeshDistanceField::Tile;

// The square root of 3, a cell's diagonal in cell edges. decideCell uses it as the most a distance
// can change between a corner and a point of the cell: 0.866 for cells of 0.5.
constexpr float kCellDiagonal = 1.7320508f;
// Offsets of a cell's corners from its first corner sample (bit 1 steps x, bit 2 y, bit 4 z),
// and their distances from corner 0 in cells.
constexpr int kCornerOffsets[8] = {0, 1, 5, 6, 25, 26, 30, 31};
constexpr float kCornerDistances[8] = {0.0f, 1.0f,       1.0f,       1.4142137f,
                                       1.0f, 1.4142137f, 1.4142137f, 1.7320508f};

// Consecutive points of a strand mostly fall in the same few blocks: a small per-thread cache
// skips the tile and block lookups. Entries of destroyed fields never match again because field
// ids are never reused (and 0 is never one).
struct CachedBlock {
    uint64_t fieldId = 0;
    int32_t bx = 0, by = 0, bz = 0;
    const Tile* tile = nullptr;
    // Entries are stored by resolve alone, once it has the block, so a matching entry gives a
    // block that is not null.
    const Block* block = nullptr;
};
thread_local CachedBlock blockCache[32];

// Unsigned arithmetic lets the sum wrap: block (0, 0, 1) gives -1, whose low five bits are slot
// 31, and (1, 2, 3) gives 7 + 26 - 3 = 30. Different blocks may share a slot and overwrite each
// other, so a reader has to compare the whole key.
CachedBlock& cacheEntry(int32_t bx, int32_t by, int32_t bz) {
    const uint32_t slot = 7u * static_cast<uint32_t>(bx) + 13u * static_cast<uint32_t>(by) -
                          static_cast<uint32_t>(bz);
    return blockCache[slot & 31u];
}

template <class T>
T lerp(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

template <class T>
T trilinear(const T (&v)[8], float fx, float fy, float fz) {
    // The corner order matters: entries 0 and 1 differ in x, pairs in y and the two halves in z,
    // as in kCornerOffsets. Eight values shrink to four along x, two along y and one along z.
    const T x0 = lerp(v[0], v[1], fx);
    const T x1 = lerp(v[2], v[3], fx);
    const T x2 = lerp(v[4], v[5], fx);
    const T x3 = lerp(v[6], v[7], fx);
    return lerp(lerp(x0, x1, fy), lerp(x2, x3, fy), fz);
}

// Writes a region's lower bounds into the probe and tells whether they alone clear the point.
bool clearedByBounds(float signedBound, float unsignedBound, float radius, float reach,
                     CollisionProbe* probe) {
    // The probe is written even when the answer is false, so a caller that goes on to finer data
    // must overwrite or reset these values.
    if (probe != nullptr) {
        probe->signedDistance = signedBound;
        probe->clearance = std::max(0.0f, unsignedBound);
    }
    // Either the surface is farther than reach, or the signed distance is at least radius already.
    // One bound is enough.
    return reach < unsignedBound || radius <= signedBound;
}

// The cell of p without its tile and block; false when the grid is empty or p lies outside the
// sample box.
bool locateCell(const MeshDistanceField& field, const Vec3f& p, MeshDistanceField::CellRef& ref) {
    if (field.gridEmpty())
        return false;
    // Unsigned: a cell inside the grid counts from 0, so blocks and places in them are shifts.
    uint32_t cell[3];
    float fraction[3];
    for (int k = 0; k < 3; ++k) {
        // Samples sit at half-cell positions, hence the -0.5. With cells of 0.5 and a coordinate
        // of 1.6, g is 2.7: the lower corner is sample 2, at 1.25, and the fraction is 0.7. If
        // cellMin is -4, this is cell 6, which is place 2 in block 1.
        const float g = field.inverseCellSize * detail::axisCoordinate(p, k) - 0.5f;
        // Written as a negated range test so that a NaN coordinate is refused too, before the
        // conversion to an integer below.
        if (!(field.cellMin[k] <= g && g < field.cellMax[k]))
            return false;
        const float f = std::floor(g);
        fraction[k] = std::clamp(g - f, 0.0f, 1.0f);
        cell[k] = static_cast<uint32_t>(static_cast<int32_t>(f - field.cellMin[k]));
    }
    ref.bx = static_cast<int32_t>(cell[0] >> 2);
    ref.by = static_cast<int32_t>(cell[1] >> 2);
    ref.bz = static_cast<int32_t>(cell[2] >> 2);
    // A block has 4 cells but 5 samples per axis, so the upper corners of its last cells are still
    // its own. Place (2, 1, 3) gives 2 + 5 + 75 = 82; the largest, 93, plus the last corner offset
    // 31 is 124, the last of 125 samples.
    ref.s0 = static_cast<int32_t>((cell[0] & 3u) + 5u * (cell[1] & 3u) + 25u * (cell[2] & 3u));
    ref.fx = fraction[0];
    ref.fy = fraction[1];
    ref.fz = fraction[2];
    return true;
}

// The located cell's tile, and its block when the thread's cache knows it.
void lookUpBlock(const MeshDistanceField& field, MeshDistanceField::CellRef& ref) {
    const CachedBlock& cached = cacheEntry(ref.bx, ref.by, ref.bz);
    if (cached.fieldId == field.id && cached.bx == ref.bx && cached.by == ref.by &&
        cached.bz == ref.bz) {
        ref.tile = cached.tile;
        ref.block = cached.block;
    } else {
        ref.tile = &field.tileAt(ref.bx, ref.by, ref.bz);
        // A null block tells the caller to fetch it with blockAt. It is left open here because the
        // bounds of a far tile may settle the query without it.
        ref.block = nullptr;
    }
}

// locate through the march's memo: the block lookup only when p left the remembered block.
bool locateRemembered(const MeshDistanceField& field, const Vec3f& p,
                      MeshDistanceField::CellRef& ref, FieldCellMemo& memo) {
    if (!locateCell(field, p, ref))
        return false;
    // The remembered block can still be null when the tile's bounds answered the earlier query;
    // resolve fills it in once it is needed.
    if (memo.fieldId == field.id && memo.bx == ref.bx && memo.by == ref.by && memo.bz == ref.bz) {
        ref.tile = memo.tile;
        ref.block = memo.block;
        return true;
    }
    lookUpBlock(field, ref);
    memo.fieldId = field.id;
    memo.bx = ref.bx;
    memo.by = ref.by;
    memo.bz = ref.bz;
    memo.tile = ref.tile;
    memo.block = ref.block;
    // The remembered corners belong to the previous block. Without this, a cell at the same place
    // in the new block would match and reuse them.
    memo.s0 = -1;
    return true;
}

// The cell's eight corner words, computing missing ones, and their extremes.
void loadCorners(const MeshDistanceField& field, const Block& block, int32_t s0,
                 FieldCellCorners& corners) {
    uint64_t* words = corners.words;
    bool complete = true;
    for (int i = 0; i < 8; ++i) {
        words[i] = block.samples[s0 + kCornerOffsets[i]].load(std::memory_order_acquire);
        // Words from kSampleBeingComputed upwards hold no finished sample. A single one sends all
        // eight corners through sample() below.
        complete = complete && words[i] < detail::kSampleBeingComputed;
    }
    if (!complete) {
        const float h = field.cellSize;
        // Corner 0 goes first, without a limit or a hint, because its distance and triangle narrow
        // the work for the other seven.
        words[0] = field.sample(block, s0, detail::kInfinity, -1);
        const float d0 = detail::sampleUnsignedDistance(words[0]);
        const int32_t hint = block.sampleTriangles[s0];
        // Grows with the size of the coordinates, as the rounding error of float positions does.
        const float slack = (std::fabs(block.corner.x) + std::fabs(block.corner.y) +
                             std::fabs(block.corner.z) + 1.0f) *
                            1e-5f;
        for (int i = 1; i < 8; ++i) {
            // Another corner can be no farther from the surface than corner 0 is, plus the way
            // between them. With h = 0.5 and d0 = 0.2, corner 7 gets (0.866 + 0.2) * 1.001, about
            // 1.067, plus the slack.
            const float limit = std::isinf(d0) ? detail::kInfinity
                                               : (kCornerDistances[i] * h + d0) * 1.001f + slack;
            words[i] = field.sample(block, s0 + kCornerOffsets[i], limit, hint);
        }
    }

    // Taken on the stored bits: both decodings are monotonic, so an extreme decodes to the
    // extreme of the decoded values.
    int16_t lowestQuanta = std::numeric_limits<int16_t>::max();
    uint16_t lowestHalf = std::numeric_limits<uint16_t>::max();
    uint16_t highestHalf = 0;
    for (int i = 0; i < 8; ++i) {
        lowestQuanta = std::min(lowestQuanta, detail::sampleQuanta(words[i]));
        lowestHalf = std::min(lowestHalf, detail::sampleHalf(words[i]));
        highestHalf = std::max(highestHalf, detail::sampleHalf(words[i]));
    }
    corners.lowestSigned = detail::quantaToDistance(lowestQuanta, field.quantum);
    corners.lowestUnsigned = detail::halfToFloat(lowestHalf);
    corners.highestUnsigned = detail::halfToFloat(highestHalf);
    // The corners may be a memo's, still holding values decoded for the previous cell, so every
    // decoded flag has to fall with the new words.
    corners.signedDecoded = false;
    corners.unsignedDecoded = false;
    corners.normalsDecoded = false;
    // Zero equals neither threshold used in decideCell, which forces a fresh check of the normals.
    corners.normalsCheckedAt = 0.0f;
}

// sampleCell's decisions on loaded corners, decoding what they first need into `corners`.
bool decideCell(const MeshDistanceField& field, FieldCellCorners& corners, float fx, float fy,
                float fz, float depth, float reach, float radius, float& distance, Vec3f& normal,
                bool& clear, CollisionProbe* probe) {
    // Returning false means that the samples cannot decide and the outputs are not to be used.
    // With true, either clear is set or distance and normal describe the push.
    const float h = field.cellSize;
    const float diag = h * kCellDiagonal;
    const float m = corners.lowestSigned;
    const float umin = corners.lowestUnsigned;
    const float umax = corners.highestUnsigned;
    const auto clearWhenFarAbove = [&] {
        // Two diagonals are taken off the lowest corner as a cautious bound for the whole cell.
        // With a diagonal of 0.866 and a radius of 0.1, the lowest corner must reach 1.832.
        if (m < 2.0f * diag + radius)
            return false;
        if (probe != nullptr)
            probe->signedDistance = m - 2.0f * diag;
        clear = true;
        return true;
    };

    // Most cells pass the first tests, which read only the extremes, and are clear by their
    // interpolated distance, before the lateral test.
    if (umin > reach + diag) {
        // Moving from a corner to the point loses at most one diagonal, so the surface stays
        // beyond reach: with reach 1 and diagonal 0.866, a lowest corner of 1.9 leaves at least
        // 1.034.
        clear = true;
        return true;
    }
    if (std::isinf(umax))
        return false;
    // Part of the cell may lie beyond reach, so interpolation is not used and only a large signed
    // distance can still clear the point.
    if (umax > reach - diag)
        return clearWhenFarAbove();
    // Too far below the surface for the samples to answer: with depth 3 and a diagonal of 0.866, a
    // lowest corner under -1.268 stays undecided.
    if (m < -field.narrowBand || m < 2.0f * diag - depth)
        return false;
    float* d = corners.d;
    if (!corners.signedDecoded) {
        for (int i = 0; i < 8; ++i)
            d[i] = detail::sampleSignedDistance(corners.words[i], field.quantum);
        corners.anySignedInfinite = std::any_of(d, d + 8, [](float x) { return std::isinf(x); });
        corners.signedSpreadTooWide = false;
        // A true distance changes by no more than the way travelled; half as much again is
        // tolerated. A larger jump means the corners do not measure one smooth stretch of surface,
        // and a blend would be meaningless. With h = 0.5 the limit for corner 7 is 1.299, so 0.8
        // against -0.6 fails.
        for (int i = 1; i < 8; ++i)
            if (std::fabs(d[0] - d[i]) > kCornerDistances[i] * 1.5f * h)
                corners.signedSpreadTooWide = true;
        corners.signedDecoded = true;
    }
    if (corners.anySignedInfinite)
        return clearWhenFarAbove();
    if (corners.signedSpreadTooWide)
        return false;

    distance = trilinear(corners.d, fx, fy, fz);
    if (probe != nullptr)
        probe->signedDistance = distance;
    if (radius <= distance) {
        clear = true;
        return true;
    }
    if (probe != nullptr && probe->lateralLimit > 0.0f) {
        if (!corners.unsignedDecoded) {
            for (int i = 0; i < 8; ++i)
                corners.u[i] = detail::sampleUnsignedDistance(corners.words[i]);
            corners.unsignedDecoded = true;
        }
        const float lateral = trilinear(corners.u, fx, fy, fz);
        // The nearest surface is then mostly sideways rather than along the normal. With a limit
        // of 0.3, a lateral distance of 0.5 and a signed distance of -0.1, both tests pass and the
        // point is left alone.
        if (lateral > probe->lateralLimit && lateral > 2.0f * std::fabs(distance)) {
            clear = true;
            return true;
        }
    }

    const Vec3f* n = corners.n;
    if (!corners.normalsDecoded) {
        for (int i = 0; i < 8; ++i)
            corners.n[i] = detail::sampleNormal(corners.words[i]);
        corners.normalsDecoded = true;
    }
    // Squared cosines, 0.9 and 0.999, which allow about 26 and 2.6 degrees between normals.
    // Comparing squares avoids square roots, but loses the sign, so the loop also requires a
    // positive cosine; that rejects zero-length normals as well.
    const float c2 = probe != nullptr && probe->looseNormals ? 0.81f : 0.998001f;
    // The memo can serve probes with different settings, so the stored verdict counts only for the
    // threshold it was made with.
    if (corners.normalsCheckedAt != c2) {
        const float n0Squared = lengthSquared(n[0]);
        corners.normalsAgree = true;
        for (int i = 1; i < 8 && corners.normalsAgree; ++i) {
            const float cosine = dot(n[0], n[i]);
            corners.normalsAgree =
                cosine > 0.0f && !(cosine * cosine < c2 * lengthSquared(n[i]) * n0Squared);
        }
        corners.normalsCheckedAt = c2;
    }
    if (!corners.normalsAgree)
        return false;
    // Every corner normal has a positive dot product with the first, so the blend cannot cancel to
    // zero before it is normalized.
    normal = normalized(trilinear(corners.n, fx, fy, fz));
    clear = false;
    return true;
}

// sampleCell through the march's memo, whose block is `block`: the corners are loaded and
// decoded once per cell.
bool sampleRemembered(const MeshDistanceField& field, const Block& block,
                      const MeshDistanceField::CellRef& ref, FieldCellMemo& memo, float depth,
                      float reach, float radius, float& distance, Vec3f& normal, bool& clear,
                      CollisionProbe* probe) {
    if (memo.s0 != ref.s0) {
        // While loading, the memo names no cell, so a load ended by an exception leaves no
        // half-filled corners that a later query could match.
        memo.s0 = -1;
        loadCorners(field, block, ref.s0, memo.corners);
        memo.s0 = ref.s0;
    }
    return decideCell(field, memo.corners, ref.fx, ref.fy, ref.fz, depth, reach, radius, distance,
                      normal, clear, probe);
}

} // namespace

bool MeshDistanceField::locate(const Vec3f& p, CellRef& ref) const {
    if (!locateCell(*this, p, ref))
        return false;
    lookUpBlock(*this, ref);
    return true;
}

bool MeshDistanceField::sampleCell(const Block& block, int32_t s0, float fx, float fy, float fz,
                                   float depth, float reach, float radius, float& distance,
                                   Vec3f& normal, bool& clear, CollisionProbe* probe) const {
    FieldCellCorners corners;
    loadCorners(*this, block, s0, corners);
    return decideCell(*this, corners, fx, fy, fz, depth, reach, radius, distance, normal, clear,
                      probe);
}

int32_t MeshDistanceField::resolve(const Vec3f& p, float radius, float depth, float reach,
                                   Vec3f& push, CollisionProbe* probe) const {
    // Besides permitting the triangle search, this proves that probe is not null wherever it is
    // dereferenced without a test further down.
    const bool fallbackAllowed = probe != nullptr && probe->exact && !gridEmpty();
    if (reach > band)
        return 2;
    FieldCellMemo* memo = probe != nullptr ? probe->cells : nullptr;
    CellRef ref;
    if (!(memo != nullptr ? locateRemembered(*this, p, ref, *memo) : locate(p, ref))) {
        if (!fallbackAllowed)
            return 2;
        // Outside the sample box the point is reported as having no surface within reach; minus
        // infinity says that nothing is known about the signed distance.
        probe->clearance = reach;
        probe->signedDistance = -detail::kInfinity;
        return 0;
    }
    const Tile& tile = *ref.tile;
    if (tile.far && clearedByBounds(tile.signedBound, tile.unsignedBound, radius, reach, probe))
        return 0;
    const Block* block = ref.block;
    if (block == nullptr) {
        block = &blockAt(tile, ref.bx, ref.by, ref.bz);
        // Stored for later queries of this thread, and in the memo too, since locateRemembered may
        // have recorded a null block there.
        cacheEntry(ref.bx, ref.by, ref.bz) = {id, ref.bx, ref.by, ref.bz, &tile, block};
        if (memo != nullptr)
            memo->block = block;
    }

    int32_t hints[8];
    if (block->near) {
        if (probe != nullptr) {
            if (clearedByBounds(block->signedBound, block->unsignedBound, radius, reach, probe))
                return 0;
            // Replaces the bounds just written with values that claim nothing, because decideCell
            // can return without touching the probe.
            probe->signedDistance = -detail::kInfinity;
            probe->clearance = 0.0f;
        }
        float distance = 0.0f;
        Vec3f normal;
        bool clear = false;
        const bool decided = memo != nullptr
                                 ? sampleRemembered(*this, *block, ref, *memo, depth, reach, radius,
                                                    distance, normal, clear, probe)
                                 : sampleCell(*block, ref.s0, ref.fx, ref.fy, ref.fz, depth, reach,
                                              radius, distance, normal, clear, probe);
        if (decided) {
            if (clear)
                return 0;
            // A decided point that is not clear has a distance below radius, so the push points
            // along the normal: radius 0.1 and distance -0.02 move it by 0.12.
            push = normal * (radius - distance);
            return 1;
        }
        if (!fallbackAllowed)
            return 2;
        for (int i = 0; i < 8; ++i)
            hints[i] = block->sampleTriangles[ref.s0 + kCornerOffsets[i]];
    } else {
        if (clearedByBounds(block->signedBound, block->unsignedBound, radius, reach, probe))
            return 0;
        if (!fallbackAllowed)
            return 2;
        // The far block's own triangle and those of its neighbours on the cell's side.
        const int32_t b[3] = {ref.bx, ref.by, ref.bz};
        // Undoes the packing of s0: 82 gives 82 % 5 = 2, 16 % 5 = 1 and 82 / 25 = 3.
        const int32_t inBlock[3] = {ref.s0 % 5, (ref.s0 / 5) % 5, ref.s0 / 25};
        hints[0] = block->triangle;
        for (int i = 1; i < 8; ++i) {
            int32_t nb[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                // The bits of i choose the axes to step along, towards the half of the block that
                // holds the cell: places 0 and 1 step down, 2 and 3 step up. The seven values of i
                // thus cover the blocks that share the nearest block corner.
                const int32_t step = (i >> k) & 1 ? (inBlock[k] <= 1 ? -1 : 1) : 0;
                nb[k] = b[k] + step;
                inside = inside && nb[k] >= 0 && nb[k] < 4 * tileCount[k];
            }
            hints[i] = -1;
            if (!inside)
                continue;
            const Tile& neighbour = tileAt(nb[0], nb[1], nb[2]);
            // Another tile that is far contributes no hint. The point's own tile does even when
            // far, as its bounds did not settle the query.
            if (&neighbour == &tile || !neighbour.far)
                hints[i] = blockAt(neighbour, nb[0], nb[1], nb[2]).triangle;
        }
    }
    return resolveFromHints(p, hints, 8, radius, depth, reach, push, *probe);
}

int32_t MeshDistanceField::resolveFromHints(const Vec3f& p, const int32_t* hints, int count,
                                            float radius, float depth, float reach, Vec3f& push,
                                            CollisionProbe& probe) const {
    const TriangleAdjacency& adj = adjacency();
    const auto& spheres = adj.triangleSpheres;
    const int32_t triangleCount = static_cast<int32_t>(spheres.size());
    float bestSquared = FLT_MAX;
    // With this start the squared cull radius below overflows to infinity, so no triangle is
    // culled before there is a first hit.
    float best = std::sqrt(bestSquared);
    SurfacePoint bestHit;
    // Once the list is full, further vertices are no longer recorded. Their triangles may be
    // tested again, which costs time but does not change the best hit.
    int32_t visited[16];
    int visitedCount = 0;
    const auto isVisited = [&](int32_t v) {
        return std::find(visited, visited + visitedCount, v) != visited + visitedCount;
    };
    const auto visit = [&](int32_t t) {
        bool improved = false;
        for (const int32_t v : spheres[static_cast<size_t>(t)].corners) {
            if (isVisited(v))
                continue;
            // The triangles around vertex v occupy the entries from its own offset up to the next
            // vertex's offset.
            for (int32_t k = adj.vertexOffsets[static_cast<size_t>(v)];
                 k < adj.vertexOffsets[static_cast<size_t>(v) + 1]; ++k) {
                const int32_t j = adj.vertexTriangles[static_cast<size_t>(k)];
                const TriangleSphere& sphere = spheres[static_cast<size_t>(j)];
                const float d = lengthSquared(p - sphere.centre);
                // A triangle inside a sphere of radius boundRadius has no point nearer than the
                // centre's distance less that radius. With best 0.3 and radius 0.2, a centre
                // farther than about 0.5 cannot improve the hit; the factor 1.0002 absorbs
                // rounding. Centres beyond cullRadiusSquared skip this test and are measured
                // exactly.
                const float reachable = best + sphere.boundRadius;
                if (d <= sphere.cullRadiusSquared && d > reachable * reachable * 1.0002f)
                    continue;
                // Such a triangle was already measured or culled around the visited corner, and
                // best has only shrunk since.
                if (std::any_of(sphere.corners.begin(), sphere.corners.end(), isVisited))
                    continue;
                const SurfacePoint hit =
                    detail::closestOnTriangle(*mesh, p, static_cast<size_t>(j));
                const float squared = lengthSquared(p - hit.position);
                if (squared < bestSquared) {
                    bestSquared = squared;
                    best = std::sqrt(squared);
                    bestHit = hit;
                    improved = true;
                }
            }
            // Recorded only after the loop: every triangle around v has v as a corner, so marking
            // it earlier would make the test above skip them all.
            if (visitedCount < 16)
                visited[visitedCount++] = v;
        }
        return improved;
    };

    for (int i = 0; i < count; ++i) {
        const int32_t t = hints[i];
        // Negative hints mean none, and a triangle named by several corners is visited only at its
        // first mention.
        if (t < 0 || t >= triangleCount || std::find(hints, hints + i, t) != hints + i)
            continue;
        visit(t);
    }
    // Walks over the surface, each round searching around the best triangle so far. It stops when
    // a round brings no strictly smaller distance, or after 32 rounds, so the result is the
    // nearest point found by this local search.
    for (int improvements = 0; bestHit.location.face >= 0 && improvements < 32; ++improvements)
        if (!visit(bestHit.location.face))
            break;

    if (bestHit.location.face >= 0 && bestSquared < reach * reach) {
        const Vec3f n = mesh->normalAt(bestHit.location);
        const Vec3f offset = p - bestHit.position;
        // f is the height along the surface normal and e the straight distance; they part where
        // the nearest point is on an edge or border and the offset leans away from the normal.
        const float f = dot(offset, n);
        const float e = length(offset);
        probe.signedDistance = f;
        probe.clearance = e;
        if (detail::leftAlone(f, e, radius, depth, &probe))
            return 0;
        push = n * (radius - f);
        return 1;
    }
    probe.clearance = reach;
    probe.signedDistance = -detail::kInfinity;
    return 0;
}

bool MeshDistanceField::closestSurface(const Vec3f& p, float& distance, Vec3f& normal) const {
    CellRef ref;
    if (!locate(p, ref) || ref.tile->far)
        return false;
    const Block& block = ref.block ? *ref.block : blockAt(*ref.tile, ref.bx, ref.by, ref.bz);
    if (!block.near)
        return false;
    float d = 0.0f;
    Vec3f n;
    bool clear = false;
    // An infinite radius keeps finite distances from counting as clear, so clear can only mean
    // that the surface lies beyond the band. The outputs are untouched on every false return.
    if (!sampleCell(block, ref.s0, ref.fx, ref.fy, ref.fz, band, band, detail::kInfinity, d, n,
                    clear, nullptr) ||
        clear)
        return false;
    distance = d;
    normal = n;
    return true;
}

bool MeshDistanceField::distanceBounds(const Vec3f& p, float slack, float& signedBound,
                                       float& unsignedBound) const {
    CellRef ref;
    if (locate(p, ref)) {
        float s = ref.tile->signedBound;
        float u = ref.tile->unsignedBound;
        if (!ref.tile->far) {
            const Block& block =
                ref.block ? *ref.block : blockAt(*ref.tile, ref.bx, ref.by, ref.bz);
            s = block.signedBound;
            u = block.unsignedBound;
        }
        // The unsigned bound loses slack once, so it still holds for a point moved that far; the
        // signed bound gives up twice as much. With slack 0.25, bounds of 1 become 0.5 and 0.75.
        signedBound = s - 2.0f * slack;
        unsignedBound = u - slack;
        return true;
    }
    if (gridEmpty())
        return false;
    float outside = -detail::kInfinity;
    for (int k = 0; k < 3; ++k) {
        const float lo = detail::axisCoordinate(origin, k);
        const float hi = lo + static_cast<float>(tileCount[k]) * tileSize;
        // The largest overshoot on any axis, negative inside the box: for a box from 0 to 8 and a
        // point at (9.5, 3, 3) it is 1.5.
        outside = std::max(
            {outside, lo - detail::axisCoordinate(p, k), detail::axisCoordinate(p, k) - hi});
    }
    // Far enough out that moving by slack still leaves more than a cell to the grid. The sign
    // remains unknown, hence minus infinity; points in the strip closer to the border get no
    // bounds.
    if (outside > slack + cellSize) {
        signedBound = -detail::kInfinity;
        unsignedBound = detail::kInfinity;
        return true;
    }
    return false;
}

} // namespace velloran
