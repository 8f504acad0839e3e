#include "brush/recordSculptEdits.h"

#include "brush/deriveSculptKeys.h"
#include "brush/detail/checkSculptStrength.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/applySculptEdits.h"
#include "strands/Polyline.h"

#include <cstring>

namespace velloran {

namespace {

// Whether the brushed points differ from the current ones in their shape relative to the root
// by more than 1e-4 of the current length: moving a whole guide changes nothing. Most guides of
// a dab are untouched copies, which one memcmp settles at memory speed.
bool shapeMoved(const std::vector<Vec3f>& brushed, const std::vector<Vec3f>& current) {
    if (std::memcmp(brushed.data(), current.data(), current.size() * sizeof(Vec3f)) == 0)
        return false;
    const float tolerance = polylineLength(current.data(), current.size()) * 1e-4f;
    const float limit = tolerance * tolerance;
    const Vec3f brushedRoot = brushed[0];
    const Vec3f currentRoot = current[0];
    for (std::size_t i = 1; i < current.size(); ++i) {
        const Vec3f d = (brushed[i] - brushedRoot) - (current[i] - currentRoot);
        if (dot(d, d) > limit)
            return true;
    }
    return false;
}

} // namespace

std::vector<uint64_t> recordSculptEdits(SculptEdits& edits, const GuideSet& fed,
                                        const GuideHierarchy& brushed, float strength,
                                        const ScalpMesh* scalp) {
    detail::checkSculptStrength(strength);
    std::vector<uint64_t> changed;
    std::vector<Vec3f> applied;
    for (const Guide& g : fed.guides) {
        const HierarchyGuide* h = brushed.guide(g.id);
        if (h == nullptr || h->points.size() != g.points.size() || g.points.size() < 2)
            continue;
        const auto stored = edits.guides.find(g.id);
        const std::vector<Vec3f>* current = &g.points;
        if (stored != edits.guides.end()) {
            applied = applySculptKeys(g, stored->second, strength, scalp);
            current = &applied;
        }
        if (!shapeMoved(h->points, *current))
            continue;
        std::vector<SculptKey> keys = deriveSculptKeys(g, h->points, strength, scalp);
        if (isIdentitySculpt(keys))
            edits.guides.erase(g.id);
        else
            edits.guides.insert_or_assign(g.id, std::move(keys));
        changed.push_back(g.id);
    }
    return changed;
}

} // namespace velloran
