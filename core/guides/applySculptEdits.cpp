/*
 * Rebuilds guide polylines from sculpt keys. applySculptEdits finds each guide's keys by its id
 * and passes the guide to applySculptKeys, which walks outward from the root and places each point
 * relative to the rebuilt one before it, so a bend near the root carries everything beyond it. The
 * input set stays untouched, as results go into a copy made at the first guide with keys.
 */
#include "guides/applySculptEdits.h"

#include "guides/GuideSet.h"
#include "guides/sculptSegments.h"

namespace velloran {

std::vector<Vec3f> applySculptKeys(const Guide& guide, const std::vector<SculptKey>& keys,
                                   float strength, const ScalpMesh* scalp) {
    const std::vector<Vec3f>& p = guide.points;
    if (p.size() < 2 || keys.empty() || strength == 0.0f)
        return p;
    std::vector<float> shares;
    std::vector<float> lengths;
    if (!segmentParameters(p, shares, lengths))
        return p;
    // Frames come from the fed points, not from q, so a bend in one segment does not turn the
    // frames of later ones.
    const std::vector<StrandFrame> frames = sculptSegmentFrames(p, guide.root, scalp);
    std::vector<Vec3f> q(p.size());
    q[0] = p[0];
    for (std::size_t j = 0; j + 1 < p.size(); ++j) {
        if (!(lengths[j] > 0.0f)) {
            q[j + 1] = q[j];
            continue;
        }
        const SculptKey key = sampleSculptKeys(keys, shares[j]);
        const Vec3f d = bendDirection(strength * key.bendNormal, strength * key.bendBinormal);
        float factor = 1.0f + strength * (key.lengthScale - 1.0f);
        // Strength 2 with lengthScale 0.25 gives 1 - 1.5 = -0.5; clamping to 0 collapses the
        // segment instead of reversing it.
        if (!(factor > 0.0f))
            factor = 0.0f;
        const StrandFrame& f = frames[j];
        q[j + 1] =
            q[j] + (f.normal * d.x + f.binormal * d.y + f.tangent * d.z) * (lengths[j] * factor);
    }
    return q;
}

std::shared_ptr<const GuideSet> applySculptEdits(const std::shared_ptr<const GuideSet>& guides,
                                                 const SculptEdits& edits, float strength,
                                                 const ScalpMesh* scalp) {
    if (!guides || edits.guides.empty() || strength == 0.0f)
        return guides;
    std::shared_ptr<GuideSet> copy;
    for (std::size_t g = 0; g < guides->guides.size(); ++g) {
        const Guide& fed = guides->guides[g];
        const auto keys = edits.guides.find(fed.id);
        if (keys == edits.guides.end())
            continue;
        if (!copy)
            copy = std::make_shared<GuideSet>(*guides);
        copy->guides[g].points = applySculptKeys(fed, keys->second, strength, scalp);
    }
    if (!copy)
        return guides;
    return copy;
}

} // namespace velloran
