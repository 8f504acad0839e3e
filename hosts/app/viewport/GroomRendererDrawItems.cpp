/*
 * Turns display frames and brush overlays into pending work on the draw items; nothing is uploaded
 * here. Each layer's new geometry or colours wait in its item as shared pointers, and a second
 * reference stays in shown_ or shownOverlay_, so that the buffers can be filled again after a
 * device goes. The pipeline kind is chosen as geometry arrives, by drawKindFor. Look-dev's
 * accumulation restarts only for changes its own pass draws.
 */
#include "app/viewport/GroomRenderer.h"

#include "display/DisplayGeometry.h"
#include "display/StrandColors.h"
#include "display/StrandLines.h"
#include "graph/StrandChanges.h"

#include <algorithm>

namespace velloran::app {

bool GroomRenderer::setDisplayFrame(const DisplayFrame& frame) {
    // Only what look-dev's pass draws restarts its picture. The overlays (guides, selections,
    // parts) are drawn over it: a mode switch, which only shows or hides the guides, restarted
    // it and held the window 0.4 s on a CPU rasteriser.
    bool lookdevSceneChanged = false;
    bool drawnChanged = false;
    ++displayFrames_;
    for (uint32_t i = 0; i < displayLayerCount; ++i) {
        const DisplayLayer& layer = frame.layers[i];
        DrawItem& item = *items_[i];
        // Taken before the item changes, to compare with drawnNow below: a layer entering or
        // leaving look-dev's pass restarts the picture even when its content is unchanged.
        const bool drawnBefore = lookdevPassDraws(i);
        const bool tintChanged = item.color != layer.color;
        const bool wasVisible = item.visible;
        item.color = layer.color;
        item.visible = layer.hasContent && layer.geometry && !layer.geometry->isEmpty();
        if (layer.geometryChanged) {
            if (!layer.geometry || layer.geometry->isEmpty()) {
                item.pendingGeometry.reset();
                item.pendingChanges.reset();
                item.pendingColors.reset();
                // With keepPrevious the hidden layer keeps its buffers and its shown_ entry; the
                // frame count records when it was hidden, for keptStandIn.
                if (!layer.keepPrevious) {
                    item.releaseGpu();
                    shown_[i] = ShownLayer();
                } else if (item.positions || item.staged) {
                    item.keptHiddenSince = displayFrames_;
                }
            } else {
                item.pendingGeometry = layer.geometry;
                item.pendingChanges = layer.changes;
                // Colours still waiting belong to the geometry being replaced, so they go with it;
                // shown_ drops its colours too.
                item.pendingColors.reset();
                item.kind = drawKindFor(*layer.geometry, layer.geometry->overlay);
                shown_[i] = ShownLayer{layer.geometry, nullptr};
            }
        } else if (layer.colorsChanged && layer.colors) {
            item.pendingColors = layer.colors;
            shown_[i].colors = layer.colors;
        }
        const bool drawnNow = lookdevPassDraws(i);
        const bool contentChanged =
            layer.geometryChanged || (layer.colorsChanged && layer.colors) || tintChanged;
        lookdevSceneChanged =
            lookdevSceneChanged || (drawnBefore != drawnNow) || (drawnNow && contentChanged);
        // Wider than the look-dev test: hiding a layer that look-dev's pass does not draw makes
        // this true and leaves the accumulation alone.
        drawnChanged = drawnChanged || contentChanged || wasVisible != item.visible;
    }
    if (frame.groupRebuilt[2])
        setGuideDots(frame.guidePoints, frame.guidePointSize);
    if (lookdevSceneChanged)
        lookdev_.resetAccumulation();
    const auto rebuilt = frame.groupRebuilt;
    return drawnChanged || std::find(rebuilt.begin(), rebuilt.end(), true) != rebuilt.end();
}

// The order of the tests decides: strand lines, then triangles, then plain lines. Lit strand lines
// in an overlay therefore get an overlay kind, and triangles with both normals and colours are a
// ColoredMesh unless marked surface or textured.
DrawKind GroomRenderer::drawKindFor(const DisplayGeometry& geometry, bool overlay) {
    const bool colored = !geometry.colors.empty();
    const bool over = overlay || geometry.overlay;
    if (geometry.lines) {
        const bool lineColors = geometry.lines->colors != nullptr;
        if (over)
            return lineColors ? DrawKind::OverlayColoredLines : DrawKind::OverlayLines;
        if (geometry.lines->lit)
            return DrawKind::LitLines;
        return lineColors ? DrawKind::ColoredStrands : DrawKind::Strands;
    }
    if (geometry.triangles) {
        if (geometry.surface || geometry.textured || (!geometry.normals.empty() && !colored))
            return DrawKind::Surface;
        return colored ? DrawKind::ColoredMesh : DrawKind::Mesh;
    }
    if (over)
        return colored ? DrawKind::OverlayColoredLines : DrawKind::OverlayLines;
    if (geometry.hasNormals() && !geometry.tangents.empty() && !geometry.texCoords.empty())
        return DrawKind::LitLines;
    return colored ? DrawKind::ColoredLines : DrawKind::Lines;
}

void GroomRenderer::setBrushOverlay(const DisplayGeometry& geometry, uint64_t version) {
    DrawItem& item = *overlayItem_;
    if (version == overlayVersion_ && item.visible == !geometry.isEmpty())
        return;
    overlayVersion_ = version;
    item.visible = !geometry.isEmpty() && !geometry.colors.empty();
    if (item.visible) {
        // The caller's geometry is only borrowed, so the item gets its own copy to hold until the
        // upload.
        item.pendingGeometry = std::make_shared<const DisplayGeometry>(geometry);
        item.kind = DrawKind::OverlayColoredLines;
    } else {
        item.pendingGeometry.reset();
    }
    // Null when the overlay is not drawn, so no old overlay is kept for a later refill.
    shownOverlay_ = item.pendingGeometry;
}

} // namespace velloran::app
