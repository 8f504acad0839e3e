/*
 * Turns an edited hierarchy into offsets of one layer, the inverse of blendAt at one time. For
 * each level from the root it blends the base to find the guides the edit moved, blends again
 * without their offsets, and stores the remaining difference in each guide's frames. Offsets
 * written for one level feed the blends of the next, so the levels cannot be reordered.
 */
#include "guides/Correctives.h"

#include "guides/GuideHierarchy.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <stdexcept>

namespace velloran {

namespace {

// The guides of the level that the edit moved away from the blended state: same point count,
// some point farther than 1e-4 of the blended guide's length. Ascending ids.
std::vector<uint64_t> movedGuides(const GuideHierarchy& edited, const GuideHierarchy& blended,
                                  int level) {
    const std::unordered_map<uint32_t, int> levels = [&] {
        std::unordered_map<uint32_t, int> byGroup;
        for (const GuideGroup& group : edited.groups)
            byGroup.emplace(group.id, edited.groupLevel(group.id));
        return byGroup;
    }();
    std::vector<uint64_t> moved;
    for (const HierarchyGuide& guide : edited.guides) {
        const auto found = levels.find(guide.group);
        if (found == levels.end() || found->second != level)
            continue;
        const HierarchyGuide* now = blended.guide(guide.id);
        // A guide without a counterpart, or with another point count, cannot be compared point by
        // point and is passed over.
        if (now == nullptr || now->points.size() != guide.points.size())
            continue;
        // At length 20 the tolerance is 0.002, so a shift of 0.0015 does not count. Comparing
        // squares avoids a root per point.
        const float tolerance = 1e-4f * polylineLength(now->points.data(), now->points.size());
        const float limit = tolerance * tolerance;
        for (std::size_t i = 0; i < guide.points.size(); ++i) {
            const Vec3f d = guide.points[i] - now->points[i];
            if (dot(d, d) > limit) {
                moved.push_back(guide.id);
                break;
            }
        }
    }
    std::sort(moved.begin(), moved.end());
    return moved;
}

} // namespace

std::vector<uint64_t> Correctives::applyShot(const std::string& name, const GuideHierarchy& base,
                                             const GuideHierarchy& edited, double seconds,
                                             const ScalpMesh* scalp) {
    CorrectiveLayer* found = find(name);
    if (found != nullptr) {
        // Written as a negation so that a NaN weight is refused too. The offsets are divided by
        // this weight below, and 0.001 already multiplies them by 1000.
        if (!(found->weightAt(seconds) >= 0.001f))
            throw std::invalid_argument("corrective layer '" + name +
                                        "' has no weight on this frame: raise its weight (and "
                                        "key it) to sculpt here");
    } else {
        // The default weight 1 and a key at this very time make the new layer's own weight 1.
        found = &layers.emplace_back();
        found->name = name;
        found->time = seconds;
    }
    CorrectiveLayer& layer = *found;
    const float own = layer.weightAt(seconds);
    std::vector<std::pair<const CorrectiveLayer*, float>> others;
    for (const CorrectiveLayer& other : layers)
        if (const float w = other.weightAt(seconds); &other != &layer && w > 0.0f)
            others.emplace_back(&other, w);
    const float scale = base.widthScale();

    std::vector<uint64_t> rewritten;
    for (int level = 0; level <= base.maxLevel(); ++level) {
        // Blended afresh for each level, so a child that merely follows its corrected parent does
        // not count as moved.
        GuideHierarchy blended = base;
        blendAt(blended, seconds, scalp, nullptr);
        const std::vector<uint64_t> moved = movedGuides(edited, blended, level);
        if (moved.empty())
            continue;
        // Parents corrected (earlier levels are rewritten already), the moved guides' own
        // offsets left out: what their new offsets are measured from.
        GuideHierarchy bare = base;
        const std::unordered_set<uint64_t> skip(moved.begin(), moved.end());
        blendAt(bare, seconds, scalp, &skip);
        for (const uint64_t id : moved) {
            const HierarchyGuide& from = *bare.guide(id);
            const std::vector<Vec3f>& target = edited.guide(id)->points;
            const std::vector<StrandFrame> frames = from.frames();
            std::vector<Vec3f>& offsets = layer.offsets[id];
            offsets.resize(from.points.size(), Vec3f{0.0f, 0.0f, 0.0f});
            for (std::size_t i = 0; i < offsets.size(); ++i) {
                const Vec3f d = target[i] - from.points[i];
                const StrandFrame& f = frames[i];
                // Undoes correctedPoints. With scale 2, own weight 0.5 and another layer adding
                // 0.1, a shift of 0.6 along the normal gives 0.6 / 2 = 0.3, less 0.1 is 0.2, over
                // 0.5 is 0.4. Blending gives back 2 * (0.5 * 0.4 + 0.1) = 0.6.
                Vec3f local =
                    Vec3f{dot(d, f.normal), dot(d, f.binormal), dot(d, f.tangent)} / scale;
                // The bare blend left out every layer's offsets for this guide, and a later blend
                // adds the others again, so their share comes off here.
                for (const auto& [other, w] : others) {
                    const auto entry = other->offsets.find(id);
                    if (entry != other->offsets.end() && entry->second.size() > i)
                        local = local - entry->second[i] * w;
                }
                offsets[i] = local / own;
            }
            rewritten.push_back(id);
        }
    }
    return rewritten;
}

} // namespace velloran
