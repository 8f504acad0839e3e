/*
 * Lays strands onto braids that gather hair along their path. The nearest-point indices are built
 * once, then read by all strand tasks in parallel. For each strand, place picks a braid and a
 * joining point, looks for a spot where the strand already passes near that path, and works out
 * how much of its length is spent before the braid starts. The remaining length is then mapped to
 * arc length on the path and blended in. Every early return comes before the channels and points
 * are written, so a strand that is skipped stays as it was.
 */
#include "operators/braid/braidFeed.h"

#include "mesh/PointIndex.h"
#include "operators/braid/BraidChannels.h"
#include "operators/braid/BraidPath.h"
#include "operators/braid/BraidPlacement.h"
#include "operators/braid/BraidSettings.h"
#include "operators/braid/ScalpPress.h"
#include "operators/braid/braidOffset.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"
#include "strands/smoothstep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velloran {

namespace {

struct FeedPoint {
    uint32_t path = 0;
    uint32_t point = 0;
};

// The nearest-point indices of one evaluation: the feed points of every path, the path roots,
// and each path's own points.
struct FeedIndices {
    // Entry f describes the position numbered f in the feed index, so both lists must be filled in
    // step.
    std::vector<FeedPoint> feedPoints;
    PointIndex feed;
    PointIndex roots;
    std::vector<PointIndex> paths;
};

FeedIndices feedIndices(const std::vector<BraidPath>& paths, float feedUntil) {
    FeedIndices indices;
    std::vector<Vec3f> feedPositions;
    std::vector<Vec3f> roots;
    for (std::size_t b = 0; b < paths.size(); ++b) {
        const std::vector<Vec3f>& points = paths[b].points;
        const std::size_t last = points.size() - 1;
        // The small addition rescues products that round just below a whole number: 70 segments at
        // 0.7 in float give 48.999999, which should count as 49.
        const double until = std::floor(static_cast<double>(last) * feedUntil + 0.001);
        const std::size_t end = until > 0.0 ? std::min(last, static_cast<std::size_t>(until)) : 0;
        // Starts at 1 because point 0 is the path's root, which has its own index and is limited
        // by the region instead of the feed distance.
        for (std::size_t j = 1; j <= end; ++j) {
            indices.feedPoints.push_back({static_cast<uint32_t>(b), static_cast<uint32_t>(j)});
            feedPositions.push_back(points[j]);
        }
        roots.push_back(paths[b].root);
        indices.paths.emplace_back(points);
    }
    indices.feed = PointIndex(feedPositions);
    indices.roots = PointIndex(roots);
    return indices;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Where a strand rooted at `root` joins: its path and path point, and the squared distance.
struct Join {
    std::size_t path = none;
    std::size_t point = 0;
    float distanceSq = std::numeric_limits<float>::infinity();
};

Join joinAt(const FeedIndices& indices, const Vec3f& root, const BraidSettings& s) {
    Join join;
    float d = 0.0f;
    const std::size_t f = indices.feed.nearest(root, &d);
    if (f != none && d <= s.feedDistance * s.feedDistance) {
        join = {indices.feedPoints[f].path, indices.feedPoints[f].point, d};
    }
    const std::size_t r = indices.roots.nearest(root, &d);
    // With no feed point in reach the distance so far is infinite, so any root within the region
    // wins. At equal distances the feed point is kept.
    if (r != none && d <= s.region * s.region && d < join.distanceSq)
        join = {r, 0, d};
    return join;
}

struct FeedPass {
    StrandSet& out;
    const BraidPlacement& placement;
    const FeedIndices& indices;

    void place(uint64_t i) const;
};

void FeedPass::place(uint64_t i) const {
    const BraidSettings& s = placement.settings;
    const uint64_t n = out.strandPointCount(i);
    if (n < 2)
        return;
    const Vec3f* input = out.strandPoints(i);
    const Join join = joinAt(indices, input[0], s);
    if (join.path == none)
        return;
    // Draws are made from the strand's id and the seed, not from its position in the set.
    const BraidDraws draws(out.ids.get()[i], s.seed);
    if (s.strays > draws.uniform(1))
        return;
    const BraidPath& path = placement.paths[join.path];
    const std::size_t m = path.points.size();
    const float pathLength = path.length;
    const float seg = pathLength / static_cast<float>(m - 1);
    const BraidStrandDraws strand = braidStrandDraws(draws, s.weave.sections, s.lobeFill);

    // Grow to the longest strand a thread meets, then are reused.
    thread_local std::vector<float> cum;
    thread_local std::vector<Vec3f> orig;
    // The buffer only grows and may be longer than this strand, so the total length is read at n -
    // 1, not at its back.
    cum.resize(std::max<std::size_t>(cum.size(), n));
    cumulativeArcLengths(input, n, cum.data());
    const float length = cum[n - 1];
    // The two lower limits keep the blend range from having zero width, even with a gather of 0 or
    // a strand of no length.
    const float gatherLength = std::max(1e-30f, std::max(1e-4f, s.gather) * length);

    const float entryReach = 0.6f * s.width * std::max(0.1f, s.widthProfile.evaluate(0.0f));
    const PointIndex& own = indices.paths[join.path];
    std::size_t entry = none;
    float entryArc = 0.0f;
    // Stops at the first strand point close enough to the path, the root included. All of the
    // path's points count here, also those past feedUntil.
    for (uint64_t k = 0; k < n && entry == none; ++k) {
        float d = 0.0f;
        const std::size_t e = own.nearest(input[k], &d);
        if (e != none && d <= entryReach * entryReach) {
            entry = e;
            entryArc = cum[k];
        }
    }
    float start = 0.0f;
    float travelled = 0.0f;
    float blendStart = 0.0f;
    float blendEnd = 0.0f;
    if (entry != none) {
        start = static_cast<float>(entry) * seg;
        travelled = entryArc;
        blendStart = std::max(0.0f, entryArc - gatherLength / 2.0f);
        blendEnd = entryArc + gatherLength / 2.0f;
    } else {
        start = static_cast<float>(join.point) * seg;
        // A strand that never meets the path is taken to travel straight from its root to the
        // joining point, and that distance is spent before it advances along the braid.
        travelled = std::sqrt(join.distanceSq);
        blendEnd = std::max(travelled, gatherLength);
    }
    const Vec3f endDirection = normalized(path.points[m - 1] - path.points[m - 2]);

    float scale = 1.0f;
    if (s.endAtPath) {
        // With a tail of 0.2, a draw of 1 ends the strand at 0.9 of the path and a draw of 0 at
        // its very end.
        const float end = (1.0f - draws.uniform(7) * s.tail * 0.5f) * pathLength;
        if (start >= end)
            return;
        // Strands are only ever shortened. With end 9, start 4 and 1 travelled the reach is 6, so
        // a strand 12 long gets scale 0.5.
        const float reach = end + travelled - start;
        if (length > reach && length > 1e-6f)
            scale = reach / length;
    }
    placement.channels.assign(i, join.path, s.weave.style);
    // Copied before the points are opened for writing; the blend below reads the unbraided
    // positions from here.
    orig.assign(input, input + n);
    Vec3f* p = out.mutableStrandPoints(i);
    const float tailStart = (1.0f - s.tail) * pathLength;
    for (uint64_t j = 1; j < n; ++j) {
        const float along = scale * cum[j];
        // Until the travelled length is used up, x stays at the start and points are drawn towards
        // the joining place. With start 2 and 0.5 travelled, a point 1.5 along lands at 3.
        const float x = std::max(0.0f, along - travelled) + start;
        BraidPath::Place place{};
        if (x < pathLength)
            place = path.atLength(x);
        else
            place = {path.points[m - 1] + endDirection * (x - pathLength), &path.frames[m - 1]};
        const float a = std::min(1.0f, x / pathLength);
        const float width = std::max(0.0f, s.widthProfile.evaluate(a)) * s.width;
        const float t = path.weaveAt(x, s.weave.crossingsProfile) * s.crossings;
        // Without a tail the two edges would coincide, so the weight is set to 0 directly.
        const float tailWeight = s.tail > 0.0f ? smoothstep(tailStart, pathLength, x) : 0.0f;
        const BraidOffset offset = braidOffset(s.weave, strand, t, width, tailWeight, s.fuzz, a);
        const Vec3f braided = offsetFromPath(place.position, *place.frame, offset);
        const float f = smoothstep(blendStart, blendEnd, along);
        p[j] = f * braided + (1.0f - f) * orig[j];
        // Strands that already pass through the path are not pressed, since they need not cross
        // the scalp to reach it.
        if (entry == none)
            placement.press.apply(p[j], f);
    }
}

} // namespace

void braidFeed(StrandSet& out, const BraidPlacement& placement) {
    const FeedIndices indices = feedIndices(placement.paths, placement.settings.feedUntil);
    const FeedPass pass{out, placement, indices};
    parallelFor(
        0, out.strandCount(), [&](std::size_t i) { pass.place(i); }, 256);
}

} // namespace velloran
