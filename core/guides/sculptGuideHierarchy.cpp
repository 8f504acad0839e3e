/*
 * Builds a single-group hierarchy from a guide set, giving the guides the same plain round tube.
 */
#include "guides/sculptGuideHierarchy.h"

#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

std::shared_ptr<GuideHierarchy>
sculptGuideHierarchy(const GuideSet& guides, const std::string& name, const ScalpMesh* scalp) {
    auto hierarchy = std::make_shared<GuideHierarchy>();
    const uint32_t group = hierarchy->addGroup(name.empty() ? "sculpt" : name, 0);
    if (guides.hasColor)
        hierarchy->setGroupColor(group, guides.color);
    TubeSpec round;
    round.width = {0.1f, 0.1f};
    round.aspect = {1.0f};
    round.twist = {0.0f};
    hierarchy->addGuidesFromSet(group, guides, round);
    // Comes last so that the refresh sees the group with its guides already added; without usable
    // triangles the hierarchy is returned unrefreshed.
    if (scalp != nullptr && !scalp->triangles().empty())
        hierarchy->refresh(scalp);
    return hierarchy;
}

} // namespace velloran
