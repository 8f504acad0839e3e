/*
 * Answers questions about the evaluated scene and the sculpt data: bounds, Sculpt node names,
 * guide counts and strand channels. The bounds and the channels come from the session's last
 * result, while the sculpt queries read the document's JSON. Missing data gives an empty or zero
 * answer.
 */
#include "app/document/GroomDocument.h"

#include "app/document/detail/jsonMembers.h"
#include "guides/SculptEdits.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <cmath>

namespace velloran::app {
namespace {

// Grows the box by the point. A point with a coordinate that is not finite is left out: as the
// first corner it would spoil every later comparison, and the framing with it.
void growSceneBounds(SceneBounds& box, const Vec3f& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return;
    if (!box.valid) {
        box = {p, p, true};
        return;
    }
    // A box from (0, 0, 0) to (1, 1, 1) that meets the point (2, -1, 0.5) becomes (0, -1, 0) to
    // (2, 1, 1).
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

} // namespace

SceneBounds GroomDocument::sceneBounds() const {
    const EvaluationResult& result = session().lastResult();
    // Starts from the evaluated bounds when there are some. Otherwise the box is invalid and the
    // first finite scalp point becomes both of its corners.
    SceneBounds box{result.boundsMin, result.boundsMax, result.hasBounds};
    if (const std::shared_ptr<ScalpMesh>& scalp = scene->file().scalp)
        for (const Vec3f& point : scalp->points())
            growSceneBounds(box, point);
    return box;
}

std::vector<std::string> GroomDocument::sculptNodes() const {
    std::vector<std::string> names;
    const nlohmann::json* nodes = detail::findMember(graphJson, "nodes");
    if (!nodes || !nodes->is_array())
        return names;
    for (const nlohmann::json& entry : *nodes)
        if (detail::textMemberIs(entry, "type", "Sculpt"))
            names.push_back(detail::textMember(entry, "name"));
    return names;
}

const std::string& GroomDocument::shotLayer() const { return session().shotLayer(); }

uint64_t GroomDocument::sculptedGuideCount(const std::string& node) const {
    try {
        // The section text is parsed anew on each call, so the count follows the current strokes
        // but is not free. Text that fails to parse counts as no guides.
        const SculptData data = SculptEdits::fromJson(sectionText(StrokeSection::sculptData));
        const SculptEdits* edits = SculptEdits::find(data, node);
        return edits ? edits->guides.size() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

std::vector<std::string> GroomDocument::strandChannels() const {
    const std::shared_ptr<const StrandSet>& strands = session().lastResult().strands;
    if (!strands)
        return {};
    std::vector<std::string> names = strands->strandChannelNames();
    // Sorting gives callers a fixed order that does not depend on how the strand set lists its
    // channels.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace velloran::app
