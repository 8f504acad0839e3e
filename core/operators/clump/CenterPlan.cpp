/*
 * Picks clump centres among the strands by throwing darts in a fixed random order. planCenters
 * gathers the root positions, settles a spacing and draws candidates that each name a strand, from
 * points on the scalp when the counted roots all lie on it, else from the strands themselves.
 * Candidates are sorted by a hashed priority and accepted one by one when no earlier centre is too
 * near. Candidates, passes and eligibleRoots are indexed by position in the eligible list, not by
 * strand number. Parallel steps write only to slots of their own, so thread timing does not change
 * the plan.
 */
#include "operators/clump/CenterPlan.h"

#include "mesh/PointIndex.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdividedSurface.h"
#include "operators/PointBuckets.h"
#include "operators/PointGrid.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/strandValues.h"
#include "operators/detail/goldenGamma.h"
#include "operators/quantizeRelative.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

using detail::goldenGamma;

constexpr std::size_t kRootBlock = 4096;
// About 4.98 * pi: a strand whose neighbourhood of one spacing holds `count` roots is a
// candidate with chance 15.645 / count, so dense patches keep about 4.98 candidates per
// spacing squared.
constexpr float kCandidateDensity = 4.98f;
constexpr float kNeighbourCandidates = 15.645132f;
// Marks a candidate that names no strand. planCenters removes these before its acceptance loop,
// which indexes by the field unchecked.
constexpr uint32_t kNoStrand = std::numeric_limits<uint32_t>::max();

// What one block of 4096 strands contributes to the root pass.
struct RootBlock {
    uint64_t counted = 0;
    uint64_t onScalp = 0;
    std::vector<uint64_t> eligible;
    // The box starts inside out: the first root sets both bounds, and a block without counted
    // roots leaves the merged box as it was.
    Vec3f lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::infinity()};
    Vec3f hi = -lo;
};

// Root positions and the eligible strands, in strand order.
struct RootPass {
    std::vector<Vec3f> roots;
    std::vector<uint64_t> eligible;
    Vec3f lo;
    Vec3f hi;
    // Judged over the strands in preview, including those with no points or just one; true when
    // there are none.
    bool everyRootOnScalp = true;
};

// Blocks are scanned in parallel and their lists joined in block order, which keeps the eligible
// strands ascending whichever thread ran which block.
RootPass rootPass(const StrandSet& strands, const ScalpMesh* scalp) {
    const uint64_t count = strands.strandCount();
    const SubdividedSurface surface(scalp);
    const float* preview = previewValues(strands);
    const auto triangles = scalp ? static_cast<int64_t>(scalp->triangles().size()) : 0;
    RootPass pass;
    detail::resizeFresh(pass.roots, count);
    std::vector<RootBlock> blocks((count + kRootBlock - 1) / kRootBlock);
    parallelFor(0, blocks.size(), [&](std::size_t b) {
        RootBlock& block = blocks[b];
        const uint64_t end = std::min<uint64_t>(count, (b + 1) * kRootBlock);
        for (uint64_t i = b * kRootBlock; i < end; ++i) {
            const uint64_t n = strands.strandPointCount(i);
            const StrandRoot& root = strands.roots.get()[i];
            // Strands outside the preview get an entry too, so roots can be indexed by strand. A
            // strand without points gets NaN, which no later step uses because that strand is
            // neither eligible nor part of the box.
            pass.roots[i] = n > 0 ? surface.positionAt(root, strands.strandPoints(i)[0])
                                  : Vec3f{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
            if (!inPreview(preview, i))
                continue;
            ++block.counted;
            if (root.face >= 0 && root.face < triangles)
                ++block.onScalp;
            if (n >= 2)
                block.eligible.push_back(i);
            if (n >= 1) {
                const Vec3f& p = pass.roots[i];
                // The running bound is the first argument: a NaN coordinate compares false and
                // leaves the bound unchanged.
                block.lo = {std::min(block.lo.x, p.x), std::min(block.lo.y, p.y),
                            std::min(block.lo.z, p.z)};
                block.hi = {std::max(block.hi.x, p.x), std::max(block.hi.y, p.y),
                            std::max(block.hi.z, p.z)};
            }
        }
    });
    pass.lo = RootBlock{}.lo;
    pass.hi = RootBlock{}.hi;
    // The blocks' lists are joined on the pool: on one thread the join took a tenth of a fresh
    // Clump of a million strands at 7 threads.
    std::vector<uint64_t> firstEligible(blocks.size() + 1, 0);
    // Running totals give each block its place in the joined list: blocks with 4096, 4000 and 10
    // eligible strands start at 0, 4096 and 8096.
    for (std::size_t b = 0; b < blocks.size(); ++b)
        firstEligible[b + 1] = firstEligible[b] + blocks[b].eligible.size();
    detail::resizeFresh(pass.eligible, firstEligible.back());
    parallelFor(0, blocks.size(), [&](std::size_t b) {
        std::copy(blocks[b].eligible.begin(), blocks[b].eligible.end(),
                  pass.eligible.begin() + static_cast<std::ptrdiff_t>(firstEligible[b]));
    });
    for (const RootBlock& block : blocks) {
        pass.everyRootOnScalp = pass.everyRootOnScalp && block.onScalp == block.counted;
        pass.lo = {std::min(pass.lo.x, block.lo.x), std::min(pass.lo.y, block.lo.y),
                   std::min(pass.lo.z, block.lo.z)};
        pass.hi = {std::max(pass.hi.x, block.hi.x), std::max(pass.hi.y, block.hi.y),
                   std::max(pass.hi.z, block.hi.z)};
    }
    return pass;
}

// The area the roots' box stands for: its largest extent times the second largest (at least a
// tenth of the largest). A tie counts as the second largest, so a square patch is not taken
// for a strip.
float boxArea(const Vec3f& lo, const Vec3f& hi) {
    // A box of 10 by 0.2 by 0.1 counts as 10 * max(0.2, 1) = 10. The floor of 1e-12 keeps the area
    // above zero when all roots coincide.
    float e[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    std::sort(e, e + 3, [](float a, float b) { return a > b; });
    return std::max(e[0] * std::max(e[1], 0.1f * e[0]), 1e-12f);
}

// A candidate centre: its priority and the eligible strand it names.
struct Candidate {
    uint64_t priority = 0;
    uint32_t eligible = kNoStrand;
};

// Ties go to the lower eligible index. Candidates equal in both fields are interchangeable, so the
// unstable std::sort still yields one order.
bool before(const Candidate& a, const Candidate& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.eligible < b.eligible;
}

// Random points over the triangles, about `density` per unit of rest area, each naming the
// eligible strand rooted nearest to it within one spacing.
std::vector<Candidate> surfaceCandidates(const ScalpMesh& scalp, float density, float spacing,
                                         uint64_t seed, const PointIndex& eligibleIndex,
                                         const std::vector<uint8_t>& passes) {
    const SubdividedSurface surface(&scalp);
    const uint64_t t0 = hashMix(seed ^ 0xa07c1);
    const std::size_t triangles = scalp.triangles().size();
    std::vector<uint64_t> starts(triangles + 1, 0);
    parallelFor(
        0, triangles,
        [&](std::size_t t) {
            // The expected number of points, rounded at random so that small triangles get their
            // share on average: 2.3 gives 2 points, and a third with chance 0.3.
            const float x = scalp.restTriangleArea(static_cast<int32_t>(t)) * density;
            const float whole = std::floor(std::min(x, 1e7f));
            const bool extra = unitFloat(hashMix(hashCombine(t0, uint64_t{t}))) < x - whole;
            starts[t + 1] = static_cast<uint64_t>(whole) + (extra ? 1 : 0);
        },
        4096);
    // Turns the counts into first slots: counts 2, 0, 3 become 0, 2, 2, 5, and triangle t fills
    // the slots from starts[t] up to starts[t + 1].
    for (std::size_t t = 0; t < triangles; ++t)
        starts[t + 1] += starts[t];
    std::vector<Candidate> candidates(starts.back());
    const float reach = spacing * spacing;
    parallelFor(
        0, triangles,
        [&](std::size_t t) {
            const uint64_t ts = hashCombine(t0, uint64_t{t});
            for (uint64_t j = 0; j < starts[t + 1] - starts[t]; ++j) {
                // One hash of triangle and point number serves as the priority and as the source
                // of both coordinates, so a point does not depend on which thread makes it.
                const uint64_t e = hashMix(hashCombine(ts, j));
                // F(e + 2G) and F(e + 3G) of the splitmix64 finaliser F.
                const float h = std::sqrt(unitFloat(hashMix(e + goldenGamma)));
                const float v = unitFloat(hashMix(e + 2 * goldenGamma));
                const StrandRoot location{static_cast<int32_t>(t), (1.0f - v) * h, v * h};
                const Vec3f p = surface.positionAt(location, scalp.positionAt(location));
                float distance = 0.0f;
                const std::size_t k = eligibleIndex.nearest(p, &distance);
                Candidate& candidate = candidates[starts[t] + j];
                candidate.priority = e;
                // When the nearest strand fails the weight test the point is lost, not handed to
                // the next strand, so low weights thin the centres out. Several points may name
                // the same strand.
                if (k != std::size_t(-1) && distance <= reach && (passes.empty() || passes[k]))
                    candidate.eligible = static_cast<uint32_t>(k);
            }
        },
        64);
    return candidates;
}

// One candidate per eligible strand that survives a thinning by its neighbourhood's density,
// for strands without a usable scalp surface.
std::vector<Candidate> rootCandidates(const StrandSet& strands,
                                      const std::vector<uint64_t>& eligible,
                                      const std::vector<Vec3f>& roots, float spacing, uint64_t seed,
                                      const std::vector<uint8_t>& passes) {
    const PointGrid grid(roots, spacing);
    const float reach = spacing * spacing;
    const uint64_t* ids = strands.ids.get().data();
    std::vector<Candidate> candidates(eligible.size());
    parallelFor(
        0, eligible.size(),
        [&](std::size_t k) {
            // Both draws hash the strand's id rather than its index, so renumbering the strands
            // leaves their chances and priorities alone.
            const uint64_t id = ids[eligible[k]];
            const float u = unitFloat(hashMix(hashCombine(id ^ 0xda27f, seed)));
            const Vec3f& p = roots[k];
            uint64_t near = 0;
            // The count only matters until it rules the strand out.
            const bool kept = grid.forEachNear(p, [&](uint32_t other) {
                // The strand itself is at distance 0 and counts too.
                if (lengthSquared(roots[other] - p) <= reach)
                    ++near;
                // Returning false ends the search. A draw of 0.5 survives 31 roots (15.5) and
                // fails at the 32nd (16); with 15 roots or fewer a strand is kept whatever its
                // draw, which stays below 1.
                return u * static_cast<float>(near) < kNeighbourCandidates;
            });
            candidates[k].priority = hashMix(hashCombine(id, seed ^ 0xa07c1));
            if (kept && (passes.empty() || passes[k]))
                candidates[k].eligible = static_cast<uint32_t>(k);
        },
        256);
    return candidates;
}

// The offset of a centre: uniform in the disc of one spacing in its root triangle's plane on a
// usable surface, else in the ball of one spacing.
Vec3f centerOffset(uint64_t id, uint64_t seed, float spacing, const ScalpMesh* surface,
                   int32_t face) {
    // The offset hangs on the centre's id and the seed alone for its random part, so a clump keeps
    // its draw when other centres come or go.
    const uint64_t cs = hashCombine(id, seed ^ 0x5a7d0f);
    const float theta = kTwoPi * unitFloat(hashCombine(cs, uint64_t{1}));
    const float q = unitFloat(hashCombine(cs, uint64_t{2}));
    if (surface) {
        // Rest positions are preferred, so the disc's plane does not turn when the scalp deforms.
        const std::vector<Vec3f>& corners =
            surface->restPoints().empty() ? surface->points() : surface->restPoints();
        // The face is used unchecked: planCenters passes a surface only when the roots of all
        // strands in preview lie on it, and centres are picked from those.
        const ScalpMesh::Triangle& tri = surface->triangles()[static_cast<std::size_t>(face)];
        const Vec3f e1 = corners[tri[1]] - corners[tri[0]];
        const Vec3f e2 = corners[tri[2]] - corners[tri[0]];
        const Vec3f n = normalized(cross(e1, e2));
        const Vec3f t = normalized(e1);
        // A degenerate triangle has no plane to offer and falls through to the ball.
        if (lengthSquared(n) > 0.0f && lengthSquared(t) > 0.0f)
            return (std::cos(theta) * t + std::sin(theta) * cross(n, t)) * (std::sqrt(q) * spacing);
    }
    // An even z together with an even angle gives an even direction on the sphere; the cube root
    // then fills the ball evenly by volume.
    const float z = 2.0f * unitFloat(hashCombine(cs, uint64_t{3})) - 1.0f;
    const float a = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vec3f{std::cos(theta) * a, std::sin(theta) * a, z} * (std::cbrt(q) * spacing);
}

} // namespace

std::shared_ptr<const CenterPlan> planCenters(const StrandSet& strands, const ScalpMesh* scalp,
                                              int64_t count, float size, const CenterWeight& weight,
                                              uint64_t seed, double groomScale) {
    auto plan = std::make_shared<CenterPlan>();
    // A usable size takes precedence over count. Past the next test, a plan without one has a
    // count of at least 1, so the division by count below is sound.
    const bool bySize = std::isfinite(size) && size > 0.0f;
    if (strands.strandCount() == 0 || (count <= 0 && !bySize))
        return plan;

    RootPass pass = rootPass(strands, scalp);
    const float area = scalp ? scalp->restSurfaceArea() : 0.0f;
    // A single counted root off the scalp sends the whole plan to the box and root candidates.
    const bool usable = scalp && !scalp->triangles().empty() && pass.everyRootOnScalp &&
                        std::isfinite(area) && area > 0.0f;
    float spacing = size;
    if (!bySize) {
        const float a = usable ? area : boxArea(pass.lo, pass.hi);
        // Each centre is given a square of spacing by spacing: an area of 100 and a count of 400
        // give 0.5 before snapping. A size given by the caller is not snapped.
        spacing =
            static_cast<float>(std::sqrt(static_cast<double>(a) / static_cast<double>(count)));
        spacing = quantizeRelative(spacing, groomScale);
    }
    if (!(std::isfinite(spacing) && spacing > 0.0f) || pass.eligible.empty())
        return plan;
    plan->spacing = spacing;

    const std::vector<uint64_t>& eligible = pass.eligible;
    // Mostly every strand is eligible, and its roots are the eligible ones as they are.
    std::vector<Vec3f> eligibleRoots;
    // The list holds distinct ascending indices, so equal sizes mean that position and strand
    // number agree. The move empties pass.roots, which is not read again.
    if (eligible.size() == pass.roots.size()) {
        eligibleRoots = std::move(pass.roots);
    } else {
        detail::resizeFresh(eligibleRoots, eligible.size());
        parallelFor(
            0, eligible.size(), [&](std::size_t k) { eligibleRoots[k] = pass.roots[eligible[k]]; },
            4096);
    }
    // Empty when every strand passes.
    std::vector<uint8_t> passes;
    // Bytes rather than vector<bool>, whose packed bits could not be written from several threads
    // without a race.
    if (weight.weighted) {
        passes.resize(eligible.size());
        parallelFor(
            0, eligible.size(),
            [&](std::size_t k) { passes[k] = weight.passes(strands, eligible[k], seed) ? 1 : 0; },
            256);
    }
    // Indexes all eligible roots, failing ones included, so that a surface point can land on a
    // strand the weight rejects.
    auto eligibleIndex = std::make_shared<const PointIndex>(eligibleRoots);

    std::vector<Candidate> candidates =
        usable ? surfaceCandidates(*scalp,
                                   std::min(2e6f / area, kCandidateDensity / (spacing * spacing)),
                                   spacing, seed, *eligibleIndex, passes)
               : rootCandidates(strands, eligible, eligibleRoots, spacing, seed, passes);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const Candidate& c) { return c.eligible == kNoStrand; }),
                     candidates.end());
    std::sort(candidates.begin(), candidates.end(), before);

    const float apart = 0.7f * spacing;
    // The slight slack keeps rounding from rejecting roots that lie just 0.7 spacings apart, as on
    // a regular grid.
    const float tooClose = 0.9999f * apart;
    PointBuckets accepted(apart);
    std::vector<uint8_t> taken(eligible.size(), 0);
    const uint64_t* ids = strands.ids.get().data();
    // This loop has to run in order on one thread, since each acceptance depends on the centres
    // accepted before it.
    for (const Candidate& candidate : candidates) {
        // Spares the search for a strand that is already a centre; at distance 0 from itself it
        // would be refused anyway.
        if (taken[candidate.eligible])
            continue;
        const Vec3f& p = eligibleRoots[candidate.eligible];
        const bool clear = accepted.forEachNear(p, [&](const PointBuckets::Entry& entry) {
            return !(lengthSquared(entry.position - p) < tooClose * tooClose);
        });
        if (!clear)
            continue;
        taken[candidate.eligible] = 1;
        // Inserted before the push below, while the size of centers is still the new centre's
        // index.
        accepted.insert(p, static_cast<int32_t>(plan->centers.size()));
        const uint64_t strand = eligible[candidate.eligible];
        plan->centers.push_back(strand);
        plan->ids.push_back(ids[strand]);
        plan->positions.push_back(p);
    }

    plan->offsets.resize(plan->centers.size());
    parallelFor(
        0, plan->centers.size(),
        [&](std::size_t c) {
            const uint64_t strand = plan->centers[c];
            plan->offsets[c] = centerOffset(plan->ids[c], seed, spacing, usable ? scalp : nullptr,
                                            strands.roots.get()[strand].face);
        },
        256);

    // No passes means no weighting here, as eligible is not empty; the index already built then
    // serves the allowed strands too.
    if (passes.empty()) {
        plan->allowed = eligible;
        plan->allowedIndex = std::move(eligibleIndex);
    } else {
        std::vector<Vec3f> allowedRoots;
        for (std::size_t k = 0; k < eligible.size(); ++k)
            if (passes[k]) {
                // Strand and root are appended together, so a position found in allowedIndex is
                // also the position in allowed.
                plan->allowed.push_back(eligible[k]);
                allowedRoots.push_back(eligibleRoots[k]);
            }
        plan->allowedIndex = std::make_shared<const PointIndex>(std::move(allowedRoots));
    }
    plan->complete = usable && weight.isConstant() && weight.constant >= 1.0f;
    return plan;
}

} // namespace velloran
