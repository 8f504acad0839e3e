/*
 * Gives strands that fill tubes clump centres planned from their own tube alone. addTubeCenters
 * first filters the incoming lists, then groups the strands by tubeId, plans each group in
 * parallel on a reduced StrandSet from tubeRoots, and joins the results in tube order. It indexes
 * the tubeId values directly, so it relies on the channel that tubesInUse checks for.
 */
#include "operators/clump/tubeCenters.h"

#include "mesh/SubdividedSurface.h"
#include "operators/clump/CenterPlan.h"
#include "operators/clump/CenterWeight.h"
#include "operators/clump/placeCenters.h"
#include "operators/clump/strandValues.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <cmath>
#include <map>

namespace velloran {

namespace {

// One tube's strands reduced to their roots: two equal points at each root position, with the
// strand's id and no root location.
StrandSet tubeRoots(const StrandSet& strands, const std::vector<uint64_t>& members,
                    const SubdividedSurface& surface) {
    StrandSet roots;
    roots.resetUniform(members.size(), 2);
    std::vector<uint64_t>& ids = roots.ids.mutate(roots.arrayMutex);
    std::vector<Vec3f>& points = roots.points.mutate(roots.arrayMutex);
    // Root k stands for strand members[k]; addTubeCenters relies on this order to map placed
    // centres back.
    for (std::size_t k = 0; k < members.size(); ++k) {
        const uint64_t i = members[k];
        ids[k] = strands.ids.get()[i];
        const Vec3f p = surface.positionAt(strands.roots.get()[i], strands.strandPoints(i)[0]);
        points[2 * k] = p;
        points[2 * k + 1] = p;
    }
    return roots;
}

} // namespace

bool tubesInUse(const StrandSet& strands, bool followTubes) {
    if (!followTubes || !strands.strandChannel("tubeU") || !strands.strandChannel("tubeV"))
        return false;
    const float* tubeIds = strandValues(strands, "tubeId");
    if (!tubeIds)
        return false;
    // One strand in a tube is enough; negative and NaN ids fail the comparison and count as
    // outside.
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (tubeIds[i] >= 0.0f)
            return true;
    return false;
}

void addTubeCenters(const StrandSet& strands, const ScalpMesh* scalp, float spacing,
                    const CenterWeight& weight, uint64_t seed, double groomScale, float randomness,
                    CenterLists& centers) {
    const float* tubeIds = strandValues(strands, "tubeId");
    CenterLists kept;
    // The negated test keeps centres whose tubeId is NaN along with the negative ones.
    for (std::size_t c = 0; c < centers.strands.size(); ++c)
        if (!(tubeIds[centers.strands[c]] >= 0.0f)) {
            kept.strands.push_back(centers.strands[c]);
            kept.ids.push_back(centers.ids[c]);
            kept.positions.push_back(centers.positions[c]);
        }
    centers = std::move(kept);
    // The filtering above has already taken effect, so with a zero, negative, NaN or infinite
    // spacing the tube strands are left without centres.
    if (!(std::isfinite(spacing) && spacing > 0.0f))
        return;

    const float* preview = previewValues(strands);
    // The ordered map sets the order of the appended centres. Ids are not rounded, so 1.0 and 1.5
    // are different tubes, and the test for 0 or above keeps NaN out of the keys.
    std::map<float, std::vector<uint64_t>> tubes;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        if (tubeIds[i] >= 0.0f && inPreview(preview, i) && strands.strandPointCount(i) >= 2 &&
            (!weight.weighted || weight.passes(strands, i, seed)))
            tubes[tubeIds[i]].push_back(i);
    // Gives the parallel loop an index per tube; the pointers stay valid because the map no longer
    // changes.
    std::vector<const std::vector<uint64_t>*> members;
    for (const auto& [tube, strandsOfTube] : tubes)
        members.push_back(&strandsOfTube);

    const SubdividedSurface surface(scalp);
    // Each task writes its own slot only, so no lock is needed and the order of completion does
    // not matter.
    std::vector<CenterLists> found(members.size());
    parallelFor(0, members.size(), [&](std::size_t t) {
        const std::vector<uint64_t>& tube = *members[t];
        const StrandSet roots = tubeRoots(strands, tube, surface);
        // The weight test was already applied while grouping, hence the default CenterWeight here.
        const std::shared_ptr<const CenterPlan> plan =
            planCenters(roots, nullptr, 0, spacing, CenterWeight{}, seed, groomScale);
        const PlacedCenters placed = placeCenters(*plan, randomness, true);
        for (std::size_t c = 0; c < placed.strands.size(); ++c) {
            // The placed index counts within the tube's reduced set: with a tube of strands 4, 9
            // and 12, index 1 becomes strand 9.
            found[t].strands.push_back(tube[placed.strands[c]]);
            found[t].ids.push_back(plan->ids[c]);
            found[t].positions.push_back(placed.positions[c]);
        }
    });
    for (const CenterLists& tube : found) {
        centers.strands.insert(centers.strands.end(), tube.strands.begin(), tube.strands.end());
        centers.ids.insert(centers.ids.end(), tube.ids.begin(), tube.ids.end());
        centers.positions.insert(centers.positions.end(), tube.positions.begin(),
                                 tube.positions.end());
    }
}

} // namespace velloran
