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
                                        const ScalpMesh* scalp, const GuideSet* applied) {
    detail::checkSculptStrength(strength);
    const bool startKnown = applied != nullptr && applied->guides.size() == fed.guides.size();
    std::vector<uint64_t> changed;
    std::vector<Vec3f> reapplied;
    for (std::size_t k = 0; k < fed.guides.size(); ++k) {
        const Guide& g = fed.guides[k];
        const HierarchyGuide* h = brushed.guide(g.id);
        if (h == nullptr || h->points.size() != g.points.size() || g.points.size() < 2)
            continue;
        const std::vector<Vec3f>* current = &g.points;
        if (startKnown && applied->guides[k].id == g.id &&
            applied->guides[k].points.size() == g.points.size()) {
            current = &applied->guides[k].points;
        } else if (const auto stored = edits.guides.find(g.id); stored != edits.guides.end()) {
            reapplied = applySculptKeys(g, stored->second, strength, scalp);
            current = &reapplied;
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
