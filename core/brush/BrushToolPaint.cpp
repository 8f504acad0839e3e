/*
 * Paints a scalp map either as one set of values per vertex or as a texture. beginPaint fills
 * paintValues or paintTexture, and the dabs and the commit branch on which one is set. Vertex
 * strokes change a private copy that reaches the host's maps at commit, while texture strokes
 * record into an edit opened on the texture itself. Strokes that painted nothing, or failed to
 * commit, end in discardPaint.
 */
#include "brush/BrushTool.h"

#include "brush/MapStampPlan.h"
#include "brush/StrokeHost.h"
#include "brush/ToolView.h"
#include "brush/mapStamps.h"
#include "brush/scalpMapValues.h"
#include "fields/ScalpMaps.h"
#include "images/TexturePaint.h"
#include "mesh/ScalpMesh.h"

namespace velloran {

namespace {

// Texture previews copy image rows; handing one over at most every 60 ms keeps dabs cheap.
constexpr int64_t previewIntervalNs = 59'999'999;

} // namespace

// Both buffers are cleared first, so a failed start leaves neither from an earlier stroke.
bool BrushTool::beginPaint(StrokeHost& host) {
    paintMap = settings.brush.attribute;
    painted = false;
    paintValues = nullptr;
    paintTexture = nullptr;
    if (paintMap.empty()) {
        host.report("Velloran paint: pick a map to paint (Maps > Paint)");
        return false;
    }
    paintChannels = scalpMapChannels(host.scalpMaps(), paintMap);
    if (settings.paintKind == "vertices") {
        paintSurface = host.paintScalp();
        // The stroke's scalp stands in when the host has no paint surface or one without
        // triangles; it must be set, as it is dereferenced next.
        if (!paintSurface || paintSurface->triangles().empty())
            paintSurface = strokeScalp;
        bool resized = false;
        std::vector<float> values = scalpMapValues(host.scalpMaps(), paintMap, paintChannels,
                                                   paintSurface->points().size(), &resized);
        if (resized)
            host.report("Velloran paint: map " + paintMap +
                        " was painted on a scalp with another vertex count; painting starts it "
                        "over here");
        paintValues = std::make_shared<std::vector<float>>(std::move(values));
        host.endPaint();
        // Only the smooth brush pays for the neighbourhood, and a matching surface key reuses it
        // across strokes.
        if (settings.brush.mode == BrushMode::smooth &&
            paintSurface->surfaceKey() != paintScratch.surfaceKey) {
            paintScratch.topology = vertexNeighbors(*paintSurface);
            paintScratch.surfaceKey = paintSurface->surfaceKey();
        }
        return true;
    }
    try {
        paintTexture = host.texturePaint(paintMap, paintChannels, settings.textureSize);
    } catch (const std::exception& error) {
        host.report(std::string("Velloran paint: ") + error.what());
        return false;
    }
    if (!paintTexture)
        return false;
    // An edit still open on the texture is closed first, so the new one records this stroke alone.
    if (paintTexture->recording())
        paintTexture->applyEdit(paintTexture->takeEdit(), false);
    paintTexture->beginEdit();
    lastPreviewTime = 0;
    texturePreviewChannel = -2; // another map, or texels undone since: convert it whole
    return true;
}

void BrushTool::paintAt(StrokeHost& host, const ToolView& view, const SurfacePoint& hit, float x,
                        float y) {
    const BrushParams brush = dabParams();
    const float radius = worldRadiusAt(view, hit.position, x, y);
    const BrushWeightCallback weight = dabWeight(view, x, y);
    const MapStampPlan stamp = strokeStampPlan(settings, brush, paintChannels, invert,
                                               settings.pressure ? pressure : 1.0f);
    MapPaintTarget target;
    target.channels = paintChannels;
    if (paintValues) {
        target.values = paintValues.get();
        target.topology = &paintScratch.topology;
    } else {
        target.texture = paintTexture.get();
    }
    // paintSurface outlives its stroke, so a texture stroke must not pick it up; testing
    // paintValues keeps it on strokeScalp.
    const ScalpMesh& surface = paintValues && paintSurface ? *paintSurface : *strokeScalp;
    // A dab that touches nothing leaves painted as it was; if no dab lands, the commit discards
    // the stroke.
    if (stampBrush(target, surface, stamp, hit.position, radius, weight, view.hasSize) == 0)
        return;
    painted = true;
    if (paintValues) {
        // The host gets a copy of all values, so later dabs cannot alter a preview it already
        // holds.
        host.setPreviewMap(paintMap, std::make_shared<const std::vector<float>>(*paintValues),
                           paintChannels);
        return;
    }
    const int64_t now = clock();
    // The strict comparison lets a gap of exactly 60,000,000 ns through. A dab inside the interval
    // still paints, and its texels show with the next preview.
    if (now - lastPreviewTime > previewIntervalNs) {
        lastPreviewTime = now;
        publishTexturePreview(host);
    }
}

void BrushTool::commitPaint(StrokeHost& host) {
    if (!painted) {
        discardPaint(&host);
        return;
    }
    try {
        StrokeEdit edit;
        edit.label = settings.toolName();
        if (paintValues) {
            edit.setAfter(StrokeSection::scalpMaps,
                          writeScalpMaps(withVertexMap(host.scalpMaps(), paintMap, *paintValues,
                                                       paintChannels)));
            // On refusal commitEdit has already reported and discarded the paint, so nothing is
            // left to clear.
            if (!commitEdit(host, std::move(edit)))
                return;
            host.setPreviewMap(std::string(), nullptr, 1);
        } else if (paintTexture) {
            edit.textureMap = paintMap;
            // The texels are already in the texture, so the edit carries the map's name and the
            // recorded change instead of section text.
            edit.texturePaint = paintTexture->takeEdit();
            host.setPreviewTexture(std::string(), nullptr);
            host.commit(std::move(edit));
        }
        paintValues = nullptr;
        paintTexture = nullptr;
        painted = false;
    } catch (const std::exception& error) {
        host.report(std::string("Velloran paint: ") + error.what());
        discardPaint(&host);
    }
}

} // namespace velloran
