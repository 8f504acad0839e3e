/*
 * Turns a finished flow or part stroke into an edit of the groom's stored text. Each path reads
 * its section from the host, carries it through scalpLink onto the stroke's scalp, applies the
 * path, carries it back and hands over the rewritten text as one edit. Refusal is tested before
 * the section is read and again on the complete edit. An exception ends as one report line.
 */
#include "brush/BrushTool.h"

#include "brush/StrokeEdit.h"
#include "brush/StrokeHost.h"
#include "brush/ToolView.h"
#include "brush/creationStrokes.h"
#include "brush/dabWeightKernels.h"
#include "brush/strokeCommitRefusal.h"
#include "guides/FlowSet.h"
#include "guides/PartSet.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The world size of half the screen radius at the path's start: the distance from the first
// point to the ray half a radius to the right of its pixel; 0 when the point has no pixel or
// that ray cannot be made.
float halfRadiusSpan(const ToolView& view, const ScreenCentre& start, const Vec3f& first,
                     float radius) {
    Vec3f origin, direction;
    // Both pixel coordinates are cut to whole numbers: a start at (100.6, 50.2) with radius 25
    // sends the ray through (113, 50).
    if (!start.projected ||
        !view.ray(std::trunc(start.x + 0.5f * radius), std::trunc(start.y), &origin, &direction))
        return 0.0f;
    // This finds the ray's nearest point to first, which holds only while direction has unit
    // length.
    const float along = dot(first - origin, direction);
    return length(origin + direction * along - first);
}

} // namespace

namespace {

bool refused(StrokeHost& host, const std::string& refusal) {
    if (refusal.empty())
        return false;
    host.report("Velloran brush: " + refusal);
    return true;
}

} // namespace

bool BrushTool::commitEdit(StrokeHost& host, StrokeEdit&& edit) {
    // The edit is moved from only after it passes, and a refused map stroke also gives up its
    // paint here, so callers need no cleanup of their own.
    if (refused(host, strokeCommitRefusal(host, edit))) {
        if (painting)
            discardPaint(&host);
        return false;
    }
    host.commit(std::move(edit));
    return true;
}

bool BrushTool::sectionRefused(StrokeHost& host, StrokeSection section) {
    if (!refused(host, strokeCommitRefusal(host, section)))
        return false;
    if (painting)
        discardPaint(&host);
    return true;
}

void BrushTool::commitFlow(StrokeHost& host, const ToolView& view) {
    if (path.empty() || !strokeScalp)
        return;
    const std::vector<ScreenCentre> centres = screenCentres(view, path);
    const float radius = std::max(settings.radius, 1.0f);
    const float span = halfRadiusSpan(view, centres.front(), path.front(), radius);
    if (sectionRefused(host, StrokeSection::flowData))
        return;
    try {
        FlowSet flow =
            scalpLink.flowToStroke(readFlowSet(host.sectionText(StrokeSection::flowData)));
        // A sink uses only the path's first point. As span covers half the radius, doubling it
        // gives the full reach: at 20 pixels, span stands for 10.
        if (settings.flowSink.empty())
            applyFlowStroke(flow, *strokeScalp, settings, path,
                            screenDabWeight(view, centres, radius), span, invert);
        else
            addFlowSinks(flow, *strokeScalp, settings, {path.front()}, 2.0f * span, invert);
        StrokeEdit edit;
        edit.label = settings.toolName();
        edit.setAfter(StrokeSection::flowData, writeFlowSet(scalpLink.flowToBase(flow)));
        commitEdit(host, std::move(edit));
    } catch (const std::exception& error) {
        host.report(std::string("Velloran flow: ") + error.what());
    }
}

void BrushTool::commitParts(StrokeHost& host) {
    // A part needs two path points, so a shorter path ends silently; the refusal test comes last
    // because it reports.
    if (path.size() < 2 || !strokeScalp || sectionRefused(host, StrokeSection::partData))
        return;
    try {
        PartSet parts =
            scalpLink.partsToStroke(readPartSet(host.sectionText(StrokeSection::partData)));
        addPartStroke(parts, *strokeScalp, settings, path);
        StrokeEdit edit;
        edit.label = settings.toolName();
        edit.setAfter(StrokeSection::partData, writePartSet(scalpLink.partsToBase(parts)));
        commitEdit(host, std::move(edit));
    } catch (const std::exception& error) {
        host.report(std::string("Velloran part: ") + error.what());
    }
}

} // namespace velloran
