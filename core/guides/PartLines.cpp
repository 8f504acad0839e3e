/*
 * Resolves parts into polylines on a scalp and answers which line lies nearest a point and on
 * which side. The constructor stores rest points, normals, current points and a tree for each line
 * under one shared index. nearest searches the rest pose and returns line, segment and side;
 * awayDirection then uses that same line and segment on the current pose. A hit is therefore
 * meaningful only for the object that produced it.
 */
#include "guides/PartLines.h"

#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr std::size_t stackSize = 64;
constexpr uint32_t maxLeafSegments = 4;

// Squared: pruning and child order only need comparisons, and the tolerance covers rounding.
// Forced inline: a call per node cost a fifth of the query time.
[[gnu::always_inline]] inline float boxDistanceSquared(const PartBvhNode& node, const Vec3f& p) {
    // The gap along one axis, 0 between the bounds: for a box from 0 to 2 and p.x = 5 it is 3.
    const float dx = std::max(std::max(node.lo.x - p.x, 0.0f), p.x - node.hi.x);
    const float dy = std::max(std::max(node.lo.y - p.y, 0.0f), p.y - node.hi.y);
    const float dz = std::max(std::max(node.lo.z - p.z, 0.0f), p.z - node.hi.z);
    return dx * dx + dy * dy + dz * dz;
}

float largestAbsCoordinate(const Vec3f& p) {
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// The running answer of one query.
struct Nearest {
    int32_t line = -1;
    uint64_t segment = 0;
    float distance = std::numeric_limits<float>::max();
    float t = 0.0f;
};

void testSegments(const std::vector<Vec3f>& r, const PartBvhNode& node, int32_t line,
                  const Vec3f& p, Nearest& best) {
    for (uint32_t j = node.first; j < node.last; ++j) {
        const Vec3f d = r[j + 1] - r[j];
        const float dd = dot(d, d);
        // Repeated points make a segment of zero length; t = 0 then measures to its first point
        // instead of dividing by zero.
        const float t = dd > 0.0f ? std::clamp(dot(p - r[j], d) / dd, 0.0f, 1.0f) : 0.0f;
        const float dist = length(p - (r[j] + t * d));
        // An equal distance replaces the answer only for a lower line or segment, which makes the
        // result independent of the visiting order.
        const bool tieWins = dist == best.distance && best.line >= 0 &&
                             (line < best.line || (line == best.line && j < best.segment));
        if (dist < best.distance || tieWins)
            best = {line, j, dist, t};
    }
}

// Nearer child first, pruning on pop against the current best plus a tolerance; each stack
// entry keeps the squared box distance it was pushed with. The answer is the least (distance, line,
// segment) whatever the order, so the order only saves work.
void searchLine(const std::vector<PartBvhNode>& tree, const std::vector<Vec3f>& r, int32_t line,
                const Vec3f& p, float rootDistanceSquared, float tolerance, Nearest& best) {
    // Nodes and their distances in two arrays: a pair stored at once and read back in halves
    // stalls store forwarding.
    uint32_t nodes[stackSize];
    float distances[stackSize];
    nodes[0] = 0;
    distances[0] = rootDistanceSquared;
    std::size_t size = 1;
    while (size > 0) {
        --size;
        // Before the first hit best.distance is the largest float, so its square overflows to
        // infinity and nothing is pruned. Later the tolerance keeps boxes that tie with the best,
        // or seem slightly farther through rounding.
        const float reach = best.distance + tolerance;
        if (distances[size] > reach * reach)
            continue;
        const PartBvhNode& node = tree[nodes[size]];
        // Without room for two more entries an inner node is tested like a leaf. Its first and
        // last span the segments of both children, so the answer stays right and only costs more.
        if (node.left != 0 && size + 2 <= stackSize) {
            const float left = boxDistanceSquared(tree[node.left], p);
            const float right = boxDistanceSquared(tree[node.right], p);
            const bool leftFirst = left <= right;
            // The farther child goes underneath, so the nearer one is popped next and can shrink
            // the reach before the other is checked.
            nodes[size] = leftFirst ? node.right : node.left;
            distances[size] = leftFirst ? right : left;
            nodes[size + 1] = leftFirst ? node.left : node.right;
            distances[size + 1] = leftFirst ? left : right;
            size += 2;
            continue;
        }
        testSegments(r, node, line, p, best);
    }
}

} // namespace

Vec3f restFaceNormal(const ScalpMesh& scalp, const StrandRoot& location) {
    const std::vector<Vec3f>& rest = scalp.restPoints();
    if (rest.empty())
        return scalp.normalAt(location);
    // Indexes by face without a check, which is why the location must be valid.
    const ScalpMesh::Triangle& tri = scalp.triangles()[static_cast<std::size_t>(location.face)];
    const Vec3f n = cross(rest[tri[1]] - rest[tri[0]], rest[tri[2]] - rest[tri[0]]);
    const float len = length(n);
    return len > 0.0f ? n / len : scalp.normalAt(location);
}

uint32_t buildLineBvh(std::vector<PartBvhNode>& nodes, const std::vector<Vec3f>& points,
                      uint32_t first, uint32_t last) {
    // An index and not a reference, because the recursive calls append to nodes and may move its
    // storage.
    const auto index = static_cast<uint32_t>(nodes.size());
    PartBvhNode node;
    node.lo = node.hi = points[first];
    for (uint32_t i = first + 1; i <= last; ++i) {
        const Vec3f& q = points[i];
        node.lo = {std::min(node.lo.x, q.x), std::min(node.lo.y, q.y), std::min(node.lo.z, q.z)};
        node.hi = {std::max(node.hi.x, q.x), std::max(node.hi.y, q.y), std::max(node.hi.z, q.z)};
    }
    node.first = first;
    node.last = last;
    // Appended before its children, so in a tree built into an empty vector the root is node 0 and
    // a child index of 0 can mean a leaf.
    nodes.push_back(node);
    if (last - first <= maxLeafSegments)
        return index;
    // Points 0 to 9 split at 4 into 0 to 4, a leaf of four segments, and 4 to 9, which splits
    // again at 6. Sharing the middle point means no segment is lost or counted twice.
    const uint32_t mid = first + (last - first) / 2;
    const uint32_t left = buildLineBvh(nodes, points, first, mid);
    const uint32_t right = buildLineBvh(nodes, points, mid, last);
    nodes[index].left = left;
    nodes[index].right = right;
    return index;
}

PartLines::PartLines(const PartSet& parts, const ScalpMesh& scalp) {
    const uint64_t partsHash = partSetHash(parts);
    contentKey = hashCombine(partsHash, scalp.surfaceKey());
    restKey = hashCombine(hashCombine(partsHash, uint64_t{0x51DE}), scalp.restPoseKey());
    for (const PartSet::Part& part : parts.parts) {
        std::vector<Vec3f> rest, normals, current;
        for (const StrandRoot& location : part.points) {
            // A skipped point in the middle of a part joins its neighbours: the points on either
            // side of it become one segment.
            if (!scalp.isValidRoot(location))
                continue;
            const Vec3f q = scalp.positionAt(location);
            current.push_back(q);
            rest.push_back(scalp.restPositionAt(location, q));
            normals.push_back(restFaceNormal(scalp, location));
        }
        if (rest.size() < 2)
            continue;
        for (const Vec3f& r : rest)
            extent = std::max(extent, largestAbsCoordinate(r));
        std::vector<PartBvhNode> tree;
        // The tree and the extent both read rest, so they must come before it is moved from below.
        buildLineBvh(tree, rest, 0, static_cast<uint32_t>(rest.size() - 1));
        names.push_back(part.name);
        restPoints.push_back(std::move(rest));
        restNormals.push_back(std::move(normals));
        points.push_back(std::move(current));
        // The five lists grow together, once per kept part, so index i names the same line in
        // each. A dropped part shifts later lines, so a line index is not a part index.
        bvh.push_back(std::move(tree));
    }
}

PartHit PartLines::nearest(const Vec3f& p, const std::string& name) const {
    Nearest best;
    // Scales with the largest coordinate involved: an extent of 10 and a point within it give
    // 1.1e-4.
    const float tolerance = (std::max(extent, largestAbsCoordinate(p)) + 1.0f) * 1e-5f;
    const auto considered = [&](std::size_t i) { return name.empty() || names[i] == name; };
    // The line whose root box is nearest goes first: its answer prunes most other lines at their
    // root. Root distances are kept for up to 64 lines, else found again.
    constexpr std::size_t keptRoots = 64;
    float rootDistances[keptRoots];
    // Slots of lines that the name rules out are never filled, so this may be called only for
    // considered lines.
    const auto rootDistance = [&](std::size_t i) {
        return i < keptRoots ? rootDistances[i] : boxDistanceSquared(bvh[i][0], p);
    };
    std::size_t first = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!considered(i))
            continue;
        const float d = boxDistanceSquared(bvh[i][0], p);
        if (i < keptRoots)
            rootDistances[i] = d;
        // The first test must stay in front, as it stops rootDistance from being asked for a line
        // that does not exist.
        if (first == names.size() || d < rootDistance(first))
            first = i;
    }
    if (first == names.size())
        return {};
    const auto search = [&](std::size_t i) {
        searchLine(bvh[i], restPoints[i], static_cast<int32_t>(i), p, rootDistance(i), tolerance,
                   best);
    };
    search(first);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i != first && considered(i))
            search(i);
    PartHit hit;
    // Still -1 when no distance compared below the starting value, as with a NaN point.
    if (best.line < 0)
        return hit;
    hit.line = best.line;
    hit.segment = best.segment;
    hit.distance = best.distance;
    const std::vector<Vec3f>& r = restPoints[static_cast<std::size_t>(best.line)];
    // The last segment of r starts at r.size() - 2, so with 5 points it is segment 3. The hit
    // returned at an end still carries its line, segment and distance.
    const std::size_t j = best.segment;
    // Beyond either end of a line a point is on neither side.
    if ((j == 0 && best.t <= 0.0f) || (j + 2 == r.size() && best.t >= 1.0f))
        return hit;
    const std::vector<Vec3f>& n = restNormals[static_cast<std::size_t>(best.line)];
    const Vec3f normal = normalized((1.0f - best.t) * n[j] + best.t * n[j + 1]);
    const Vec3f d = r[j + 1] - r[j];
    const Vec3f h = r[j] + best.t * d;
    // The sign follows the line's direction: for a line along +x with normal +z the cross product
    // points to -y, so a point at y = 1 gets side -1. Reversing the point order swaps the sides.
    const float m = dot(p - h, cross(d, normal));
    hit.side = m > 0.0f ? 1 : (m < 0.0f ? -1 : 0);
    return hit;
}

Vec3f PartLines::awayDirection(const PartHit& hit, const Vec3f& normal) const {
    if (hit.line < 0 || hit.side == 0 || static_cast<std::size_t>(hit.line) >= points.size())
        return {};
    // Segment j joins the same two locations here as in restPoints, because the constructor adds
    // both positions together.
    const std::vector<Vec3f>& c = points[static_cast<std::size_t>(hit.line)];
    if (hit.segment + 1 >= c.size())
        return {};
    const std::size_t j = hit.segment;
    // Uses the same cross product order as nearest; swapping it would point away from the hit's
    // side.
    const Vec3f a = cross(c[j + 1] - c[j], normal);
    const float len = length(a);
    // Zero when the segment has collapsed on the current pose or runs along the normal; the
    // negated test also catches NaN.
    if (!(len > 0.0f))
        return {};
    return static_cast<float>(hit.side) * a / len;
}

} // namespace velloran
