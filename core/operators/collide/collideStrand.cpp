/*
 * Pushes the points of one strand out of the surfaces, working from root to tip and restoring
 * segment lengths along the way. collideStrand wraps the strand's points and a per-thread scratch
 * in a StrandCollision, whose run notes which surfaces can be skipped, records the lengths before
 * anything moves, and then takes the hard or the soft route. Both routes go through pushPoint,
 * which tries the cheap tests before the exact closest point. The skip count is only returned; the
 * shared total changes through addCollideFieldSkips.
 */
#include "operators/collide/collideStrand.h"

#include "mesh/CollisionProbe.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/RestPoseCollision.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace velloran {

namespace {

// Relaxed order is enough for both atomics, since no other data is published through them.
std::atomic<bool> fieldCull{true};
std::atomic<uint64_t> fieldSkips{0};

// Sizes the per-surface state array; surfaces past the second are ignored.
constexpr std::size_t maxSurfaces = 2;

// What one strand remembers about one surface while it is worked on.
struct SurfaceState {
    // Negative means the early skip did not apply, so every point is tested.
    float skipRadius = -1.0f; // points within it of the root ignore the surface
    Vec3f exactPoint;         // the last point queried exactly
    // The starting -1 means no exact query yet and keeps exactSkip from succeeding.
    float exactDistance = -1.0f;
    CollisionHint hint;
};

// Per-thread arrays, grown as needed and kept for the thread's life.
struct CollideScratch {
    std::vector<float> lengths;
    std::vector<Vec3f> source;
    std::vector<Vec3f> displacements;
    // Separate from source, because carryPasses still reads its source argument while later passes
    // use this copy.
    std::vector<Vec3f> passSource;
};

float largestCoordinate(const Vec3f& p) {
    return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

// The work on one strand: its points, rest lengths and per-surface state.
class StrandCollision {
public:
    StrandCollision(Vec3f* points, uint64_t n, const StrandRoot* root,
                    const std::vector<CollideSurface>& surfaces, const CollideSettings& settings,
                    CollideScratch& scratch)
        : p_(points), n_(n), root_(root), surfaces_(surfaces), settings_(settings),
          scratch_(scratch), count_(std::min(surfaces.size(), maxSurfaces)) {}

    uint32_t run() {
        const uint32_t skips = collideFieldCull() ? earlySkip() : 0;
        scratch_.lengths.resize(n_);
        lengths_ = scratch_.lengths.data();
        lengths_[0] = 0.0f;
        for (uint64_t k = 1; k < n_; ++k)
            lengths_[k] = length(p_[k] - p_[k - 1]);
        if (settings_.softness > 0.0f || settings_.smoothing > 0.0f)
            softRoute();
        else
            hardRoute();
        return skips;
    }

private:
    // Bounds the whole strand by a ball around its root and asks the field about that ball once,
    // instead of once per point. Surfaces without a field, or whose field gives no bounds, are not
    // skipped.
    uint32_t earlySkip() {
        float e = 0.0f;
        for (uint64_t k = 1; k < n_; ++k)
            e = std::max(e, length(p_[k] - p_[0]));
        // With the farthest point 2 from the root and a pushBand of 0.05, the radius is 2.052001.
        const float g = e * 1.001f + settings_.pushBand + 1e-6f;
        uint32_t skips = 0;
        for (std::size_t j = 0; j < count_; ++j) {
            const CollideSurface& surface = surfaces_[j];
            float lo = 0.0f;
            float hi = 0.0f;
            if (!surface.field || !surface.field->distanceBounds(p_[0], g, lo, hi))
                continue;
            if (lo >= surface.margin + settings_.pushBand ||
                hi > surface.margin + settings_.reach) {
                state_[j].skipRadius = g;
                ++skips;
            }
        }
        return skips;
    }

    // Moves point k along its segment's direction until the recorded length is met. Point k - 1
    // must already be in place, so callers go from root to tip. A zero-length segment has no
    // direction and is left as it is.
    void restoreLength(uint64_t k) {
        const Vec3f e = p_[k] - p_[k - 1];
        const float d = length(e);
        if (d != 0.0f)
            p_[k] = p_[k - 1] + e * (lengths_[k] / d);
    }

    void refreshHints() {
        for (std::size_t j = 0; j < count_; ++j)
            if (surfaces_[j].restPose)
                state_[j].hint =
                    surfaces_[j].restPose->nearestCorner(root_ ? *root_ : StrandRoot{}, p_[0]);
    }

    // A point that moved by m since the exact query is still at least d - m from the surface. With
    // reach 3, d 5 and a move of 1, at least 4 remains and the query can be spared. The slack
    // grows with the distances and coordinates, as float rounding does.
    bool exactSkip(std::size_t j, const Vec3f& p) const {
        const SurfaceState& state = state_[j];
        const float d = state.exactDistance;
        const float reach = settings_.reach;
        return d > reach && d - length(p - state.exactPoint) >
                                reach + (reach + d + largestCoordinate(p)) * 1e-4f + 1e-6f;
    }

    bool applyPush(Vec3f& p, Vec3f v, bool soft) const {
        if (soft)
            v = softenPush(v, settings_.softness);
        p += v;
        return true;
    }

    // Returns whether a push was applied. An answer of 0 means no push and 1 means v holds the
    // push; any other goes on to the exact query, as does a surface with neither field nor rest
    // pose, since answer starts at 2.
    bool pushPoint(std::size_t j, uint64_t k, bool soft) {
        SurfaceState& state = state_[j];
        const CollideSurface& surface = surfaces_[j];
        Vec3f& p = p_[k];
        // The radius is measured from the fixed root, so a point that another surface pushed
        // beyond it is tested again.
        if (state.skipRadius >= 0.0f && state.skipRadius >= length(p - p_[0]))
            return false;
        const float radius = soft ? settings_.offset + settings_.softness : settings_.offset;
        if (surface.restPose && exactSkip(j, p))
            return false;
        Vec3f v;
        int32_t answer = 2;
        if (surface.field)
            answer = surface.field->resolve(p, radius, settings_.maxDepth, settings_.reach, v);
        else if (surface.restPose)
            answer = surface.restPose->resolve(p, radius, settings_.maxDepth, settings_.reach, v,
                                               state.hint);
        if (answer == 0)
            return false;
        if (answer == 1)
            return applyPush(p, v, soft);
        if (exactSkip(j, p))
            return false;
        float distance = 0.0f;
        const SurfacePoint q = surface.mesh->closestPoint(p, settings_.reach, &distance);
        state.exactPoint = p;
        state.exactDistance = distance;
        if (q.location.face < 0)
            return false;
        // The signed height along the surface normal. With offset 0.05 and h at -0.2, a hard push
        // is 0.25 long; a point at maxDepth or deeper stays put.
        const float h = dot(p - q.position, q.normal);
        if (h >= radius || h <= -settings_.maxDepth)
            return false;
        return applyPush(p, q.normal * (radius - h), soft);
    }

    void hardRoute() {
        for (int32_t pass = 0; pass < settings_.iterations; ++pass) {
            refreshHints();
            bool moved = false;
            for (uint64_t k = 1; k < n_; ++k) {
                // Point k - 1 may have just moved, so the length is restored before testing.
                restoreLength(k);
                for (std::size_t j = 0; j < count_; ++j) {
                    if (pushPoint(j, k, false)) {
                        // Restoring the length can draw the point back in, hence the second push.
                        restoreLength(k);
                        pushPoint(j, k, false);
                        moved = true;
                    }
                }
            }
            if (!moved)
                break;
        }
    }

    // Passes that lay each point from its source and carry the rest of the strand rigidly
    // after a collider-port push; true when such a push happened.
    bool carryPasses(const Vec3f* source, bool soft) {
        bool pushed = false;
        scratch_.passSource.resize(n_);
        Vec3f* before = scratch_.passSource.data();
        for (int32_t pass = 0; pass < settings_.iterations; ++pass) {
            // Later passes need a copy of the strand, because p_ is overwritten from the root on
            // while r[k] - r[k - 1] must still give the segment as it was.
            const Vec3f* r = source;
            if (pass > 0) {
                std::copy(p_, p_ + n_, before);
                r = before;
            }
            refreshHints();
            bool carry = false;
            bool moved = false;
            for (uint64_t k = 1; k < n_; ++k) {
                if (carry) {
                    // Behind a collider push the strand shifts as a whole, each segment keeping
                    // its direction and length from r.
                    p_[k] = p_[k - 1] + (r[k] - r[k - 1]);
                } else {
                    p_[k] = r[k];
                    restoreLength(k);
                }
                for (std::size_t j = 0; j < count_; ++j) {
                    const bool fromCollider = surfaces_[j].fromColliderPort;
                    // Easing is for the first pass only: an eased point can still lie inside the
                    // soft band, and easing it again would push it farther each pass.
                    if (!pushPoint(j, k, soft && pass == 0 && fromCollider))
                        continue;
                    restoreLength(k);
                    pushPoint(j, k, false);
                    moved = true;
                    if (fromCollider) {
                        carry = true;
                        pushed = true;
                    }
                }
            }
            if (!moved)
                break;
        }
        return pushed;
    }

    void softRoute() {
        scratch_.source.assign(p_, p_ + n_);
        Vec3f* source = scratch_.source.data();
        const bool pushed = carryPasses(source, settings_.softness > 0.0f);
        // Without a collider-port push there is nothing to smooth, even if another surface moved
        // points.
        if (!pushed || settings_.smoothing <= 0.0f)
            return;
        scratch_.displacements.resize(n_);
        Vec3f* d = scratch_.displacements.data();
        for (uint64_t k = 0; k < n_; ++k)
            d[k] = p_[k] - source[k];
        smoothDisplacements(d, lengths_, n_, settings_.smoothing);
        for (uint64_t k = 1; k < n_; ++k) {
            // Only the direction comes from the smoothed positions; the length is the recorded
            // one. If two smoothed points coincide, the source segment is used instead.
            const Vec3f step = (source[k] + d[k]) - (source[k - 1] + d[k - 1]);
            const float len = length(step);
            p_[k] =
                p_[k - 1] + (len != 0.0f ? step * (lengths_[k] / len) : source[k] - source[k - 1]);
        }
        // Smoothing may have moved points back into a surface, so hard passes follow. They start
        // from the smoothed strand, as laying points from the old source would undo it.
        std::copy(p_, p_ + n_, source);
        carryPasses(source, false);
    }

    Vec3f* p_;
    uint64_t n_;
    const StrandRoot* root_;
    const std::vector<CollideSurface>& surfaces_;
    const CollideSettings& settings_;
    CollideScratch& scratch_;
    std::size_t count_;
    float* lengths_ = nullptr;
    std::array<SurfaceState, maxSurfaces> state_{};
};

} // namespace

uint32_t collideStrand(StrandSet& strands, uint64_t s, const std::vector<CollideSurface>& surfaces,
                       const CollideSettings& settings) {
    const uint64_t n = strands.strandPointCount(s);
    if (n < 2)
        return 0;
    thread_local CollideScratch scratch;
    const std::vector<StrandRoot>& roots = strands.roots.get();
    // Strands without a root entry get null, for which refreshHints uses a default StrandRoot.
    const StrandRoot* root = s < roots.size() ? &roots[s] : nullptr;
    StrandCollision work(strands.mutableStrandPoints(s), n, root, surfaces, settings, scratch);
    return work.run();
}

Vec3f softenPush(const Vec3f& v, float s) {
    const float e = length(v);
    if (!(s > 0.0f) || !(e > 0.0f))
        return v;
    // For s = 0.1, a push of 0.1 becomes 0.025 and one of 0.3 becomes 0.2. Both formulas give 0.1
    // at e = 0.2, with equal slope, so there is no jump or kink. The push never loses more than s,
    // so one measured to offset + s still reaches the offset.
    const float wanted = e < 2.0f * s ? e * e / (4.0f * s) : e - s;
    return v * (wanted / e);
}

void smoothDisplacements(Vec3f* d, const float* lengths, uint64_t n, float lambda) {
    if (n < 2 || !(lambda > 0.0f))
        return;
    // Going from root to tip allows working in place: d[k] reads only entries beyond k, which are
    // not yet overwritten. The root's displacement is left alone.
    for (uint64_t k = 1; k < n; ++k) {
        Vec3f sum = d[k];
        float weights = 1.0f;
        float f = 0.0f;
        for (uint64_t j = k + 1; j < n; ++j) {
            f += lengths[j];
            // The weight falls to 0 at lambda and f does not shrink, so no later point can count.
            if (!(f < lambda))
                break;
            const float t = f / lambda;
            const float w = 1.0f - (3.0f - 2.0f * t) * t * t;
            sum += d[j] * w;
            weights += w;
        }
        // With lambda 1, segments of 0.5 and displacements 0 and 3, the second weighs 0.5 and the
        // first becomes 1.5 / 1.5 = 1.
        d[k] = sum / weights;
    }
}

void setCollideFieldCull(bool on) { fieldCull.store(on, std::memory_order_relaxed); }

bool collideFieldCull() { return fieldCull.load(std::memory_order_relaxed); }

uint64_t collideFieldSkips() { return fieldSkips.load(std::memory_order_relaxed); }

void addCollideFieldSkips(uint64_t count) {
    if (count != 0)
        fieldSkips.fetch_add(count, std::memory_order_relaxed);
}

} // namespace velloran
