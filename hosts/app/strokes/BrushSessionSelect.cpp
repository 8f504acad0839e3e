/*
 * Selects guides by click, box or lasso and can freeze the others in the same call. Points are
 * flipped into view pixels, tested against the visible guides of the brush's level and group,
 * widened by symmetry and combined with the document's selection. The solo step then paints the
 * freeze mask through a document edit.
 */
#include "app/strokes/BrushSession.h"

#include "app/document/GroomDocument.h"
#include "brush/brushSymmetry.h"
#include "brush/freezeMask.h"
#include "brush/groupGuideIds.h"
#include "brush/lassoSelect.h"
#include "brush/mirroredGuides.h"
#include "guides/GuideHierarchy.h"
#include "session/GroomSession.h"

namespace velloran::app {
namespace {

const char* const soloMask = "freeze";
constexpr float selectPickRadius = 12.0f;

// Two points are the corners of a box; any other count is the polygon itself.
Lasso selectionPolygon(const std::vector<std::array<float, 2>>& points) {
    // Points (10, 20) and (50, 80) give the corners (10, 20), (50, 20), (50, 80), (10, 80).
    if (points.size() != 2)
        return points;
    const auto [x0, y0] = points[0];
    const auto [x1, y1] = points[1];
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

} // namespace

unsigned long long BrushSession::select(const std::vector<PointerPoint>& points, SelectMode mode,
                                        bool solo) {
    if (!document || !host || !view.hasSize || points.empty())
        return 0;
    unsigned long long hitCount = 0;
    std::string soloMessage;
    const bool done = guarded("select", [&] {
        const std::shared_ptr<const GuideHierarchy> guides = host->sculptedGuides();
        if (!guides)
            return;
        const BrushParams& brush = tool.settings.brush;
        const std::vector<uint64_t> candidates =
            visibleGroupGuideIds(*guides, brush.level, brush.group, document->hiddenGroupNames);
        std::vector<std::array<float, 2>> toolPoints;
        for (PointerPoint point : points)
            toolPoints.push_back(viewPoint(point));
        std::vector<uint64_t> hits =
            lassoSelect(*guides, candidates, pixelProjector(view), selectionPolygon(toolPoints),
                        false, selectPickRadius, &view);
        hits = mirroredGuides(*guides, hits, brushSymmetry(brush, host->scalp().get()));
        std::vector<uint64_t> selection = combineSelection(document->selectedGuides, hits, mode);
        document->setSelection(selection);
        // An add that hits nothing leaves the mask alone, while a replace runs the solo step even
        // without hits.
        if (solo && (!hits.empty() || mode == SelectMode::replace)) {
            GroomSession* session = document->readableSession("the selection");
            const std::shared_ptr<const GuideHierarchy> current =
                session ? session->currentHierarchy() : nullptr;
            // The mask is painted on a copy first, and the document is edited only if that paint
            // returns true.
            GuideHierarchy trial = current ? *current : GuideHierarchy();
            if (paintAttribute(trial, selection, soloMask))
                soloMessage = document->editGuides("solo selection", [&](GuideHierarchy& edited) {
                    paintAttribute(edited, selection, soloMask);
                });
        }
        // Counts the hits after mirroring, not the size of the combined selection.
        hitCount = hits.size();
    });
    if (!done)
        return 0;
    // Set out here because guarded clears the error when its call succeeds. The selection already
    // made stays, and the hit count is still returned.
    if (!soloMessage.empty())
        error = "select: " + soloMessage;
    return hitCount;
}

} // namespace velloran::app
