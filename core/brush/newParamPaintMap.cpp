/*
 * Readies one node parameter for painting: a map is found or built, stored through the host if
 * new, then selected in the brush settings. prepareParamMap does the deciding, and a non-empty
 * graphText from it is the sign that there is something to commit. The settings are written last,
 * so a throw on the way leaves them as they were.
 */
#include "brush/newParamPaintMap.h"

#include "brush/BrushToolSettings.h"
#include "brush/StrokeEdit.h"
#include "brush/StrokeHost.h"
#include "brush/strokeCommitRefusal.h"
#include "fields/ScalpMaps.h"
#include "mesh/ScalpMesh.h"

#include <stdexcept>

namespace velloran {

ParamPaintSetup newParamPaintMap(StrokeHost& host, BrushToolSettings& settings,
                                 const std::string& node, const std::string& param) {
    // The vertex count for a new map comes from the paint scalp, or from the host's scalp when
    // that is null or has no triangles.
    std::shared_ptr<const ScalpMesh> surface = host.paintScalp();
    if (!surface || surface->triangles().empty())
        surface = host.scalp();
    const std::shared_ptr<const GuideHierarchy> guides = host.guides();
    ParamPaintSetup setup =
        prepareParamMap(host.sectionText(StrokeSection::graph), host.scalpMaps(), guides.get(),
                        surface ? surface->points().size() : 0, node, param);
    if (!setup.graphText.empty()) {
        StrokeEdit edit;
        edit.label = "map " + node + "." + param;
        // Graph and maps share one edit, so the link and the map it names are committed together.
        edit.setAfter(StrokeSection::graph, std::string(setup.graphText));
        edit.setAfter(StrokeSection::scalpMaps, writeScalpMaps(setup.maps));
        if (const std::string refusal = strokeCommitRefusal(host, edit); !refusal.empty())
            throw std::runtime_error(refusal);
        host.commit(std::move(edit));
    }
    settings.setTool("paint");
    settings.brush.attribute = setup.mapName;
    settings.paintKind = setup.kind;
    settings.brush.value = 1.0f;
    return setup;
}

} // namespace velloran
