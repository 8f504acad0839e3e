#pragma once

#include "app/strokes/DocumentStrokeHost.h"
#include "app/strokes/PointerPoint.h"
#include "brush/BrushTool.h"
#include "brush/SelectMode.h"
#include "brush/ToolView.h"
#include "display/DisplayGeometry.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class GuideHierarchy;
class ScalpMesh;
struct EvaluationRequest;
} // namespace velloran

namespace velloran::app {

class GroomDocument;

// Brushing in the viewport: pointer positions (widget pixels, y down) become brush tool calls
// on the open document's stroke host, guide selections, and the brush overlay lines. No brush
// call lets an exception out: its name, ": " and the message become `error` and the live
// stroke is cancelled. The viewport reads `tool`, `sculptDensity`, `error`, `overlay` and
// `overlayVersion` and sets `tool` and `sculptDensity`; the rest changes through the calls.
// User-interface thread only.
class BrushSession {
public:
    // The symmetry seam of the last overlay and what it was built from; holding the scalp
    // keeps its address from naming another mesh.
    struct SeamCache {
        std::shared_ptr<const ScalpMesh> scalp;
        int32_t axis = -1;
        float center = 0.0f;
        bool topology = false;
        std::vector<Vec3f> segments; // read in pairs
    };
    // The paint fields the freeze mode sets aside.
    struct SavedPaint {
        std::string attribute = "clump";
        float value = 1.0f;
        std::string paintKind = "guides";
        std::string texturePath;
    };

    BrushSession();
    // Does not cancel a live stroke.
    ~BrushSession();
    BrushSession(const BrushSession&) = delete;
    BrushSession& operator=(const BrushSession&) = delete;

    // Cancels a live stroke through the old host, then works on the document (may be null)
    // through a new host given the corrective target; clears the overlay and `error`.
    void setDocument(GroomDocument* document);
    // The view strokes are projected with, and the point it turns about, on whose plane the
    // overlay lies where it misses the groom; not valid for a size that is not positive.
    void setView(const ToolView& projection, const Vec3f& viewPivot, int width, int height);
    // On only with `on` and a layer name; handed to the host.
    void setCorrectiveTarget(bool on, double time, int frame, const std::string& layer);

    // The brush modes of BrushToolSettings::setTool plus "freeze", painting the per-guide
    // "freeze" mask. Throws std::invalid_argument for a name that is no mode or a removed
    // brush, changing nothing; the other settings stay.
    void setMode(const std::string& name);
    std::string mode() const;

    // Modifier bit 0 is Control, bit 1 Shift, as BrushTool::press takes them. False with
    // "no groom open to brush", "no view to brush in" or the document's refusal of edits in
    // `error`, or when the call failed.
    bool press(PointerPoint point, float pressure, unsigned modifiers);
    void move(PointerPoint point, float pressure);
    StrokeRelease release();
    void cancelStroke();
    // The level of the guide under the pointer, which becomes the brush's level and group;
    // -2 when there is none.
    int pickLevel(PointerPoint point);
    // One point clicks, two span a box, more are a lasso; the hits widened by symmetry combine
    // with the document's selection, and `solo` freezes the rest as one step "solo selection".
    // Returns the hits; 0 with "select: " and the message in `error` when a step throws.
    unsigned long long select(const std::vector<PointerPoint>& points, SelectMode mode, bool solo);

    // The overlay at the pointer at rest or dragging; cleared without a host or a view.
    void hover(PointerPoint point);
    void clearOverlay();
    // The rubber band of a box selection on the pivot plane.
    void showSelectionBox(PointerPoint from, PointerPoint to);

    // The brush tool's messages since the last call, oldest first.
    std::vector<std::string> takeMessages();
    // A quick evaluation at `sculptDensity` of the strands.
    void previewFrame(const EvaluationRequest& request);
    // press, move through the points, release: true when the stroke changed something and
    // no call failed.
    bool strokeAlong(const std::vector<PointerPoint>& points, float pressure, unsigned modifiers);
    // Null without a host.
    std::shared_ptr<const GuideHierarchy> sculptedGuides() const;

    float sculptDensity = 0.35f;
    GroomDocument* document = nullptr;
    std::unique_ptr<DocumentStrokeHost> host;
    BrushTool tool;
    ToolView view;
    int viewWidth = 0;
    int viewHeight = 0;
    Vec3f pivot;
    DisplayGeometry overlay;
    uint64_t overlayVersion = 0;
    bool circleShown = false;
    SeamCache seamCache;
    std::string error;
    bool correctiveOn = false;
    double correctiveTime = 0.0;
    int correctiveFrame = 0;
    std::string correctiveLayer;
    SavedPaint savedPaint;

private:
    // Pixels with y up from the bottom edge, as the tool, the view and the selection take them.
    std::array<float, 2> viewPoint(PointerPoint point) const;
    void rebuildOverlay(PointerPoint point, bool hoverLines);
    void addSeam();
    void addBrushCircle(const std::array<float, 2>& p);
    // Runs the call; a std::exception cancels the live stroke and becomes `error`. False then.
    bool guarded(const char* name, const std::function<void()>& call);
    bool pivotPlaneHit(const std::array<float, 2>& p, Vec3f* hit) const;
};

} // namespace velloran::app
