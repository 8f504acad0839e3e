#pragma once

#include "brush/BrushToolSettings.h"
#include "brush/GuideDabCache.h"
#include "brush/ScalpLink.h"
#include "brush/ScreenGuideGrid.h"
#include "brush/StrokeEdit.h"
#include "guides/SculptEdits.h"
#include "images/vertexMapBrushes.h"
#include "mesh/SurfacePoint.h"
#include "session/SculptTarget.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;
class ScalpVisibility;
class StrokeHost;
class TexturePaint;
struct FlowSet;
struct PartSet;
struct ToolView;
struct TexturePreview;

// What a release ended: nothing live, a stroke, or a press that never became a drag.
enum class StrokeRelease : int32_t { none = 0, stroke = 1, click = 2 };

// The press flags: bit 0 works the other way (Ctrl), bit 1 smooths or solos (Shift).
inline constexpr int32_t strokeInvertFlag = 1;
inline constexpr int32_t strokeModifierFlag = 2;

// The vertex painter's buffers, kept between strokes: the painted surface's neighbourhood,
// built once per surface for the smooth brush.
struct PaintScratch {
    VertexNeighbors topology;
    uint64_t surfaceKey = 0; // 0 before the first build
};

// One per view: turns pointer events (pixels, y up) into strokes on the host's groom. Every
// effect goes through the host; every failure is one report line and a stroke without an edit.
// Used from the thread that delivers the events.
class BrushTool {
public:
    // The hover probe's cache: the guides passing the brush's filter, their screen grid and
    // their smoothed curves, each rebuilt only when its inputs change.
    struct HoverCache {
        std::shared_ptr<const GuideHierarchy> guides;
        uint64_t revision = 0;
        uint64_t filterKey = 0;
        uint64_t viewKey = 0;
        std::vector<const HierarchyGuide*> candidates;
        std::unique_ptr<ScreenGuideGrid> grid;
        int32_t segments = -1;
        std::vector<std::vector<Vec3f>> curves;
        std::vector<uint8_t> curveReady;
    };

    BrushTool();
    // A live stroke is cancelled without a host, so texels it painted are put back.
    ~BrushTool();
    BrushTool(const BrushTool&) = delete;
    BrushTool& operator=(const BrushTool&) = delete;

    // The smooth or paint brush on a map rather than on guides.
    bool paintsMap() const;
    // Whether the stroke so far changed guides, parts or flow, or painted.
    bool strokeChanged() const;

    // Starts a stroke, or with the modifier flag waits for a drag or a release. Returns
    // whether a stroke started (with the modifier: the invert flag).
    bool press(StrokeHost& host, const ToolView& view, float x, float y, float pressure,
               int32_t flags);
    // A drag of more than 4 pixels turns a waiting press of the brush into a Smooth stroke
    // from the press point; a live stroke takes one step.
    void move(StrokeHost& host, const ToolView& view, float x, float y, float pressure);
    // Ends and commits the live stroke, or solos on a waiting press.
    StrokeRelease release(StrokeHost& host, const ToolView& view);
    // Drops the live stroke, restoring painted texels; the host may be null.
    void cancel(StrokeHost* host);
    // Takes the level and group of the guide under the cursor: its level, -1 for a group the
    // hierarchy lacks, -2 when nothing is picked or the host refuses.
    int32_t pick(StrokeHost& host, const ToolView& view, float x, float y);
    // The smoothed curves of the guides the brush at (x, y) would weigh above 0.05, at most
    // 4001; empty for the creation tools.
    std::vector<std::vector<Vec3f>> hover(StrokeHost& host, const ToolView& view, float x, float y);

    // A whole stroke through the screen points, started at once; afterStep (may be empty) runs
    // after each later point. True when it changed or painted anything.
    bool strokeAlong(StrokeHost& host, const ToolView& view,
                     const std::vector<std::array<float, 2>>& points, float pressure, int32_t flags,
                     const std::function<void()>& afterStep);
    // A press without the deferral (the modifier flag ignored).
    bool startStroke(StrokeHost& host, const ToolView& view, float x, float y, float pressure,
                     int32_t flags);
    // The undo label of the stroke; a smoothing-modifier stroke keeps its brush's name.
    std::string strokeLabel() const;
    // Keeps the front-facing test current for the scalp and view (null without a scalp or with
    // frontFacingOnly off) and returns it.
    std::shared_ptr<const ScalpVisibility> refreshVisibility(std::shared_ptr<const ScalpMesh> scalp,
                                                             const ToolView& view);

    BrushToolSettings settings;
    float pressure = 1.0f;
    std::shared_ptr<GuideHierarchy> editedGuides;
    std::shared_ptr<PartSet> previewParts;
    std::shared_ptr<FlowSet> previewFlow;
    bool partsChanged = false;
    bool flowChanged = false;
    bool partsFlowTouched = false;
    std::shared_ptr<const ScalpMesh> strokeScalp;
    ScalpLink scalpLink;
    std::shared_ptr<const ScalpMesh> paintSurface;
    std::shared_ptr<const ScalpVisibility> visibility;
    GuideDabCache dabCache;
    std::shared_ptr<HoverCache> hoverCache;
    bool active = false;
    bool changed = false;
    bool anchored = false;
    bool invert = false;
    Vec3f anchorPoint;
    Vec3f anchorDirection;
    Vec3f lastDab;
    std::shared_ptr<const GuideHierarchy> drawBase;
    std::set<uint64_t> existingIds;
    std::vector<Vec3f> path;
    bool painting = false;
    std::string paintMap;
    std::shared_ptr<std::vector<float>> paintValues;
    std::shared_ptr<TexturePaint> paintTexture;
    std::shared_ptr<TexturePreview> texturePreview;
    int32_t texturePreviewChannel = -2; // what texturePreview shows; -2: convert it whole next
    int32_t paintChannels = 1;
    PaintScratch paintScratch;
    bool painted = false;
    int64_t lastPreviewTime = 0;
    bool shot = false;
    bool sculpting = false;
    SculptTarget target;
    // The target's guides under its stored edits, which the sculpt stroke started from.
    std::shared_ptr<const GuideSet> sculptStart;
    SculptEdits recordedEdits;
    bool pendingPress = false;
    bool modifierActive = false;
    float pressX = 0.0f;
    float pressY = 0.0f;
    BrushMode savedMode = BrushMode::comb;
    // Steady nanoseconds for the texture preview throttle; replaceable so tests need no sleep.
    std::function<int64_t()> clock;

private:
    // Lifecycle.
    bool beginStroke(StrokeHost& host, const ToolView& view, float x, float y);
    void loadPartsFlow(StrokeHost& host);
    void endStroke(StrokeHost& host, const ToolView& view);
    void endGuideStroke(StrokeHost& host);
    bool click(StrokeHost& host, const ToolView& view, float x, float y);
    void resetTarget();

    // The stroke step.
    void continueStroke(StrokeHost& host, const ToolView& view, float x, float y, float pressure);
    void strokeAt(StrokeHost& host, const ToolView& view, float x, float y, bool first);
    void firstStep(const ToolView& view, const Vec3f& origin, const Vec3f& direction, float x,
                   float y);
    void laterStep(const ToolView& view, const Vec3f& origin, const Vec3f& direction, float x,
                   float y);
    void dabAt(const ToolView& view, const Vec3f& centre, const Vec3f& step, float x, float y);
    bool anchorAt(const ToolView& view, float x, float y, const Vec3f& origin,
                  const Vec3f& direction, Vec3f& out) const;
    BrushParams dabParams() const;
    float worldRadiusAt(const ToolView& view, const Vec3f& point, float x, float y) const;
    BrushWeightCallback dabWeight(const ToolView& view, float x, float y) const;
    void partsFlowDab(const ToolView& view, const Vec3f& centre, const Vec3f& step, float x,
                      float y);
    void redrawGuide();
    void publishPreview(StrokeHost& host);
    void publishSculptPreview(StrokeHost& host);

    // Map painting.
    bool beginPaint(StrokeHost& host);
    void paintAt(StrokeHost& host, const ToolView& view, const SurfacePoint& hit, float x, float y);
    void publishTexturePreview(StrokeHost& host);
    void discardPaint(StrokeHost* host);
    void commitPaint(StrokeHost& host);

    // The commit paths.
    void commitFlow(StrokeHost& host, const ToolView& view);
    void commitParts(StrokeHost& host);
    void commitSculpt(StrokeHost& host);
    void commitShot(StrokeHost& host);
    // Hands the edit to the host unless a section it changes failed to read; then reports,
    // drops the stroke and returns false.
    bool commitEdit(StrokeHost& host, StrokeEdit&& edit);
    // The same test before a commit path reads the section it rewrites.
    bool sectionRefused(StrokeHost& host, StrokeSection section);
};

// The message that refuses the settings' stroke into a Sculpt node; empty for the shaping
// brushes that can record one.
std::string sculptRefusal(const BrushToolSettings& settings);

} // namespace velloran
