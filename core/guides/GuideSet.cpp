/*
 * Builds a guide set, roots it on the scalp and reduces it to a hash. The hash runs through the
 * set's own guides and then the related ones in list order, so reordering guides changes it.
 * Orienting may reverse guides and then attaches them, which rewrites points and roots; a hash
 * taken before either step may no longer describe the set.
 */
#include "guides/GuideSet.h"

#include "guides/snapPolylineToScalp.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <algorithm>
#include <utility>

namespace velloran {

namespace {

uint64_t signedValue(int64_t v) { return static_cast<uint64_t>(v); }

uint64_t guideHash(uint64_t h, const Guide& guide) {
    h = hashCombine(h, guide.id);
    h = hashCombine(h, signedValue(guide.root.face));
    h = hashCombine(hashCombine(h, guide.root.u), guide.root.v);
    for (const auto& [name, value] : guide.attributes)
        h = hashCombine(hashString(h, name), value);
    // The value count goes in ahead of the values, so it is part of the hash where one list stops
    // and the next begins.
    for (const auto& [name, values] : guide.pointAttributes) {
        h = hashCombine(hashString(h, name), uint64_t{values.size()});
        for (const float v : values)
            h = hashCombine(h, v);
    }
    h = hashCombine(h, uint64_t{guide.points.size()});
    for (const Vec3f& p : guide.points)
        h = hashCombine(hashCombine(hashCombine(h, p.x), p.y), p.z);
    if (guide.hasTube) {
        const Vec3f& up = guide.frameUp;
        h = hashCombine(hashCombine(hashCombine(h, up.x), up.y), up.z);
        h = tubeSpecHash(h, guide.tube);
        h = hashCombine(h, uint64_t{guide.tube.extraTwist.size()} + 28689);
        for (const float v : guide.tube.extraTwist)
            h = hashCombine(h, v);
    }
    // Level 0 adds nothing, so such a guide hashes as if it had no level.
    if (guide.level != 0)
        h = hashCombine(h, signedValue(int64_t{guide.level} + 3559));
    return h;
}

} // namespace

// The reference points into the guides vector, so adding another guide may leave it dangling;
// finish filling one guide before adding the next.
Guide& GuideSet::addGuide(uint64_t id, std::vector<Vec3f> points) {
    Guide& guide = guides.emplace_back();
    guide.id = id;
    guide.points = std::move(points);
    return guide;
}

uint64_t GuideSet::contentHash() const {
    uint64_t h = hashMix(guides.size());
    for (const Guide& guide : guides)
        h = guideHash(h, guide);
    // A null pointer adds nothing, while an empty list still mixes in 0 + 1973, so the two cases
    // feed the hash differently.
    if (relatedGuides) {
        h = hashCombine(h, uint64_t{relatedGuides->size()} + 1973);
        for (const Guide& guide : *relatedGuides)
            h = guideHash(h, guide);
    }
    return h;
}

void GuideSet::attachToScalp(const ScalpMesh& scalp) {
    if (scalp.triangles().empty())
        return;
    for (Guide& guide : guides)
        if (!guide.points.empty())
            guide.root = snapPolylineToScalp(guide.points, scalp);
}

void GuideSet::orientRootsToScalp(const ScalpMesh& scalp) {
    if (scalp.triangles().empty())
        return;
    for (Guide& guide : guides) {
        if (!rootIsAtEnd(guide.points, scalp))
            continue;
        // Reversing makes the former last point the first, which is where the root belongs.
        std::reverse(guide.points.begin(), guide.points.end());
        // Per-point values follow their points, or the root's values would end at the tip.
        for (auto& [name, values] : guide.pointAttributes)
            if (values.size() == guide.points.size())
                std::reverse(values.begin(), values.end());
    }
    attachToScalp(scalp);
}

} // namespace velloran
