#include "mesh/RaysFromPoint.h"

#include "mesh/ScalpBvh.h"
#include "mesh/detail/EightLaneEntries.h"
#include "mesh/detail/rayWalk.h"
#include "mesh/detail/underflowingDirection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

namespace velloran {

RaysFromPoint::RaysFromPoint(const ScalpMesh& mesh, const Vec3f& origin)
    : mesh_(&mesh), tree_(nullptr), origin_(origin) {
    if (mesh.triangles().empty())
        return;
    // Any tree answers alike (see hitsWithin): the fresh one, where a refitted mesh has it, is
    // the tighter.
    const ScalpMesh::FittedBvh& primary = mesh.bvh();
    tree_ = primary.refitted && mesh.hasFreshBvh() ? &mesh.freshBvh() : &primary;
    margin_ = queryMargin(tree_->scale, origin);
}

namespace {

// The visit of an any-hit walk: stops at the first hit before maxDistance, noting whether it
// lies outside its own triangle's box.
struct StopAtHit {
    float maxDistance;
    bool* artefact;

    [[gnu::always_inline]] bool operator()(uint32_t n, const uint32_t*,
                                           const detail::RayHits4& h) const {
        for (uint32_t i = 0; i < n; ++i) {
            const float t = h.t[i];
            if (!(t >= 0.0f && t < maxDistance))
                continue;
            if (!(h.inBox >> i & 1))
                *artefact = true;
            return false;
        }
        return true;
    }
};

bool walkWide(const ScalpMesh::FittedBvh& tree, const detail::SlabRay& ray,
              const StopAtHit& visit) {
    return detail::walkWideWithinFixedReach(
        tree, ray, visit, [&](const detail::WideNode& node) __attribute__((always_inline)) {
            return detail::wideEntries(node, ray, visit.maxDistance, nullptr);
        });
}

#if defined(__x86_64__)
// The same walk with the slab tests in 256-bit registers.
[[gnu::target("avx2")]] bool walkWideInAvx(const ScalpMesh::FittedBvh& tree,
                                           const detail::SlabRay& ray, const StopAtHit& visit) {
    return detail::walkWideWithinFixedReach(tree, ray, visit,
                                            detail::EightLaneEntries(ray, visit.maxDistance));
}

const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// A walk's answer, unless the hit that ended it is an artefact: then intersectRay's.
bool answerOf(bool hit, bool artefact, const ScalpMesh& mesh, const Vec3f& origin,
              const Vec3f& direction, float maxDistance) {
    if (!artefact)
        return hit;
    float t = 0.0f;
    return mesh.intersectRay(origin, direction, nullptr, &t) && t < maxDistance;
}

constexpr int packetRays = 8;

// Up to eight rays from one origin, a lane each, as the packet walk's slab tests read them; the
// rays themselves for the triangle tests.
struct RayPacket {
    using Lanes = float __attribute__((vector_size(32)));
    using Mask = int __attribute__((vector_size(32)));

    Lanes inverse[3], originInverse[3];
    const detail::SlabRay* rays[packetRays];
};

// The lanes whose ray enters slot k of a node grown by the margin within the reach, as bits:
// each lane takes EightLaneEntries' steps for its own ray on that slot, so the answers are the
// same bits.
[[gnu::always_inline]] inline unsigned
enteringLanes(const detail::WideNode& node, int k, const RayPacket& packet,
              RayPacket::Lanes lowMargin, RayPacket::Lanes highMargin, RayPacket::Lanes reach) {
    using Lanes = RayPacket::Lanes;
    Lanes tNear = Lanes{};
    Lanes tFar = reach;
    for (int a = 0; a < 3; ++a) {
        const Lanes lower =
            (node.lo[a][k] + lowMargin) * packet.inverse[a] - packet.originInverse[a];
        const Lanes upper =
            (node.hi[a][k] + highMargin) * packet.inverse[a] - packet.originInverse[a];
        const Lanes nearer = lower < upper ? lower : upper;
        const Lanes farther = upper > lower ? upper : lower;
        tNear = nearer > tNear ? nearer : tNear;
        tFar = farther < tFar ? farther : tFar;
    }
    const RayPacket::Mask entered = ~(tNear > tFar);
#if defined(__SSE2__)
    __m128 halves[2];
    std::memcpy(halves, &entered, sizeof halves);
    return static_cast<unsigned>(_mm_movemask_ps(halves[0]) | _mm_movemask_ps(halves[1]) << 4);
#else
    unsigned bits = 0;
    for (int i = 0; i < packetRays; ++i)
        bits |= static_cast<unsigned>(entered[i] & 1) << i;
    return bits;
#endif
}

// The any-hit walk of walkWideWithinFixedReach for the packet's rays in `lanes` together: a node
// is tested once for every ray that entered its parent's slot, and a leaf's triangles for each
// ray that entered the leaf, so each ray meets the boxes and triangles its own walk would, in
// another order, which the answer does not depend on (see hitsWithin). Returns the rays that hit
// and marks in `artefacts` those whose hit lies outside its triangle's box.
[[gnu::always_inline]] inline unsigned castPacket(const ScalpMesh::FittedBvh& tree,
                                                  const RayPacket& packet, unsigned lanes,
                                                  float margin, float maxDistance,
                                                  bool (&artefacts)[packetRays]) {
    using Lanes = RayPacket::Lanes;
    Lanes lowMargin, highMargin, reach;
    for (int i = 0; i < packetRays; ++i) {
        lowMargin[i] = -margin;
        highMargin[i] = margin;
        reach[i] = maxDistance;
    }
    const detail::WideNode* wide = tree.packed.wide.data();
    const detail::TriangleLanes* triangleLanes = tree.packed.lanes.data();
    struct Taken {
        uint32_t first, count;
        unsigned lanes;
    };
    // One more than the walk keeps, for the write of a slot that is not kept.
    Taken stack[detail::rayStackSize + 1];
    int top = 0;
    unsigned open = lanes; // rays not yet hit
    Taken taken{0, 0, lanes};
    for (;;) {
        taken.lanes &= open;
        if (taken.lanes != 0 && taken.count == 0) {
            const detail::WideNode& node = wide[taken.first];
            // Every slot tested and pushed without a branch on its answer, which the rays' own
            // boxes leave unpredictable; a slot no ray enters is written and not kept.
            unsigned in[detail::wideSlots];
            for (int k = 0; k < detail::wideSlots; ++k)
                in[k] = enteringLanes(node, k, packet, lowMargin, highMargin, reach);
            const int occupied = detail::occupiedSlots(node);
            for (int k = 0; k < detail::wideSlots; ++k) {
                const unsigned rays = occupied >> k & 1 ? in[k] & taken.lanes : 0u;
                const uint32_t first = rays != 0 ? node.first[k] : 0u;
                __builtin_prefetch(node.count[k] == 0 ? static_cast<const void*>(&wide[first])
                                                      : &triangleLanes[first]);
                stack[top] = {node.first[k], node.count[k], rays};
                top += rays != 0 ? 1 : 0;
            }
        } else if (taken.lanes != 0) {
            for (unsigned each = taken.lanes; each != 0; each &= each - 1) {
                const int i = __builtin_ctz(each);
                const StopAtHit visit{maxDistance, &artefacts[i]};
                if (!detail::visitWideLeaf(triangleLanes, taken.first, taken.count, *packet.rays[i],
                                           visit))
                    open &= ~(1u << i);
            }
        }
        if (top == 0)
            return lanes & ~open;
        taken = stack[--top];
    }
}

unsigned castPacketHere(const ScalpMesh::FittedBvh& tree, const RayPacket& packet, unsigned lanes,
                        float margin, float maxDistance, bool (&artefacts)[packetRays]) {
    return castPacket(tree, packet, lanes, margin, maxDistance, artefacts);
}

#if defined(__x86_64__)
// The same walk with each slot's eight rays in one 256-bit register.
[[gnu::target("avx2")]] unsigned castPacketInAvx(const ScalpMesh::FittedBvh& tree,
                                                 const RayPacket& packet, unsigned lanes,
                                                 float margin, float maxDistance,
                                                 bool (&artefacts)[packetRays]) {
    return castPacket(tree, packet, lanes, margin, maxDistance, artefacts);
}
#endif

// Room for a SlabRay, which is built in place.
union SlabRayRoom {
    SlabRayRoom() {}
    detail::SlabRay ray;
};

} // namespace

bool RaysFromPoint::hitsWithin(const Vec3f& direction, float maxDistance) const {
    const float directionLength = length(direction);
    if (directionLength == 0.0f) {
        if (const auto scaled = detail::underflowingDirection(direction))
            return hitsWithin(scaled->direction, std::ldexp(maxDistance, -scaled->exponent));
        return false;
    }
    if (tree_ == nullptr || !(maxDistance > 0.0f))
        return false;
    // Any tree answers alike: a hit inside its own triangle's box grown by the margin lies in
    // boxes the ray enters before it, and the first such hit before maxDistance ends the walk;
    // intersectRay's nearest hit is then before maxDistance too. A hit outside its own box is a
    // rounding artefact that intersectRay may or may not take as its nearest, so such a ray gets
    // intersectRay's own answer.
    const detail::SlabRay ray(origin_, direction, directionLength, margin_);
    bool artefact = false;
    const StopAtHit visit{maxDistance, &artefact};
    bool walked = false;
    if (tree_->packed.wide.empty()) {
        const auto reach = [maxDistance] { return maxDistance; };
        walked =
            detail::walkAlongRay(*tree_, mesh_->triangles(), mesh_->points(), ray, reach, visit);
    } else {
#if defined(__x86_64__)
        walked = hasAvx2 ? walkWideInAvx(*tree_, ray, visit) : walkWide(*tree_, ray, visit);
#else
        walked = walkWide(*tree_, ray, visit);
#endif
    }
    return answerOf(!walked, artefact, *mesh_, origin_, direction, maxDistance);
}

uint64_t RaysFromPoint::hitsWithinEach(std::span<const Vec3f> directions, float maxDistance,
                                       uint64_t skipped) const {
    if (directions.size() > 64)
        throw std::invalid_argument("at most 64 directions are cast at once");
    uint64_t hits = 0;
    if (tree_ == nullptr || !(maxDistance > 0.0f))
        return hits;
    const auto count = static_cast<int>(directions.size());
    if (tree_->packed.wide.empty()) {
        for (int i = 0; i < count; ++i)
            if (!(skipped >> i & 1) && hitsWithin(directions[i], maxDistance))
                hits |= uint64_t{1} << i;
        return hits;
    }
    // The rays to cast grouped by the octant of their direction, so that a packet's rays tend to
    // enter the same boxes.
    int order[64];
    float lengths[64];
    int octants[64];
    int cast = 0;
    int inOctant[9] = {};
    for (int i = 0; i < count; ++i) {
        octants[i] = -1;
        if (skipped >> i & 1)
            continue;
        const Vec3f& d = directions[i];
        lengths[i] = length(d);
        // Rays too short for a float take hitsWithin's own scaling.
        if (lengths[i] == 0.0f) {
            if (hitsWithin(d, maxDistance))
                hits |= uint64_t{1} << i;
            continue;
        }
        octants[i] = (d.x < 0.0f ? 1 : 0) | (d.y < 0.0f ? 2 : 0) | (d.z < 0.0f ? 4 : 0);
        ++inOctant[octants[i] + 1];
        ++cast;
    }
    for (int k = 1; k < 9; ++k)
        inOctant[k] += inOctant[k - 1];
    for (int i = 0; i < count; ++i)
        if (octants[i] >= 0)
            order[inOctant[octants[i]]++] = i;
    for (int first = 0; first < cast; first += packetRays) {
        SlabRayRoom rooms[packetRays];
        RayPacket packet;
        const int n = std::min(packetRays, cast - first);
        const unsigned lanes = (1u << n) - 1;
        for (int i = 0; i < packetRays; ++i) {
            // Lanes without a ray repeat the first, so that their arithmetic stays ordinary.
            const int index = order[first + (i < n ? i : 0)];
            const detail::SlabRay* ray = new (&rooms[i].ray)
                detail::SlabRay(origin_, directions[index], lengths[index], margin_);
            packet.rays[i] = ray;
            for (int a = 0; a < 3; ++a) {
                float lane[4];
                detail::store4(lane, ray->inverse[a]);
                packet.inverse[a][i] = lane[0];
                detail::store4(lane, ray->originInverse[a]);
                packet.originInverse[a][i] = lane[0];
            }
        }
        bool artefacts[packetRays] = {};
#if defined(__x86_64__)
        const unsigned hit =
            hasAvx2 ? castPacketInAvx(*tree_, packet, lanes, margin_, maxDistance, artefacts)
                    : castPacketHere(*tree_, packet, lanes, margin_, maxDistance, artefacts);
#else
        const unsigned hit = castPacketHere(*tree_, packet, lanes, margin_, maxDistance, artefacts);
#endif
        for (unsigned each = hit; each != 0; each &= each - 1) {
            const int i = std::countr_zero(each);
            const int index = order[first + i];
            if (answerOf(true, artefacts[i], *mesh_, origin_, directions[index], maxDistance))
                hits |= uint64_t{1} << index;
        }
    }
    return hits;
}

bool RaysFromPoint::mayHitWithin(const Vec3f& axis, float least, float longest,
                                 float maxDistance) const {
    // A root that is a leaf is tested without a box, and may then find a rounding artefact.
    if (tree_ == nullptr || tree_->tree->nodes[0].count != 0)
        return true;
    // The slab test lets a ray into a box only where a point of it within maxDistance lies
    // within the box grown by the margin and by a few rounding steps of the coordinates; the
    // slack allows hundreds of those. Below 1e6 no slab product overflows to inf, whose NaN
    // slabs would let rays in anywhere.
    const float reach = maxDistance * longest;
    const float largest = std::fmax(std::fmax(std::fabs(origin_.x), std::fabs(origin_.y)),
                                    std::fmax(std::fabs(origin_.z), tree_->scale));
    if (!(largest < 1e6f && reach < 1e6f && std::fabs(least) <= longest &&
          lengthSquared(axis) < 1.01f))
        return true;
    const float slack = 1e-4f * (largest + reach);
    const Box3f box = tree_->bounds[0].expanded(margin_ + slack);
    if (boxDistanceSquared(box, origin_) > (reach + slack) * (reach + slack))
        return false;
    // The farthest corner along the axis, against the least a ray's point can reach along it.
    const auto farther = [](float a, float lo, float hi) { return a * (a < 0.0f ? lo : hi); };
    const Vec3f lo = box.min - origin_;
    const Vec3f hi = box.max - origin_;
    const float highest =
        farther(axis.x, lo.x, hi.x) + farther(axis.y, lo.y, hi.y) + farther(axis.z, lo.z, hi.z);
    return !(highest < std::fmin(0.0f, maxDistance * least) - slack);
}

} // namespace velloran
