/*
 * Refines a cage through a SubdivisionPlan and links the result to that cage. Given an earlier
 * cage and result that match in topology and level, it returns the earlier result or refines only
 * the points. subdivisionPlanFor checks the reverse: whether a mesh has the sizes that a cage's
 * plan produces.
 */
#include "mesh/subdivideScalp.h"

#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"

#include <algorithm>

namespace velloran {

namespace {

bool samePositions(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

std::shared_ptr<const ScalpMesh>
subdivideScalp(std::shared_ptr<const ScalpMesh> scalp, int levels,
               const std::shared_ptr<const ScalpMesh>& previousCage,
               const std::shared_ptr<const ScalpMesh>& previousResult) {
    levels = std::clamp(levels, 0, 3);
    if (!scalp || levels == 0 || scalp->triangles().empty())
        return scalp;
    const std::shared_ptr<const SubdivisionPlan> plan = SubdivisionPlan::of(*scalp, levels);
    if (previousCage && previousResult && previousResult->refinedLevel() == levels &&
        previousResult->points().size() == plan->refinedPointCount &&
        scalp->sameTopology(*previousCage)) {
        // Equal positions are not enough: the earlier result must also be linked to this very cage
        // object. Otherwise a copy is made and linked to the new cage, leaving the shared result
        // unchanged.
        if (samePositions(scalp->points(), previousCage->points()) &&
            previousResult->cage() == scalp)
            return previousResult;
        auto moved = std::make_shared<ScalpMesh>(
            previousResult->withPoints(plan->refinePoints(scalp->points())));
        moved->setCage(scalp);
        return moved;
    }
    auto refined = std::make_shared<ScalpMesh>(plan->refineMesh(*scalp));
    refined->setCage(scalp);
    return refined;
}

std::shared_ptr<const ScalpMesh> subdivideScalp(std::shared_ptr<const ScalpMesh> scalp,
                                                int levels) {
    return subdivideScalp(std::move(scalp), levels, nullptr, nullptr);
}

std::shared_ptr<const SubdivisionPlan> subdivisionPlanFor(const ScalpMesh& cage,
                                                          const ScalpMesh& mesh) {
    const int levels = mesh.refinedLevel();
    if (levels < 1 || levels > 3 || cage.refinedLevel() != 0 || cage.triangles().empty())
        return nullptr;
    std::shared_ptr<const SubdivisionPlan> plan = SubdivisionPlan::of(cage, levels);
    // The plan is handed out only when cage faces, points and triangles all agree in number with
    // the mesh.
    if (mesh.planFaceCount() != plan->cageFaceCount ||
        mesh.points().size() != plan->refinedPointCount ||
        mesh.triangles().size() != plan->triangles.size())
        return nullptr;
    return plan;
}

// The fallback is clamped too: "7" gives 3, while "12" is not a single digit and gives the
// fallback, so a fallback of 5 comes out as 3.
int parseSubdivisionLevel(std::string_view text, int fallback) {
    int level = fallback;
    if (text == "off" || text == "0")
        level = 0;
    else if (text.size() == 1 && text[0] >= '1' && text[0] <= '9')
        level = text[0] - '0';
    return std::clamp(level, 0, 3);
}

} // namespace velloran
