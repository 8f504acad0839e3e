/*
 * Lays one strand along the whole path of the braid rooted nearest to it. The strand's root picks
 * the path, its id and the seed fix its draws, and each further point is placed by its share of
 * the point count, so the strand's own length plays no part. Points are blended from their old
 * positions over the gather share and then pressed to the scalp.
 */
#include "operators/braid/braidRegionStrand.h"

#include "operators/braid/BraidChannels.h"
#include "operators/braid/BraidPath.h"
#include "operators/braid/BraidPlacement.h"
#include "operators/braid/BraidSettings.h"
#include "operators/braid/ScalpPress.h"
#include "operators/braid/braidOffset.h"
#include "operators/copyStrandPoints.h"
#include "strands/StrandSet.h"
#include "strands/smoothstep.h"

#include <algorithm>

namespace velloran {

namespace {

// The path whose root is nearest the strand's root within the region, or -1.
int64_t nearestBraid(const std::vector<BraidPath>& paths, const Vec3f& root, float regionSq) {
    // Starting from the region's own limit makes one comparison serve both tests, and a root
    // exactly at the limit still joins.
    float best = regionSq;
    int64_t choice = -1;
    for (std::size_t b = 0; b < paths.size(); ++b) {
        const float d = lengthSquared(paths[b].root - root);
        if (d <= best) {
            best = d;
            choice = static_cast<int64_t>(b);
        }
    }
    return choice;
}

} // namespace

void braidRegionStrand(StrandSet& out, const StrandSet& input, bool incremental,
                       const BraidPlacement& placement, uint64_t i) {
    const BraidSettings& s = placement.settings;
    // Must come before the root is read and before any return: otherwise a strand that no longer
    // joins a braid would keep its earlier braided shape and number.
    if (incremental) {
        copyStrandPoints(out, input, i);
        placement.channels.braidId[i] = -1.0f;
        placement.channels.braidFlat[i] = 0.0f;
    }
    const uint64_t n = out.strandPointCount(i);
    if (n < 2)
        return;
    Vec3f* p = out.mutableStrandPoints(i);
    const int64_t choice = nearestBraid(placement.paths, p[0], s.region * s.region);
    if (choice < 0)
        return;
    const BraidDraws draws(out.ids.get()[i], s.seed);
    if (s.strays > draws.uniform(1))
        return;
    const auto b = static_cast<std::size_t>(choice);
    placement.channels.assign(i, b, s.weave.style);
    const BraidStrandDraws strand = braidStrandDraws(draws, s.weave.sections, s.lobeFill);
    const BraidPath& path = placement.paths[b];
    const float tailStart = 1.0f - s.tail;
    for (uint64_t j = 1; j < n; ++j) {
        // A strand of 5 points lands at shares 0.25, 0.5, 0.75 and 1 of the path, after its fixed
        // root.
        const float q = static_cast<float>(j) / static_cast<float>(n - 1);
        const BraidPath::Place place = path.atShare(q);
        const float width = std::max(0.0f, s.widthProfile.evaluate(q)) * s.width;
        const float t = path.weaveAt(path.length * q, s.weave.crossingsProfile) * s.crossings;
        const float tailWeight = s.tail > 0.0f ? smoothstep(tailStart, 1.0f, q) : 0.0f;
        const BraidOffset offset = braidOffset(s.weave, strand, t, width, tailWeight, s.fuzz, q);
        const Vec3f braided = offsetFromPath(place.position, *place.frame, offset);
        // A gather of 0 would give smoothstep two equal edges, so every point but the root takes
        // the full braided position instead.
        const float w = s.gather == 0.0f ? 1.0f : smoothstep(0.0f, s.gather, q);
        // Each point is read just before it is overwritten, so p[j] on the right is still the
        // unbraided position and no copy is needed.
        p[j] = w * braided + (1.0f - w) * p[j];
        placement.press.apply(p[j], w);
    }
}

} // namespace velloran
