#include "mesh/RaysFromPoint.h"

#include "mesh/ScalpBvh.h"
#include "mesh/detail/EightLaneEntries.h"
#include "mesh/detail/rayWalk.h"
#include "mesh/detail/underflowingDirection.h"

#include <cmath>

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
    if (!artefact)
        return !walked;
    float t = 0.0f;
    return mesh_->intersectRay(origin_, direction, nullptr, &t) && t < maxDistance;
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
