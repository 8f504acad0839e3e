#include "brush/recordSculptEdits.h"

#include "brush/deriveSculptKeys.h"
#include "brush/detail/checkSculptStrength.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "guides/applySculptEdits.h"
#include "strands/Polyline.h"
#include "strands/parallelFor.h"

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

// Fed guides per task: an untouched guide costs one compare of its points, about 0.1 us.
constexpr std::size_t scanGrain = 512;
// Moved guides per task: deriving a guide's keys costs about as much as 30 compares.
constexpr std::size_t keysGrain = 16;

} // namespace

std::vector<uint64_t> recordSculptEdits(SculptEdits& edits, const GuideSet& fed,
                                        const GuideHierarchy& brushed, float strength,
                                        const ScalpMesh* scalp, const GuideSet* applied) {
    detail::checkSculptStrength(strength);
    const bool startKnown = applied != nullptr && applied->guides.size() == fed.guides.size();
    // The pool only reads: it finds the moved guides and derives their keys, which go into the
    // edits here in fed order. A dab reaches few guides, so the scan of all the brushed and
    // start points (7.7 MB at 10k guides of 32 points) is most of the time.
    std::vector<char> moved(fed.guides.size(), 0);
    parallelFor(
        0, fed.guides.size(),
        [&](std::size_t k) {
            const Guide& g = fed.guides[k];
            const HierarchyGuide* h = brushed.guide(g.id);
            if (h == nullptr || h->points.size() != g.points.size() || g.points.size() < 2)
                return;
            if (startKnown && applied->guides[k].id == g.id &&
                applied->guides[k].points.size() == g.points.size()) {
                moved[k] = shapeMoved(h->points, applied->guides[k].points);
            } else if (const auto stored = edits.guides.find(g.id); stored != edits.guides.end()) {
                moved[k] =
                    shapeMoved(h->points, applySculptKeys(g, stored->second, strength, scalp));
            } else {
                moved[k] = shapeMoved(h->points, g.points);
            }
        },
        scanGrain);
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < moved.size(); ++k)
        if (moved[k] != 0)
            positions.push_back(k);
    std::vector<std::vector<SculptKey>> keys(positions.size());
    parallelFor(
        0, positions.size(),
        [&](std::size_t i) {
            const Guide& g = fed.guides[positions[i]];
            keys[i] = deriveSculptKeys(g, brushed.guide(g.id)->points, strength, scalp);
        },
        keysGrain);
    std::vector<uint64_t> changed;
    changed.reserve(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const uint64_t id = fed.guides[positions[i]].id;
        if (isIdentitySculpt(keys[i]))
            edits.guides.erase(id);
        else
            edits.guides.insert_or_assign(id, std::move(keys[i]));
        changed.push_back(id);
    }
    return changed;
}

} // namespace velloran
