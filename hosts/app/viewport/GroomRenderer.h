#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/SurfaceMaterial.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/render/PipelineSet.h"
#include "app/viewport/AlbedoMeanReads.h"
#include "app/viewport/BufferUpload.h"
#include "app/viewport/DrawItem.h"
#include "app/viewport/LinesSlices.h"
#include "app/viewport/StrandCoverage.h"
#include "display/DisplayFrame.h"
#include "display/LodSelection.h"
#include "display/SurfaceDepth.h"
#include "strands/HairLook.h"
#include "strands/Vec3f.h"

#include <QColor>
#include <QMatrix4x4>
#include <QSize>
#include <QtGui/private/qrhi_p.h>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandLines;
class StrandSet;
struct DisplayGeometry;
struct StrandColors;
} // namespace velloran

namespace velloran::gpu {
class GLWorker;
} // namespace velloran::gpu

namespace velloran::app {

class GpuPreviewHook;
struct OrbitCamera;
struct StrandDraw;
struct Surface;

// Draws the viewport through QRhi: a draw item per display layer, the scalp, the props, the
// guide dots and the brush overlay, each uploaded when its data change and drawn with the
// viewport's pipelines in a fixed order, the strands of a far groom through the level of
// detail. Every GPU object is made lazily for the QRhi being drawn with and made again from
// what the CPU still holds when another QRhi comes (or this one goes). The setters only record
// work; render does it. One thread, the one that owns the QRhi.
class GroomRenderer {
public:
    // The items, the scalp surface (material "scalp") and the look-dev renderer; no GPU object.
    GroomRenderer();
    ~GroomRenderer();
    GroomRenderer(const GroomRenderer&) = delete;
    GroomRenderer& operator=(const GroomRenderer&) = delete;

    // Takes what the frame says changed: new geometry, colours or guide dots wait for the
    // next frame's upload. Copies no geometry. False when the frame changes nothing drawn.
    bool setDisplayFrame(const DisplayFrame& frame);
    // Nothing happens (false) for the mesh drawn already; a mesh without triangles is not drawn.
    bool setScalp(std::shared_ptr<const ScalpMesh> mesh);
    // The prop and eye surfaces, drawn in order. Lines draw a surface in its base colour, times
    // its albedo map's mean colour where it has one (no texture is drawn there): such a prop
    // waits out of the lines frames until its map's read has ended (propColorsDue).
    void setProps(std::vector<std::shared_ptr<Surface>> props);
    // Some prop waits for its albedo map's colour, and of them some read still runs.
    bool propColorsDue() const;
    bool propColorsRunning() const { return albedoMeans_.running(); }
    // Until the props' colours are read (an offscreen frame, drawn whole at once).
    void waitForPropColors();
    void setScalpMaterial(const SurfaceMaterial& material);
    void setShowScalp(bool show);
    // Surface materials were changed in place: look-dev and the lines take them anew.
    void invalidateLook();
    // Drawn over everything when it has vertex colours; nothing happens for the same version
    // and emptiness.
    void setBrushOverlay(const DisplayGeometry& geometry, uint64_t version);
    // The strands the look-dev renderer shades, with the current scalp. These setters are
    // false for what is drawn already.
    bool setHair(std::shared_ptr<const StrandSet> strands, uint64_t version, HairChange change);
    bool setHairLook(const HairLook& look);
    bool setWidthCoverage(bool coverage, float scale, float fraction);
    // Into the lines and look-dev's strands.
    bool setClumpLod(bool on, float error);
    bool setHairMaterial(const HairMaterial& material) {
        return lookdev_.setHairMaterial(material);
    }
    bool setLighting(const LightingSetup& lighting) { return lookdev_.setLighting(lighting); }
    void setLookdev(bool enabled);
    bool lookdevEnabled() const { return lookdevEnabled_; }
    void setPartialUploads(bool enabled);
    // The preview to run each frame (null detaches); one replaced drops its GPU objects.
    void setGpuPreview(GpuPreviewHook* preview);
    // Forgets the document's layers, guide dots, overlay and look-dev hair (also what was
    // uploaded of it, as the next document counts its versions anew); scalp and props stay.
    void clear();
    // Deletes every GPU object; the next frame makes them again for whatever QRhi it gets.
    void releaseResources();

    // Draws one frame into the target: uploads, the GPU preview, then the passes. Called between
    // the caller's frame begin and end, outside a pass. With maySliceLines a lines frame may
    // draw only its first step (linesStepMs).
    void render(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                const OrbitCamera& camera, bool maySliceLines = false);
    // The rest of a lines frame render began, its next step in a pass of `keep` (the frame's
    // target, keeping what it holds), between frames and outside a pass; false (nothing
    // recorded) when no step is due.
    bool continueLinesSlice(QRhiCommandBuffer* commands, QRhiRenderTarget* keep);
    // Later steps of the last lines frame are due.
    bool linesSliceOpen() const { return linesSlices_.open; }
    // They wait for the frame's hidden segments to be left out (asideCullSegments), or for the
    // fill of a layer another stands in for: a step now would draw nothing, or what the frame
    // landing the fill draws anew.
    bool linesSliceWaits() const;
    // Where that fill is done, ends the open steps undrawn (true): the frame after, which lands
    // it, begins steps of its own, not drawn whole as one begun over a restarted frame.
    bool leaveLinesSliceToLanding();
    const LinesSlices& linesSlices() const { return linesSlices_; }
    // The translucent strands pipeline has drawn nothing on this device yet (a lines frame's
    // steps give its first draw a step of its own).
    bool translucentPipelineFresh() const;
    // The last step took this long, the device's wait included: the next steps are sized by it.
    void noteLinesStepMs(double ms);
    // The look-dev renderer is still refining, the GPU preview still has work, or the strands'
    // first frame was thinned or left look-dev's preparation, and the whole one follows.
    bool needsAnotherFrame() const;
    // The last frame shows the view whole: look-dev's own image at full resolution, or where
    // look-dev is off or cannot draw, lines with all they hold. False while lines stand in for a
    // look-dev image still to come (its preparation, its first sample behind them), while a held
    // picture waits for its replacement, after a thinned or stepped strands frame, and while
    // strands wait for their staged buffers, props for their maps' colour or the GPU preview for
    // its run. Later refine samples only smooth a whole image.
    bool pictureWhole() const;

    // Brings the item's buffers up to date: its CPU arrays, its pending geometry (strands in
    // full or by runs of changed strands, or staged, stagedUploadBytes) or colours, and its
    // uniform buffers. A buffer that
    // cannot be made logs "Velloran: a vertex buffer of <n> bytes could not be made" and stays
    // empty. Records into the batch.
    void uploadGeometry(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item);
    // The pipeline kind that draws the geometry.
    static DrawKind drawKindFor(const DisplayGeometry& geometry, bool overlay);

    // What the main window sets before it hands over a frame.
    bool widthCoverage = true;
    float densityFraction = 1.0f;
    float widthScale = 1.0f;
    bool clumpLod = true;
    float clumpLodError = 0.175f;
    QColor background{23, 24, 27};
    // Where a lines frame costs by its points (a CPU rasteriser), the strands drawn through the
    // level of detail are thinned to this share in motion (the camera moves or a value drags),
    // and their coverage widened to match; 1 draws them all.
    // The first frame to draw strands on a device is thinned so too: it pays the rasteriser's
    // first-use costs, which doubled it.
    float movingStrandShare = 1.0f;
    // Where above 0, a motion (not the thinned first frame) draws fewer strands than
    // movingStrandShare while its segments would cost more than this many milliseconds at the
    // lines steps' measured cost: on a slower CPU, or at a larger window, half of the strands
    // took longer than the rest of the frame.
    double motionStrandsMs = 0.0;
    bool inMotion = false;
    // Where above 0 (a CPU rasteriser, which draws a lines frame's segments one by one on the
    // calling thread), the frame that draws the strands whole after a motion, new strands in
    // full or a thinned first frame, when longer than one and a half of these milliseconds, is
    // drawn in steps of about this long; so is the strands' first frame. A frame begun over a step
    // still due is drawn whole, so that changes in a row still show.
    double linesStepMs = 0.0;
    // With steps on, the strands' first frame, thinned or whole, is drawn in two halves from
    // twice this many segments: it pays the rasteriser's first use of their pipelines.
    uint64_t firstFrameHalfSegments = 16384;
    // Where above 0 (a window's viewport on OpenGL), a full strand upload whose new buffers come
    // to at least this many bytes has them made and filled on a worker: the item's old buffers
    // stay on show, and a frame after the fill swaps the new ones in.
    uint64_t stagedUploadBytes = 0;
    // Where above 0, a still frame that may be drawn in steps leaves the hidden segments out of a
    // level-of-detail list of at least this many segments on a thread of its own; its steps
    // wait for it, its first (which draws no strands) does not.
    uint64_t asideCullSegments = 0;
    // Some item waits for its staged upload; of them, some fill still runs.
    bool stagedUploadDue() const;
    bool stagedUploadRunning() const;
    // The last frame drew the strands' first frame thinned: the next draws them whole.
    bool wholeStrandsDue() const { return wholeStrandsDue_; }
    // That frame left look-dev's uploads and pipelines to prepareLookdev, before the next.
    bool lookdevPrepareDue() const { return lookdevPrepareDue_; }
    // Between frames (in an offscreen frame of the same QRhi), outside a pass.
    void prepareLookdev(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target);
    // prepareLookdev made look-dev ready and no frame has been drawn since: the lines on show
    // are the frame that left it there, and look-dev's first frame may go behind them.
    bool lookdevReadyBehindLines() const { return lookdevReadyBehindLines_; }
    // Look-dev's next stage may go behind what is on show (advanceLookdevBehindLines): the
    // lines, a held picture, or the lines look-dev has just become ready behind.
    bool lookdevBehindStandIn() const {
        return lookdev_.linesOnShow() || lookdev_.pictureHeld() || lookdevReadyBehindLines_;
    }
    // While look-dev's refinement goes on behind the lines (or a held picture), its next stage
    // (leaving the hair to the lines, a light map begun, the first sample begun) between frames,
    // as prepareLookdev: the lines on show stay the same picture, and a frame would only draw
    // them again. NeedsFrame: nothing recorded, nothing stands in, a frame must follow; Waiting:
    // nothing recorded, the refinement waits (an interaction, a hair build, the light maps'
    // quiet time) and the stand-in stays on show; Advanced: a stage recorded, the stand-in still
    // on show; ImageReady: look-dev's new image is made.
    enum class BehindLines { NeedsFrame, Waiting, Advanced, ImageReady };
    BehindLines advanceLookdevBehindLines(QRhi* rhi, QRhiCommandBuffer* commands,
                                          QRhiRenderTarget* target, const OrbitCamera& camera);

    // What the last frame and the last strand upload did.
    bool lookdevDrew() const { return lookdevDrew_; }
    // The last frame had something of the groom's layers to show (lookdevDrew tells how), not
    // the scene before a groom came.
    bool groomInLastFrame() const { return groomInLastFrame_; }
    bool gpuPreviewPending() const { return gpuPreviewPending_; }
    bool gpuPreviewRan() const { return gpuPreviewRan_; }
    const std::string& gpuPreviewError() const { return gpuPreviewError_; }
    bool lastUploadPartial() const { return lastUploadPartial_; }
    uint64_t lastUploadStrands() const { return lastUploadStrands_; }
    uint64_t strandUploads() const { return strandUploads_; }
    double lastUploadMs() const { return lastUploadMs_; }
    // Level-of-detail lists whose hidden segments were left out aside (asideCullSegments).
    uint64_t asideCulls() const { return asideCulls_; }

    const DrawItem& layerItem(uint32_t id) const { return *items_[id]; }
    const DrawItem& scalpItem() const { return *scalpItem_; }
    const DrawItem& guideDotsItem() const { return *guideDotsItem_; }
    const DrawItem& overlayItem() const { return *overlayItem_; }
    const std::vector<std::unique_ptr<DrawItem>>& propItems() const { return propItems_; }
    const StrandDraw& strandDraw() const { return *strandDraw_; }
    const std::shared_ptr<Surface>& scalpSurface() const { return scalpSurface_; }
    const PipelineSet& pipelines() const { return pipelines_; }
    const HairLook& hairLook() const { return hairLook_; }
    LookdevRenderer& lookdev() { return lookdev_; }
    const LookdevRenderer& lookdev() const { return lookdev_; }
    QRhi* rhi() const { return rhi_; }

    // Tests: every buffer write is appended to the log (null: none), and buffers past the byte
    // limit (QRhi's int sizes: INT_MAX) are refused as too large.
    void setUploadLog(std::vector<BufferUpload>* log) { uploadLog_ = log; }
    void setBufferByteLimit(uint64_t bytes) { bufferByteLimit_ = bytes; }

private:
    // What the items of one frame are prepared with.
    struct FrameInputs {
        QMatrix4x4 viewProjection;
        QMatrix4x4 lookdevMatrix; // jittered, for the look-dev pass
        Vec3f eye;
        QSize size;
        float focalPixels = 0.0f;
        bool lookdevActive = false;
    };
    // How an upload's buffers are made.
    struct BufferUse {
        bool strandLines = false; // Static, rewritten often; else Immutable
        bool storage = false;     // a GPU preview's kernels write them
    };
    // One writer of a full strand upload: one buffer, or the normals and the tangents, which
    // one pass over the strands writes together. The writer keeps the lines, for a worker.
    struct StrandWrite {
        std::vector<std::pair<BufferSlot, uint64_t>> buffers; // slot, bytes
        std::function<void(void* const* dst)> write;
    };

    void meetDevice(QRhi* rhi);
    // render's work, with the coverage render chose for the frame.
    void renderFrame(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                     const OrbitCamera& camera, bool maySliceLines);
    StrandCoverage strandCoverage() const;
    void setStrandCoverage(const StrandCoverage& coverage);
    // The staged upload of a visible layer a hidden one stands in for; null when none.
    StagedStrandUpload* standingIn() const;
    // After the frame's items are prepared: where a stand-in began (true), the frame takes the
    // coverage it keeps and fills its uniforms again.
    bool takeStandInCoverage(QRhiResourceUpdateBatch* batch, const FrameInputs& frame);
    // uploadGeometry's work but the uniforms: the item's CPU arrays, pending geometry (staged,
    // or left to a staged upload begun here) and colours.
    void uploadPendingWork(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item);
    FrameInputs frameInputs(QRhi* rhi, QRhiRenderTarget* target, const OrbitCamera& camera) const;
    // Look-dev's uploads and pipelines; false where it cannot draw.
    bool prepareLookdevPass(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target);
    // Look-dev's own pass draws this layer's item, so that its picture holds it.
    bool lookdevPassDraws(uint32_t layer) const;
    // One look-dev frame, the layers it does not draw itself drawn into its pass; true when it
    // made an image to show.
    bool renderLookdevFrame(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                            const OrbitCamera& camera, const FrameInputs& frame);
    // Queues what each layer and the brush overlay show for upload, where nothing newer waits:
    // after the buffers went with a device, the next frame fills them again.
    void uploadShownAgain();
    void createPipelines(QRhi* rhi, QRhiRenderPassDescriptor* pass, int sampleCount,
                         PipelineSet& set);
    // Uploads a visible item that is not skipped and fills its uniforms.
    void prepareItem(QRhiResourceUpdateBatch* batch, DrawItem& item, const FrameInputs& frame,
                     bool skipped);
    void fillUniforms(QRhiResourceUpdateBatch* batch, QRhiBuffer* buffer, const QMatrix4x4& matrix,
                      const DrawItem& item, const FrameInputs& frame, bool lookdevPass,
                      float lodScale = 0.0f, float selector = 0.0f, float density = -1.0f) const;
    // With `thinned`, the item's motion indices instead of its own.
    void drawItem(QRhiCommandBuffer* commands, const DrawItem& item, const PipelineSet& set,
                  bool lookdevPass, bool thinned = false) const;
    bool setVertexInputs(QRhiCommandBuffer* commands, const DrawItem& item,
                         QRhiBuffer* indexBuffer) const;
    void runGpuPreview(QRhi* rhi, QRhiCommandBuffer* commands, bool lookdevActive);
    void prepareStrands(QRhi* rhi, QRhiResourceUpdateBatch* batch, const OrbitCamera& camera,
                        const FrameInputs& frame);
    // The first drawn strand layer item whose vertex buffers hold its lines; null when none.
    DrawItem* strandLinesItem() const;
    // The frame draws the layer: a visible one, but not while a staged fill replaces what its
    // buffers held hidden, and in its place the layer standing in for it.
    bool drawsLayer(const DrawItem& item) const;
    // The hidden strand layer that kept its buffers after the item's went hidden (a stroke's
    // preview over the groom it edits), which may stand in for it; null when none.
    DrawItem* keptStandIn(const DrawItem& item) const;
    // The uniforms of every range slot the frame draws, made where missing.
    void fillRangeUniforms(QRhi* rhi, QRhiResourceUpdateBatch* batch, const DrawItem& item,
                           const FrameInputs& frame);
    // In motion, and in the strands' first frame on a device unless it may be drawn in steps,
    // where thinning is on.
    bool thinsStrands() const;
    // The surfaces drawn opaque before the strands (the scalp where shown, the props), the key
    // of their depth picture under the frame's view (0 without any) and that picture: a still
    // frame leaves out the strand segments it hides.
    std::vector<const DrawItem*> strandOccluders() const;
    uint64_t strandOccludersKey(const FrameInputs& frame) const;
    std::optional<SurfaceDepth> strandOccluderDepth(const FrameInputs& frame) const;
    // A visible layer (a strand layer, with strandsOnly) has geometry, uploaded or pending.
    bool layersToShow(bool strandsOnly) const;
    // The share a motion's list thins a whole one of `wholeSegments` to.
    float motionShareFor(uint64_t wholeSegments) const;
    // In motion without the level of detail: the plain lines' segments thinned, drawn as level 0.
    void prepareThinnedPlainLines(QRhi* rhi, QRhiResourceUpdateBatch* batch,
                                  const FrameInputs& frame);
    // The thinned segments of a whole list (a selection's, by its key, or the plain lines'),
    // built when the list is new; false when they cannot be drawn.
    bool
    prepareMotionSegments(QRhi* rhi, QRhiResourceUpdateBatch* batch, const StrandSet& strands,
                          uint64_t selectionKey,
                          const std::shared_ptr<const StrandLines>& plainLines,
                          const std::function<std::vector<uint32_t>(LodRangeOffsets&)>& wholeList);
    // The level-of-detail strands of one pass, of them the segments [from, to) of the frame's
    // numbering (the opaque pass's first, then the translucent pass's); the opaque pass ends
    // with the clump lines where asked.
    void drawLodStrands(QRhiCommandBuffer* commands, bool translucent, uint64_t from, uint64_t to,
                        bool withClumpLines);
    // A level-of-detail list into its index buffer, logged; false when it cannot be made.
    bool uploadLodList(QRhi* rhi, QRhiResourceUpdateBatch* batch,
                       std::unique_ptr<QRhiBuffer>& buffer, const std::vector<uint32_t>& indices);
    // Leaves the hidden segments out of the level of detail's list on a thread of its own.
    void beginAsideCull(std::vector<uint32_t> indices, const LodRangeOffsets& offsets,
                        std::shared_ptr<const StrandSet> strands, uint64_t indexKey,
                        uint64_t occludersKey, const std::shared_ptr<const StrandLines>& lines);
    // The list of a cull begun aside, uploaded and drawn from here on, where it has ended or
    // `wait` waits for it; false when it has not ended.
    bool landAsideCull(QRhi* rhi, QRhiResourceUpdateBatch* batch, bool wait);
    // The segments of the level of detail's opaque pass, or of both passes.
    uint64_t lodSegments(bool withTranslucent) const;
    // The lines frame's draws from segment `from` to `to`, each other item in the step where it
    // falls: the surfaces and the layers before the strands at 0, those after them where the
    // opaque pass ends, the overlays, the guide dots and the brush overlay at the end.
    void drawLines(QRhiCommandBuffer* commands, uint64_t from, uint64_t to);
    // The overlay layers, the guide dots and the brush overlay, over the rest of a frame.
    void drawOverlays(QRhiCommandBuffer* commands) const;
    // A layer's item; in motion the guides' share of curves where it has one.
    void drawLayer(QRhiCommandBuffer* commands, const DrawItem& item) const;
    // Where motion thins the strands, the guides' curves a moving view draws, from the indices
    // just uploaded; none elsewhere.
    void uploadMotionCurves(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                            const std::vector<uint32_t>& indices);
    // Whether this lines frame is drawn in steps, and its first step's end.
    uint64_t planLinesSlices(bool maySlice, bool strandsReplaced, bool firstStrands, QSize size);

    void uploadBuffer(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item, BufferSlot slot,
                      const void* data, uint64_t bytes, BufferUse use);
    // The slot's buffer of that size and use, kept or made anew; null when refused or not made.
    QRhiBuffer* bufferFor(QRhi* rhi, DrawItem& item, BufferSlot slot, uint64_t bytes,
                          BufferUse use);
    bool refusedAsTooLarge(DrawItem& item, BufferSlot slot, uint64_t bytes) const;
    bool uploadStrandRuns(QRhiResourceUpdateBatch* batch, DrawItem& item, const StrandLines& lines,
                          const StrandChanges& changes);
    // False where the upload was staged (stageStrandWrites): the pending lines wait for it.
    bool uploadAllStrands(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                          const std::shared_ptr<const StrandLines>& lines, BufferUse use);
    // What a full upload of the lines writes; `dropped` gets the slots they leave empty.
    static std::vector<StrandWrite>
    fullStrandWrites(const DrawItem& item, const std::shared_ptr<const StrandLines>& lines,
                     std::vector<BufferSlot>& dropped);
    // Into the slots' buffers, mapped where the context can, else through the batch.
    void writeStrandBuffers(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                            const StrandWrite& write, BufferUse use);
    // The item's staged upload, begun where stagedUploadBytes asks for it and a worker can be
    // had; false when the writes are left to the caller.
    bool stageStrandWrites(QRhi* rhi, DrawItem& item,
                           const std::shared_ptr<const StrandLines>& lines,
                           const std::vector<StrandWrite>& writes,
                           const std::vector<BufferSlot>& dropped, BufferUse use);
    // A staged upload whose fill ended: its buffers swapped in (true), or dropped where it
    // failed (true: the caller uploads as usual); false while it runs.
    bool landStagedStrands(DrawItem& item);
    // What the item records of a full upload of these lines.
    void noteFullStrandUpload(DrawItem& item, const StrandLines& lines);
    // The scratch array of the slot, of `bytes`.
    void* scratchFor(BufferSlot slot, uint64_t bytes);
    void uploadPlainGeometry(QRhi* rhi, QRhiResourceUpdateBatch* batch, DrawItem& item,
                             const DisplayGeometry& geometry, BufferUse use);
    void logUpload(const DrawItem* item, BufferSlot slot, uint64_t offset, uint64_t bytes) const;

    void setGuideDots(const GuidePoints& points, float pointSize);
    void updateLookdevSurfaces();
    // Every prop's lines colour from its material, asked of the map reads anew.
    void takePropColors();
    // The props whose map's colour has been read since take it and are drawn again.
    void landPropColors();

    std::array<std::unique_ptr<DrawItem>, displayLayerCount> items_;
    uint64_t displayFrames_ = 0;   // setDisplayFrame calls, for keptHiddenSince
    StrandCoverage drawnCoverage_; // of the last frame
    bool standInBegun_ = false;    // in the frame being drawn
    bool standInStarted_ = false;  // the frame being drawn is a stand-in's first
    // What each layer shows: its last geometry and the colours given since, kept past the
    // upload.
    struct ShownLayer {
        std::shared_ptr<const DisplayGeometry> geometry;
        std::shared_ptr<const StrandColors> colors;
    };
    std::array<ShownLayer, displayLayerCount> shown_;
    std::shared_ptr<const DisplayGeometry> shownOverlay_;
    std::unique_ptr<DrawItem> scalpItem_;
    std::unique_ptr<DrawItem> guideDotsItem_;
    std::unique_ptr<DrawItem> overlayItem_;
    uint64_t overlayVersion_ = 0;
    std::shared_ptr<const ScalpMesh> scalp_;
    std::shared_ptr<Surface> scalpSurface_;
    std::vector<std::shared_ptr<Surface>> props_;
    std::vector<std::unique_ptr<DrawItem>> propItems_;
    // Per prop: it waits out of the lines for its albedo map's colour.
    std::vector<bool> propColorWaits_;
    AlbedoMeanReads albedoMeans_;
    PipelineSet pipelines_;
    PipelineSet lookdevPipelines_;
    QRhi* rhi_ = nullptr;
    QRhiViewport viewport_;
    HairLook hairLook_;
    std::array<float, 4> light_{0.4f, 0.8f, 0.6f, 0.25f};
    std::unique_ptr<StrandDraw> strandDraw_;
    bool showScalp_ = true;
    uint64_t occluderRevision_ = 0; // a new scalp, props or scalp shown or hidden
    LookdevRenderer lookdev_;
    bool lookdevEnabled_ = true;
    bool lookdevDrew_ = false;
    bool groomInLastFrame_ = false;
    bool strandsDrawn_ = false; // on this device
    bool wholeStrandsDue_ = false;
    bool lastLinesThinned_ = false; // the last lines frame drew the motion's segments
    bool maySliceLines_ = false;    // the frame being drawn may be drawn in steps
    // The translucent strands pipelines that have drawn segments: a new one compiles at its
    // first. A stroke's dimmed layer and the layer after it take turns, each compiled once.
    std::unordered_set<const QRhiGraphicsPipeline*> translucentDrawn_;
    LinesSlices linesSlices_;
    bool lookdevPrepareDue_ = false;
    bool lookdevReadyBehindLines_ = false;
    bool partialUploads_ = true;
    bool lastUploadPartial_ = false;
    uint64_t lastUploadStrands_ = 0;
    uint64_t strandUploads_ = 0;
    double lastUploadMs_ = 0.0;
    uint64_t asideCulls_ = 0;
    GpuPreviewHook* gpuPreview_ = nullptr;
    DrawItem* gpuPreviewItem_ = nullptr;
    bool gpuPreviewPending_ = false;
    bool gpuPreviewRan_ = false;
    std::string gpuPreviewError_;
    // Reused by every strand upload through the batch, so steady uploads do not allocate.
    std::vector<float> scratchPositions_;
    std::vector<float> scratchNormals_;
    std::vector<float> scratchTangents_;
    std::vector<float> scratchUv_;
    std::vector<float> scratchColors_;
    std::vector<uint32_t> scratchIndices_;
    // Fills staged uploads; made at the first, for the device in use.
    std::unique_ptr<gpu::GLWorker> bufferWorker_;
    bool stagingFailed_ = false; // on this device: every upload is made here
    // Alive as long as the renderer: a QRhi's cleanup callback calls back only through it.
    std::shared_ptr<GroomRenderer*> deviceToken_;
    std::unordered_set<QRhi*> watchedDevices_; // the QRhis holding a cleanup callback of ours
    std::vector<BufferUpload>* uploadLog_ = nullptr;
    uint64_t bufferByteLimit_ = INT_MAX;
};

} // namespace velloran::app
