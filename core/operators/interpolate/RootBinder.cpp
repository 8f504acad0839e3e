/*
 * Chooses the guides that shape one root and the weight and twist of each. Candidates come from a
 * nearest search, lose those across a part, and are then either cut to a single winner or weighed
 * by reach, before quantizeWeights16 settles the final entries. The steps share one
 * BindCandidates, whose arrays run in parallel and keep their ascending straight distances until
 * the weights are made. Surface distances are asked for lazily, so a candidate's surface entry
 * means something only once its asked flag is set.
 */
#include "operators/interpolate/RootBinder.h"

#include "mesh/SurfaceGraph.h"
#include "operators/interpolate/GuideRegion.h"
#include "operators/interpolate/quantizeWeights16.h"
#include "operators/interpolate/weightPower.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();

bool acrossPart(const RootPartSide& root, const PartHit& guide) {
    return root.line >= 0 && guide.line == root.line && root.side != 0 && guide.side != 0 &&
           root.side != guide.side;
}

// A location whose triangle no front detours through: inside a guide's straight radius the
// straight distance stands for the surface distance.
bool plainLocation(const SurfaceFronts* fronts, const StrandRoot& location) {
    if (fronts == nullptr || location.face < 0 ||
        std::size_t(location.face) >= fronts->graph()->triangleCount())
        return false;
    return (*fronts->detourCounts())[std::size_t(location.face)] == 0;
}

// The asked flag is tested first because the surface entry may still hold the answer for an
// earlier root.
bool surfaceMeasured(const BindCandidates& c, std::size_t i) {
    return c.asked[i] != 0 && c.surface[i].kind == SurfaceDistance::surface;
}

// Differs from a candidate that was not asked: that one keeps its straight distance, while this
// one counts as infinitely far.
bool unreached(const BindCandidates& c, std::size_t i) {
    return c.asked[i] != 0 && c.surface[i].kind == SurfaceDistance::unreached;
}

} // namespace

// The caller may reuse c for the next root, as search refills the guides and distances and the
// asked flags are cleared below. Afterwards the first c.count entries of c belong to the returned
// weights.
RootBinding RootBinder::bind(const Vec3f& root, const StrandRoot& location,
                             const RootPartSide& part, std::size_t group, BindCandidates& c) const {
    RootBinding result;
    const GuideRegion& G = guides_.regions[group];
    search(G, root, c, result);
    if (!guides_.partHits.empty())
        dropAcrossParts(part, c);
    if (c.count == 0)
        return result;
    // The twists need no reset: both weighings write every kept candidate's.
    std::fill(c.asked.begin(), c.asked.begin() + long(c.count), uint8_t(0));
    FrontQuery query{location, root, {}, false};
    const bool plain = plainLocation(guides_.fronts, location);
    if (G.settings.single)
        bindSingle(query, plain, c, result);
    else
        weigh(G, group == 0 ? guides_.reach : guides_.regionReach, query, plain, c, result);
    // The count may change here, so it is read again to decide whether the root is bound.
    c.count = quantizeWeights16(c.guide.data(), c.weight.data(), c.twist.data(), c.count,
                                result.weights.data());
    result.bound = c.count > 0;
    if (!result.bound)
        result.nearestDistance2 = 0.0f;
    return result;
}

// Asks for one answer more than the m candidates wanted, to learn whether guides lie beyond them.
// With m = 3 and squared distances 1, 4, 9, 16 it keeps three and sets searchRadius2 to 9; with
// only 1 and 4 found the radius is infinite. The arrays hold maxBindAnswers, so m must not exceed
// maxBindingEntries.
void RootBinder::search(const GuideRegion& G, const Vec3f& root, BindCandidates& c,
                        RootBinding& result) const {
    const std::size_t m = G.settings.candidates;
    std::array<uint64_t, maxBindAnswers> fromGrid{};
    std::array<std::size_t, maxBindAnswers> fromIndex{};
    std::size_t n = 0;
    bool gridAnswered = G.grid.lookup(root, fromGrid.data(), c.distance2.data(), n);
    if (!gridAnswered)
        n = G.index.nearest(root, m + 1, fromIndex.data(), c.distance2.data());
    // Equal neighbours anywhere in the list count, not just at its end: 1, 4, 4, 9 sends the
    // search back to the index.
    bool increasing = true;
    for (std::size_t i = 1; i < n && increasing; ++i)
        increasing = c.distance2[i - 1] < c.distance2[i];
    if (n > 1 && !increasing) {
        // Ties at the edge: take the index's exact m, whose order is its own.
        n = G.index.nearest(root, m, fromIndex.data(), c.distance2.data());
        // The numbers now lie in fromIndex, and the loop below picks its source by this flag.
        gridAnswered = false;
        result.searchRadius2 = 0.0f;
        result.exact = false;
    } else {
        result.searchRadius2 = n > m ? c.distance2[m - 1] : infinity;
        result.exact = true;
        n = std::min(n, m);
    }
    for (std::size_t i = 0; i < n; ++i)
        c.guide[i] = G.guideOf(gridAnswered ? std::size_t(fromGrid[i]) : fromIndex[i]);
    c.count = n;
}

// Compacts guides and distances in place, keeping their order. The surface answers are not moved
// along, so this has to run before the first ask. When nothing is kept, nothing has been
// overwritten and the full list stands.
void RootBinder::dropAcrossParts(const RootPartSide& part, BindCandidates& c) const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < c.count; ++i)
        if (!acrossPart(part, guides_.partHits[c.guide[i]])) {
            c.guide[kept] = c.guide[i];
            c.distance2[kept] = c.distance2[i];
            ++kept;
        }
    // Never blend across a part, unless every candidate lies across one.
    if (kept > 0)
        c.count = kept;
}

// When it returns without asking, the candidate counts as neither measured nor unreached, so its
// straight distance is used and its twist is 0.
void RootBinder::ask(std::size_t i, FrontQuery& query, bool plain, BindCandidates& c) const {
    const SurfaceFronts* fronts = guides_.fronts;
    if (fronts == nullptr || c.asked[i] != 0)
        return;
    const uint32_t g = c.guide[i];
    if (plain && c.distance2[i] < fronts->squaredRadii()[g])
        return;
    c.surface[i] = fronts->distanceTo(g, query, c.distance2[i]);
    c.asked[i] = 1;
}

void RootBinder::bindSingle(FrontQuery& query, bool plain, BindCandidates& c,
                            RootBinding& result) const {
    std::size_t winner = 0;
    // Ranks are squared distances, so a measured surface distance is squared too. A guide at
    // squared straight distance 4 but 5 along the surface ranks 25 and loses to one at 9 that
    // measures 3 along the surface, rank 9. Ties keep the earlier candidate.
    if (settings_.followSurface) {
        float best = infinity;
        for (std::size_t i = 0; i < c.count; ++i) {
            ask(i, query, plain, c);
            float rank = c.distance2[i];
            if (surfaceMeasured(c, i))
                rank = c.surface[i].distance * c.surface[i].distance;
            else if (unreached(c, i))
                rank = infinity;
            if (i == 0 || rank < best) {
                best = rank;
                winner = i;
            }
        }
        result.nearestDistance2 = best;
    } else {
        // The candidates are in ascending order, so the first one wins; the fronts are asked only
        // for its twist.
        ask(0, query, plain, c);
        result.nearestDistance2 = c.distance2[0];
    }
    c.guide[0] = c.guide[winner];
    c.twist[0] = surfaceMeasured(c, winner) ? c.surface[winner].twist : 0.0f;
    c.weight[0] = 1.0f;
    c.count = 1;
}

// Reach weights, faded toward inverse-distance weights over the nearest guides where the root
// lies near the edge of every reach.
void RootBinder::weigh(const GuideRegion& G, const std::vector<float>& reach, FrontQuery& query,
                       bool plain, BindCandidates& c, RootBinding& result) const {
    const bool followSurface = settings_.followSurface;
    const float surfaceLimit = settings_.surfaceLimit;
    std::array<float, maxBindAnswers> straight{};
    float coverage = 0.0f;
    float largest = 0.0f;
    for (std::size_t i = 0; i < c.count; ++i) {
        const float R = reach[c.guide[i]];
        straight[i] = std::sqrt(c.distance2[i]);
        float d = straight[i];
        // Asked even when the surface is not followed, because the twist comes from the same
        // answer.
        if (R > d || d < surfaceLimit)
            ask(i, query, plain, c);
        if (followSurface && surfaceMeasured(c, i))
            d = c.surface[i].distance;
        else if (followSurface && unreached(c, i))
            d = infinity;
        float w = 0.0f;
        // A reach without a finite value means plain inverse distance and full coverage, which
        // turns the fade off.
        if (std::isinf(R) || std::isnan(R)) {
            w = 1.0f / std::max(d, 1e-6f);
            coverage = 1.0f;
        } else {
            // Falls to zero at the edge of the reach: with R = 4, distance 1 gives 0.75, distance
            // 2 gives 0.25 and distance 4 gives 0. The floor of 1e-6 avoids a division by zero at
            // the guide root.
            if (R > d)
                w = (R - d) / (R * std::max(d, 1e-6f));
            coverage = std::max(coverage, (R - d) / R);
        }
        c.weight[i] = w;
        largest = std::max(largest, w);
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < c.count; ++i) {
        // Dividing by the largest weight first keeps the base of the power between 0 and 1.
        c.weight[i] = largest > 0.0f ? weightPower(c.weight[i] / largest, settings_.power) : 0.0f;
        sum += c.weight[i];
    }
    if (followSurface && surfaceLimit > 0.0f) {
        float nearest2 = infinity;
        for (std::size_t i = 0; i < c.count; ++i) {
            float d2 = c.distance2[i];
            if (surfaceMeasured(c, i))
                d2 = c.surface[i].distance * c.surface[i].distance;
            else if (unreached(c, i))
                d2 = infinity;
            nearest2 = std::min(nearest2, d2);
        }
        result.nearestDistance2 = nearest2;
    } else {
        result.nearestDistance2 = c.distance2[0];
    }

    // Coverage is how deep the root lies inside its best reach, as a fraction. From 0.25 on, the
    // reach weights stand alone; at R = 10 and distance 9 it is 0.1, so they get 0.4 of the total
    // and the fallback 0.6.
    const float fade = std::min(1.0f, 4.0f * coverage);
    if (fade < 1.0f) {
        const std::size_t q = std::min<std::size_t>(G.settings.kept, c.count);
        for (std::size_t j = 0; j < q; ++j)
            ask(j, query, plain, c);
        // The distance of the first guide left out. Fallback weights reach zero there, so a guide
        // enters or leaves the nearest q without a jump: with D = 4, distance 2 gives 0.25 and
        // distance 4 gives 0.
        const float D = q < c.count ? straight[q] : infinity;
        std::array<float, maxBindAnswers> fallback{};
        float largestFallback = 0.0f;
        for (std::size_t j = 0; j < q; ++j) {
            const float d = std::max(straight[j], 1e-6f);
            fallback[j] = std::isinf(D) ? 1.0f / d : (D > d ? (D - d) / (d * D) : 0.0f);
            largestFallback = std::max(largestFallback, fallback[j]);
        }
        double fallbackSum = 0.0;
        for (std::size_t j = 0; j < q; ++j) {
            fallback[j] = largestFallback > 0.0f
                              ? weightPower(fallback[j] / largestFallback, settings_.power)
                              : 0.0f;
            fallbackSum += fallback[j];
        }
        for (std::size_t i = 0; i < c.count; ++i) {
            float w = 0.0f;
            // Reach weights are scaled to add up to fade and fallback weights to 1 - fade, so
            // together they make 1. Without any reach weight the fallback is taken unscaled.
            if (sum != 0.0)
                w = float(fade / sum) * c.weight[i];
            else if (i < q)
                w = fallback[i];
            if (sum != 0.0 && i < q && fallbackSum > 0.0)
                w += float((1.0f - fade) / fallbackSum) * fallback[i];
            c.weight[i] = w;
        }
    }
    // Comes last because the fallback may have asked the fronts for further candidates.
    for (std::size_t i = 0; i < c.count; ++i)
        c.twist[i] = surfaceMeasured(c, i) ? c.surface[i].twist : 0.0f;
}

} // namespace velloran
