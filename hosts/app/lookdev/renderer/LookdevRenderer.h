#pragma once

#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/HairBuffers.h"
#include "app/lookdev/LookSettings.h"
#include "app/lookdev/SceneBounds.h"
#include "app/lookdev/hairSlices.h"
#include "app/lookdev/renderer/HairChange.h"
#include "app/lookdev/renderer/lookdevBlocks.h"
#include "app/lookdev/renderer/lookdevPipelines.h"
#include "display/LodView.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QSize>
#include <QString>
#include <QtGui/private/qrhi_p.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandLod;
class StrandSet;
} // namespace velloran

namespace velloran::app {

class HairBuildRunner;
struct LookdevFrame;
struct LookdevResources;
struct OrbitCamera;
struct Surface;

// The physically based hair and surface renderer the viewport embeds. It keeps what the host
// hands it and makes its GPU targets; until it has pipelines, prepare answers false once the
// targets exist, so the viewport draws every frame itself. Everything but the hair build runs
// on the user-interface thread.
class LookdevRenderer {
public:
    using Resources = LookdevResources;

    // Where a GPU preview may write strand points while the look-dev path draws.
    struct PointTarget {
        QRhiTexture* texture = nullptr;
        int width = 4096;
        uint64_t pointCount = 0;
        bool hairUploaded = false; // the last prepare uploaded hair: the preview waits a frame
    };

    // The "groom" hair material and the "studio" lighting. Point shading is off only when
    // VELLORAN_APP_HAIR_SHADING is exactly "fragment"; the raster path alone is used when
    // VELLORAN_APP_HAIR_PATH, lower-cased, is "legacy".
    LookdevRenderer();
    // The same with the hair builds run by `builds` (tests give slow ones).
    explicit LookdevRenderer(std::unique_ptr<HairBuildRunner> builds);
    // Joins a running hair build before anything else is released.
    ~LookdevRenderer();
    LookdevRenderer(const LookdevRenderer&) = delete;
    LookdevRenderer& operator=(const LookdevRenderer&) = delete;

    // The hair shaded from now on; nothing happens (false) for the same strands, scalp and
    // version.
    // With backgroundBuild on and hair textures to keep showing, hair that cannot be uploaded
    // in changed runs is built on a worker thread (unless a build still runs).
    bool setHair(std::shared_ptr<const StrandSet> hair, std::shared_ptr<const ScalpMesh> scalp,
                 uint64_t version, HairChange change);
    // No hair, and nothing kept of the hair before: the next hair is uploaded whole whatever its
    // version and serials, which count anew in another groom, and gets maps of its own; a build
    // in flight is dropped.
    void forgetHair();
    // The environment tables are rebuilt only for another environment kind. Both are false
    // for what is shaded already.
    bool setLighting(const LightingSetup& lighting);
    bool setHairMaterial(const HairMaterial& material);
    // The surfaces to shade, in order.
    void setSurfaces(std::vector<std::shared_ptr<const Surface>> surfaces);
    // Shadows and hair volumes are drawn again and the accumulation restarts.
    void invalidateSurfaces();
    // Restarts the progressive accumulation.
    void resetAccumulation();
    // Forgets the interaction state, so the next frame is drawn at full resolution.
    void resetInteraction();
    // Destroys every GPU object; the next prepare makes and uploads everything again.
    void releaseResources();

    // Whether the device has what the look-dev path needs: texel fetch, 3D textures and the
    // RGBA16F, R32F and RGBA32F formats; false for a null device.
    static bool isSupported(QRhi* rhi);
    // Makes what a frame into the target needs; false when the device is not supported or a
    // target cannot be made (logged), and while there are no pipelines to draw with.
    bool prepare(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target);
    // Makes the samplers, lookup textures, uniform buffers and targets that are missing or of
    // the wrong size for the target, releasing the set first for another device. A failed step
    // logs, answers false and keeps what was made; the next call goes on from there.
    bool createTargets(QRhi* rhi, QRhiRenderTarget* target);
    // Makes the binding sets and pipelines that are missing or no longer match the final
    // target: hair pipelines when the hair bindings were re-made or the target's format changed,
    // surface and screen pipelines once per resource set, the tonemap pipeline per target
    // format. Nothing, and no shader loaded, when all are current. False (logged) when a
    // required shader or pipeline is missing; what was made stays.
    bool createPipelines(QRhi* rhi, QRhiRenderTarget* target);
    // Makes what the compute visibility path needs for the current hair and screen, re-making
    // only what no longer fits; true when every object and pipeline of the path exists. False
    // without a message on a device that cannot run the path (the probe of 3D image stores
    // runs on `commands` inside a frame), without hair textures or valid hair bounds, for an
    // empty screen or a pixel buffer past the device's storage-buffer limit; false and logged
    // when an object or pipeline cannot be made.
    bool createVisibilityPath(QRhi* rhi, QRhiCommandBuffer* commands = nullptr);
    // The voxel grid over the hair bounds: at most 128 voxels a side, cubic cells, 2 voxels of
    // margin; all dimensions 0 when the bounds are not valid.
    void updateVoxelGrid();
    // The pass and sample count of the scene target, which the host's overlay pipelines use.
    QRhiRenderPassDescriptor* targetRenderPass() const;
    int targetSampleCount() const;
    // The sub-pixel shift of the coming sample, for the screen targets' size when there are
    // some, else for `size`: up to half a pixel each way along the Halton (2, 3) sequence. The
    // identity at sample 0, outside refine quality and for an empty size.
    QMatrix4x4 jitter(QSize size) const;
    // One look-dev frame into its own targets, calling drawOverlays once inside its main pass;
    // true when it made an image to show.
    bool render(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                const OrbitCamera& camera, const QMatrix4x4& viewProjection,
                const std::function<void(QRhiCommandBuffer*)>& drawOverlays);
    // The next slice of the open refine sample, recorded on `commands` outside a look-dev frame
    // (prepare and render left out); the mean is updated when it was the sample's last. False,
    // with nothing recorded, when no slice is open, refinement is held or something changed
    // since the last frame: a frame through render must follow.
    bool continueRefinement(QRhi* rhi, QRhiCommandBuffer* commands);
    // Draws the last image into the pass the caller began: the accumulated mean or the frame
    // itself, tonemapped. Nothing before the first frame or when its targets were re-made.
    void drawResult(QRhiCommandBuffer* commands, const QRhiViewport& viewport);
    // The indexed draws the last render recorded; 0 when it answered false.
    int drawCalls() const { return drawCalls_; }
    PointTarget gpuPointTarget() const;
    // A GPU preview wrote points inside these bounds (not valid: unknown).
    void gpuPointsWritten(const SceneBounds& bounds);
    // Whether more frames are wanted: while a hair build runs, while the light maps show an
    // earlier hair, and while refine samples are missing on full-resolution frames; with the
    // host's lines on show, none while interacting and then until the first sample is whole.
    bool isRefining() const;
    // The hair's deep-opacity maps of the lights and the sky were drawn for an earlier hair than
    // the one shown. With slicing on (refineSliceMs), hair changes keep the maps they find while
    // they follow each other, each read through the view it was drawn with; once the hair has
    // stayed unchanged for lightMapQuietMs and refinement is not held, frames draw the maps
    // again one a frame, showing the last image meanwhile, and the samples start over.
    bool lightMapsBehind() const { return lightMapsBehind_; }
    static constexpr double lightMapQuietMs = 250.0;
    // The last frame was drawn below full resolution, or left to the host's lines view.
    bool reducedFrame() const { return reducedFrame_; }
    // The last frame showed nothing of look-dev, so that the host's lines view stood in
    // (linesWhileMoving); it may have drawn a slice of the first sample behind them.
    bool linesStoodIn() const { return linesStoodIn_; }
    // No look-dev image has replaced the host's lines since they stood in.
    bool linesOnShow() const { return linesOnShow_; }
    // The next frame would leave its change to the host's lines (an interaction, or hair they
    // may stand in for) and draw nothing of it.
    bool leavesFrameToLines() const;
    // The host's lines stand in for an interaction's frames (linesWhileMoving, the interactive
    // quality the lowest): new hair waits for the first prepare after it, since none of them
    // draws it; on a CPU rasteriser its build and upload took 10 ms of every drag value.
    bool interactionLeftToLines() const;
    // The last render, with the lines on show, only waited (refinement held, an interaction, a
    // hair build, the light maps' quiet time): it recorded nothing, and the next would wait too.
    bool waitedBehindLines() const { return waitedBehindLines_; }
    // Under linesWhileMoving, with slicing, a Look edit (the lighting past its tone, the hair
    // material) keeps the picture on show: its light maps and first sample are drawn behind it
    // in slices, and that sample's image replaces it. On a CPU rasteriser they were one frame of
    // 0.4-0.9 s.
    bool pictureHeld() const { return pictureHeld_; }
    // A frame with hair was begun.
    bool hairFrameDrawn() const { return hairFrameDrawn_; }
    // A refine sample's hair is drawn in part: later frames draw the rest (refineSliceMs).
    bool sliceOpen() const { return sliceOpen_ || lightMapSliceOpen(); }
    // The hair slices of refine samples drawn so far.
    uint64_t sliceCount() const { return sliceCount_; }
    // Cut intervals (of hairDrawCuts) the next slice draws.
    int sliceSize() const { return sliceSize_; }

    // The Frame block zeroed, then its shading members: the hair material, the first three
    // enabled lights, the environment (four lights, or eight jittered ones from refine sample
    // 1 on) and the developer switches VELLORAN_APP_STOCHASTIC, VELLORAN_APP_TUNE and
    // VELLORAN_APP_DEBUG_VIEW, read on every call.
    void writeFrameShading(lookdev::Frame& out, const OrbitCamera& camera, int sampleIndex,
                           bool refine) const;
    // The orthographic view of a light towards `direction` framing the bounds (a half-size 1
    // box about the origin when they are not valid), in rhi's clip space (OpenGL's without a
    // device). A zero or non-finite direction looks down from +y.
    void writeLightView(lookdev::ViewBlock& out, const Vec3f& direction, int viewIndex, int mapSize,
                        const SceneBounds& bounds, QRhi* rhi) const;
    // Takes the duration of the previous frame: full-resolution frames feed the average behind
    // the adaptive resolution, reduced frames above 24 ms lower the scale by a fifth (in steps
    // of 0.05, down to 0.25). Nothing when that frame's time was skipped.
    void updateFrameTiming(double ms);

    const std::shared_ptr<const StrandSet>& hair() const { return hair_; }
    const std::shared_ptr<const ScalpMesh>& scalp() const { return scalp_; }
    uint64_t hairVersion() const { return hairVersion_; }
    const HairChange& hairChange() const { return hairChange_; }
    const LightingSetup& lighting() const { return lighting_; }
    const HairMaterial& hairMaterial() const { return hairMaterial_; }
    const std::vector<std::shared_ptr<const Surface>>& surfaces() const { return surfaces_; }
    const Resources& resources() const { return *resources_; }
    // The shader packs createPipelines has read.
    uint64_t shaderLoadCount() const { return shaderLoadCount_; }
    int sampleIndex() const { return sampleIndex_; }
    // Something changed since the last frame.
    bool changed() const { return changed_; }
    uint64_t uploadCount() const { return uploadCount_; }
    // Milliseconds the last hair upload took on this thread (building the hair when it was
    // built here, recording the upload); 0 when a background build's result was taken.
    double uploadMs() const { return uploadMs_; }
    uint64_t uploadedStrands() const { return uploadedStrands_; }
    bool lastUploadPartial() const { return lastUploadPartial_; }
    // The last prepare found the background build of the current hair still running.
    bool buildPending() const { return buildPending_; }

    // Whether the new hair may be uploaded by rewriting only its changed strands: partial
    // uploads allowed, hair textures holding the hair it was derived from (not overwritten by
    // a GPU preview), the same topology and colour texels, and a list of fewer than a third of
    // the strands, every index within them.
    bool canUploadPartially() const;

    // Written by the host.
    QRhiViewport passViewport; // of the pass being recorded
    bool interacting = false;
    // The first frame with hair is drawn at half resolution, then full frames refine it: on a
    // CPU rasteriser a full first frame takes tens of seconds.
    bool reducedFirstFrame = false;
    // With more than 0, the hair of refine samples from 1 on is drawn after the sample's first
    // frame, over frames of about this many milliseconds each, which start from a few strands
    // and follow the measured frames; meanwhile drawResult shows the last mean. 0 draws every
    // sample in one frame.
    double refineSliceMs = 0.0;
    // A refine sample's hair may be cut into slices after every this many strands; read when the
    // hair's index buffer is made.
    uint32_t strandsPerHairCut = hairCutStrands;
    // While set (and slicing), a frame that would draw refine samples draws nothing and shows
    // the last mean; once cleared, refinement goes on from the slice where it stopped.
    bool refinementHeld = false;
    // While interacting, a frame with a change draws nothing and the host shows its lines view:
    // on a CPU rasteriser a look-dev frame takes hundreds of milliseconds, bound by the hair's
    // triangles, which a lower resolution hardly shortens. Once the motion ends, the lines stay
    // while the first sample is drawn in slices (refining), and its image replaces them. With
    // full interactive quality the look-dev frames stay. The first frame with hair, and hair
    // the host says the lines may stand in for (HairChange), are left to the lines the same way,
    // the light maps drawn behind them too.
    bool linesWhileMoving = false;
    // 4 draws the scene with 4 samples where the device has them, else 1; read when the screen
    // targets are made.
    int sceneSampleCount = 4;
    bool backgroundBuild = false; // setHair may build hair on a worker thread
    bool clumpLod = true;
    float clumpLodError = 0.175f;
    bool partialUploads = true;
    // Where createPipelines reads the shader packs (tests point it at a copy).
    QString shaderRoot = QLatin1String(lookdevShaderRoot);
    // Nanoseconds on a steady clock, for the frame times; empty: the renderer's own timer.
    std::function<int64_t()> frameClock;

private:
    friend class LookdevRendererTestAccess;

    // The steps of prepare, in their order, recorded on the batch.
    // Brings the GPU hair up to hairVersion: the changed runs, a finished background build or
    // a build here; the textures, index buffer and binding sets stay for the same topology.
    void uploadHair(QRhi& rhi, QRhiResourceUpdateBatch& batch);
    void uploadChangedStrands(QRhiResourceUpdateBatch& batch);
    // The environment's image, tables and textures, for a new environment kind only.
    void uploadEnvironment(QRhi& rhi, QRhiResourceUpdateBatch& batch);
    // The lookup textures, one record per surface with a mesh (buffers rebuilt on a new
    // revision, maps on new paths), the material blocks, the bounds and the skin kernel.
    void uploadSurfaces(QRhi& rhi, QRhiResourceUpdateBatch& batch);
    // The map's RGBA8 mipmapped texture of the file's bytes as they are (the shader decodes an
    // albedo's sRGB) from the cache, read on a new key only (null for an empty path and, cached,
    // for an unreadable file); too large maps are scaled to fit.
    QRhiTexture* loadSurfaceTexture(QRhi& rhi, QRhiResourceUpdateBatch& batch,
                                    const std::string& path);
    // The surface bounds from every surface's points, and the scene bounds.
    void updateBounds();
    // The first surface with a mesh that is skin scattered in screen space; null when none.
    const Surface* screenSssSurface() const;
    void startBackgroundBuild();
    // New hair: its volume, and its light maps now or once its changes pause (lightMapsBehind).
    void hairMoved();
    int64_t frameClockNs();
    // The maps are behind the hair, whose changes have paused, and refinement is not held.
    bool lightMapsDue(int64_t nowNs) const;
    // Under linesWhileMoving a frame that would draw every light map, the first with hair or one
    // behind the lines (another groom's hair), holds the window for about a second there: it is
    // left to the lines. This frame draws the surfaces' shadow maps and clears the light maps,
    // the lit ones follow as lightMapsBehind, and then the first sample in slices. False
    // (nothing recorded) for any other frame.
    bool leaveDirtyMapsToLines(QRhi* rhi, QRhiCommandBuffer* commands, const OrbitCamera& camera,
                               const QMatrix4x4& viewProjection);
    // The frame after a Look edit that pictureHeld allows: the picture stays on show, nothing
    // recorded. False for any other frame.
    bool holdPictureForLook();
    // The frame's change is taken by a stand-in (the lines, the held picture): no frame times
    // it, and any open slice is dropped.
    void takeChangeForStandIn();
    // Any other change lets the held picture go.
    void releaseHeldPicture();
    // No change waits for the next frame but Look edits.
    bool lookEditsOnly() const;
    // Clears the light maps (onlyUnlit: those without a light), which nothing on show reads,
    // and makes them due behind at once, the surfaces' shadow maps first where they are dirty.
    void clearLightMapsBehind(QRhi* rhi, QRhiCommandBuffer* commands, const OrbitCamera& camera,
                              const QMatrix4x4& viewProjection, bool onlyUnlit);
    // The lines or the held picture stand in until a first sample is whole.
    bool behindStandIn() const { return linesOnShow_ || pictureHeld_; }
    // The hair's draw cuts cover it in more than one slice.
    bool hairCutsWhole() const;
    // Refine samples can be drawn in slices of the hair (a kept scene target, the cuts whole).
    bool hairSliceable() const;
    // One light map drawn again for lightMapsBehind, as the frame; false when none is due.
    // Behind the host's lines (on OpenGL, with slicing) a map is drawn a slice of strands a
    // frame instead, each pass going on where the last slice stopped: a whole map took 160-220
    // ms of a CPU rasteriser.
    bool refreshLightMap(QRhi* rhi, QRhiCommandBuffer* commands, const OrbitCamera& camera,
                         const QMatrix4x4& viewProjection);
    // The maps behind are drawn in slices, the views of the first slice's frame standing.
    bool lightMapsSliced() const;
    bool lightMapSliceOpen() const;
    // The next slice of the light maps for continueRefinement; false when none is open or due.
    bool continueLightMaps(QRhi* rhi, QRhiCommandBuffer* commands);
    // The next shadow map behind, else the next light map, whole or its next slice; the maps'
    // end when it was the last.
    void drawNextLightMap(LookdevFrame& frame);
    // The next slice of map nextLightMap_; true when the map is whole.
    bool drawLightMapSlice(LookdevFrame& frame);
    void restartLightMaps();
    // The depth and layers passes of deep-opacity map `map`, the hair drawn or only cleared.
    void recordDeepOpacityMap(LookdevFrame& frame, size_t map, bool draw);
    // Whether light map `map` (the three lights', then the sky's) has a light to draw it for.
    bool lightMapLit(const LookdevFrame& frame, size_t map) const;
    // The frame's lights, their shadows, the casters and the sky's direction.
    void setFrameLights(LookdevFrame& frame) const;
    // The per-strand level-of-detail exponents of a visibility frame, uploaded into lodBuffer
    // when the clump selection changed.
    void updateClumpLod(QRhiResourceUpdateBatch& batch, const OrbitCamera& camera, QSize frameSize);

    // The steps of render, in their order, recording on the frame's command buffer.
    // Quality, timing and the frame size.
    void beginFrame(LookdevFrame& frame);
    // The Frame, view, blit and subsurface blocks onto the frame's batch.
    void writeFrameBlocks(LookdevFrame& frame, const OrbitCamera& camera,
                          const QMatrix4x4& viewProjection);
    void recordDeepOpacityMaps(LookdevFrame& frame);
    void recordShadowMaps(LookdevFrame& frame);
    // The pass of shadow map `k`: cleared, and the casters drawn where its light has shadows.
    void recordShadowMap(LookdevFrame& frame, size_t k);
    void recordSubsurface(LookdevFrame& frame);
    void recordPointShading(LookdevFrame& frame);
    void recordScenePass(LookdevFrame& frame,
                         const std::function<void(QRhiCommandBuffer*)>& drawOverlays);
    void recordAccumulation(LookdevFrame& frame);
    // The refine slices: whether this frame only shows the mean again, or goes on with the open
    // sample's hair, which it then draws, accumulating it when complete; its next slice. The mean
    // is shown again while refinement is held, and once converged: a frame asked for the guides
    // or the brush over it would otherwise draw a whole sample that changes nothing.
    bool showsMeanAgain();
    // After a new exposure or tone curve, the picture on show is toned again (true) where
    // nothing else changed; the block is uploaded in any case.
    bool retone(QRhi* rhi, QRhiCommandBuffer* commands);
    lookdev::Blit toneBlock() const;
    bool continueSlice(QRhi* rhi, QRhiCommandBuffer* commands);
    void drawHairSlice(LookdevFrame& frame);
    // The background and surfaces in the scene pass's next band of rows.
    void drawSceneBand(QRhiCommandBuffer& commands, QSize size);
    // Milliseconds since the last frame began (frameGapMs for the first), now its start.
    double takeFrameInterval();
    // Whether the next sample's hair is stochastic: refine samples from 1 on, or all with
    // VELLORAN_APP_STOCHASTIC.
    bool stochasticSample() const;
    // The host's lines may stand in for look-dev's frames: asked for (linesWhileMoving), at the
    // lowest interactive quality, before the stochastic samples.
    bool linesMayStandIn() const;
    // A changed frame while interacting under linesWhileMoving: timed, nothing recorded.
    bool leaveToLines();
    // This frame shows nothing of look-dev and leaves the host's lines on show: timed, its
    // change taken, any open slice dropped.
    void standInLines();
    // A slice size that follows the last slice's time, when it was timed whole.
    void adaptSliceSize(int& size, bool lastSliced, double sinceLastMs) const;
    // The last hair slice, when it was timed whole, spreads its time over its cut intervals.
    void noteSliceCost(bool lastSliced, double sinceLastMs);
    // The compute visibility path's part of a frame: whether it draws the hair, its blocks and
    // clump level of detail (before the frame's blocks are uploaded), its passes (after the
    // subsurface passes) and the composite of its hair image over the scene pass.
    bool visibilityFrameWanted(const LookdevFrame& frame) const;
    void writeVisibilityBlocks(LookdevFrame& frame, const OrbitCamera& camera,
                               const QMatrix4x4& viewProjection);
    void recordVisibilityPasses(LookdevFrame& frame);
    void recordHairComposite(LookdevFrame& frame);

    std::unique_ptr<Resources> resources_;
    std::shared_ptr<const StrandSet> hair_;
    std::shared_ptr<const ScalpMesh> scalp_;
    uint64_t hairVersion_ = 0;
    int64_t uploadedVersion_ = -1;                   // none
    std::shared_ptr<const HairBuffers> hairBuffers_; // built and not yet uploaded
    std::unique_ptr<HairBuildRunner> builds_;
    bool buildPending_ = false;
    HairChange hairChange_;
    uint64_t uploadedSerial_ = 0; // 0 after a GPU preview wrote the points
    uint64_t topologyHash_ = 0;
    bool pointShading_ = true;
    uint32_t hairPath_ = 1; // 1 the compute visibility path where there is one, 0 raster only
    uint32_t visibilityActive_ = 0;
    bool volumeDirty_ = true;
    std::array<float, 3> voxelOrigin_{0, 0, 0};
    float voxelSize_ = 1.0f;
    std::array<int32_t, 3> voxelDims_{0, 0, 0};
    bool clumpLodActive_ = false;
    std::unique_ptr<StrandLod> strandLod_;
    uint64_t clumpIdsKey_ = 0; // the selection whose exponents lodBuffer holds; 0 none
    LodView lodState_;
    uint64_t drawnStrands_ = 0;
    bool lastUploadPartial_ = false;
    bool hairUploaded_ = false;
    uint64_t uploadedStrands_ = 0;
    uint64_t uploadCount_ = 0;
    bool hasPointColors_ = false;
    HairMaterial hairMaterial_;
    LightingSetup lighting_;
    std::vector<std::shared_ptr<const Surface>> surfaces_;
    bool surfacesDirty_ = true;
    EnvironmentImage environmentImage_;
    IrradianceCoefficients environmentSh_{};
    std::vector<Light> environmentLights_;
    bool environmentDirty_ = true;
    bool shadowsDirty_ = true;
    bool lightMapsBehind_ = false;
    bool lightMapsHaveHair_ = false; // they were drawn with hair to draw
    // The hair's bounds each light map (the three lights', the sky's) was drawn for.
    std::array<SceneBounds, 4> lightMapBounds_;
    size_t nextLightMap_ = 0; // the next map drawn again while lightMapsBehind
    // The shadow maps are drawn behind a stand-in, one a step before the light maps, from
    // nextShadowMap_ on: all in its first step they held the window 55 ms on a CPU rasteriser.
    bool shadowMapsBehind_ = false;
    size_t nextShadowMap_ = 0;
    int64_t hairMovedNs_ = 0; // on the frame clock
    // Light maps in slices: begun by a frame, the pass of map nextLightMap_ (0 the depth, 1 the
    // layers) and its next cut in hairCuts.
    bool lightMapSlicing_ = false;
    int mapSlicePass_ = 0;
    size_t mapSliceCut_ = 0;
    // Cuts a slice of each pass draws: a layers cut cost a CPU rasteriser several depth cuts,
    // and one size for both held the window 60 ms at each switch to the layers.
    std::array<int, 2> mapSliceSizes_{2, 2};
    // The pass whose size the last frame's slice timed: it drew that many cuts and nothing
    // else; -1 for none.
    int timedMapSlicePass_ = -1;
    // The camera's deep-opacity map holds the hair seen through this matrix; kept with the light
    // maps.
    std::optional<lookdev::Mat4> cameraMapView_;
    int32_t environmentKind_ = 0;
    SceneBounds hairBounds_;
    SceneBounds surfaceBounds_;
    SceneBounds sceneBounds_;
    std::vector<std::array<float, 4>> sssKernel_;
    std::array<float, 3> sssKernelRadius_{0, 0, 0};
    int sampleIndex_ = 0;
    uint64_t pointCount_ = 0;
    uint64_t strandCount_ = 0;
    double uploadMs_ = 0.0;
    uint64_t shaderLoadCount_ = 0;
    QElapsedTimer frameTimer_;
    int64_t lastFrameNs_ = -1;
    bool changed_ = false;
    bool changedBefore_ = false;
    double averageFrameMs_ = 0.0;
    float adaptiveScale_ = 0.0f;
    float frameScale_ = 1.0f;
    bool reducedFrame_ = false;
    bool linesStoodIn_ = false;
    bool waitedBehindLines_ = false;
    bool retoneDue_ = false; // the exposure or the tone curve changed since the last frame
    // The host's lines stood in and no look-dev image of the scene since has been completed.
    bool linesOnShow_ = false;
    // Hair came that the lines may stand in for (HairChange::linesMayStandIn).
    bool linesForHairChange_ = false;
    // Every change since the last frame was a Look edit.
    bool lookEdited_ = false;
    bool pictureHeld_ = false;
    // The light maps behind are drawn again for a Look edit's lights: until whole, none is read.
    bool lookMapsBehind_ = false;
    bool hairFrameDrawn_ = false; // a frame with hair was drawn
    bool skipTiming_ = false;
    int drawCalls_ = 0;
    bool sliceOpen_ = false;
    int sliceSample_ = 0;     // the sample the open slice belongs to
    bool sliceHair_ = false;  // whether the open sample has hair to slice after its bands
    size_t sliceNextCut_ = 0; // in hairCuts
    int sliceSize_ = 2;
    // The most each cut interval was found to cost (ms, 0 not yet; noteIntervalCosts), for the
    // view since the last reset of the samples: they all draw the same hair from the same view,
    // and a few strands near the camera can cost a thousand times the rest. The last slice's
    // intervals.
    std::vector<float> cutMs_;
    uint64_t cutMsResets_ = 0;
    uint64_t accumulationResets_ = 0;
    size_t lastSliceFrom_ = 0;
    size_t lastSliceTo_ = 0;
    QSize sliceFrameSize_;
    bool lastFrameSliced_ = false; // its interval may size the next slice
    uint64_t sliceCount_ = 0;
    // A sliced sample's picture is shaded a band of rows a frame before its hair slices: the
    // rows of a band, the first row not drawn yet, and the overlays drawn after the last band.
    int sceneBandRows_ = 0;
    int sceneBandNext_ = 0;
    std::function<void(QRhiCommandBuffer*)> bandOverlays_;
};

} // namespace velloran::app
