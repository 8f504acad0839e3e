/*
 * Gives tests direct access to the renderer's private members, so that they can plant a state
 * which otherwise takes real frames and uploads to reach. Most accessors return references into
 * the renderer: a write through them takes effect at once but skips the setters, so it raises no
 * dirty flag and restarts no accumulation. Members that tests only inspect come back by value or
 * as const references.
 */
#pragma once

#include "app/lookdev/renderer/LookdevRenderer.h"

namespace velloran::app {

// The renderer's inner state, which frames and uploads set, for tests to set and read.
class LookdevRendererTestAccess {
public:
    // Keeps a reference and copies nothing, so the renderer must outlive this object. Several of
    // these may exist for one renderer and see the same state.
    explicit LookdevRendererTestAccess(LookdevRenderer& renderer) : r(renderer) {}

    bool& buildPending() { return r.buildPending_; }
    bool& reducedFrame() { return r.reducedFrame_; }
    int& sampleIndex() { return r.sampleIndex_; }
    bool& changed() { return r.changed_; }
    bool& changedBefore() { return r.changedBefore_; }
    float& adaptiveScale() { return r.adaptiveScale_; }
    int64_t& uploadedVersion() { return r.uploadedVersion_; }
    uint64_t& uploadedSerial() { return r.uploadedSerial_; }
    std::shared_ptr<const HairBuffers>& hairBuffers() { return r.hairBuffers_; }
    bool& environmentDirty() { return r.environmentDirty_; }
    bool& shadowsDirty() { return r.shadowsDirty_; }
    bool& surfacesDirty() { return r.surfacesDirty_; }
    bool& volumeDirty() { return r.volumeDirty_; }
    int32_t& environmentKind() { return r.environmentKind_; }
    std::vector<Light>& environmentLights() { return r.environmentLights_; }
    IrradianceCoefficients& environmentSh() { return r.environmentSh_; }
    const EnvironmentImage& environmentImage() const { return r.environmentImage_; }
    double& averageFrameMs() { return r.averageFrameMs_; }
    bool& skipTiming() { return r.skipTiming_; }
    uint64_t& clumpIdsKey() { return r.clumpIdsKey_; }
    bool& clumpLodActive() { return r.clumpLodActive_; }
    uint64_t drawnStrands() const { return r.drawnStrands_; }
    LodView& lodState() { return r.lodState_; }
    // Dereferences the renderer's pointer without a check, as builds() and resources() do, so the
    // object behind it must exist when this is called.
    StrandLod& strandLod() { return *r.strandLod_; }
    std::array<float, 3>& voxelOrigin() { return r.voxelOrigin_; }
    float& voxelSize() { return r.voxelSize_; }
    std::array<int32_t, 3>& voxelDims() { return r.voxelDims_; }
    uint32_t& visibilityActive() { return r.visibilityActive_; }
    // Forwards to the renderer's own step, so a test can run the clump choice for a given camera
    // and frame size without drawing a frame.
    void updateClumpLod(QRhiResourceUpdateBatch& batch, const OrbitCamera& camera,
                        QSize frameSize) {
        r.updateClumpLod(batch, camera, frameSize);
    }
    int64_t& lastFrameNs() { return r.lastFrameNs_; }
    SceneBounds& hairBounds() { return r.hairBounds_; }
    SceneBounds& surfaceBounds() { return r.surfaceBounds_; }
    const SceneBounds& sceneBounds() const { return r.sceneBounds_; }
    // The two overloads let a const access object read the switch, while one that is not const
    // gets a reference to change it.
    bool pointShading() const { return r.pointShading_; }
    bool& pointShading() { return r.pointShading_; }
    uint32_t hairPath() const { return r.hairPath_; }
    HairBuildRunner& builds() { return *r.builds_; }
    uint64_t topologyHash() const { return r.topologyHash_; }
    bool hasPointColors() const { return r.hasPointColors_; }
    uint64_t pointCount() const { return r.pointCount_; }
    uint64_t strandCount() const { return r.strandCount_; }
    const std::vector<std::array<float, 4>>& sssKernel() const { return r.sssKernel_; }
    const std::array<float, 3>& sssKernelRadius() const { return r.sssKernelRadius_; }
    LookdevRenderer::Resources& resources() { return *r.resources_; }
    // The cut intervals the last hair slice drew.
    size_t lastSliceFrom() const { return r.lastSliceFrom_; }
    size_t lastSliceTo() const { return r.lastSliceTo_; }
    // Where the light maps' slices stand: the map, its pass (0 the depth, 1 the layers), the
    // next cut.
    size_t nextLightMap() const { return r.nextLightMap_; }
    int mapSlicePass() const { return r.mapSlicePass_; }
    size_t mapSliceCut() const { return r.mapSliceCut_; }

private:
    // A reference member cannot be bound again: one access object serves one renderer for its
    // whole life.
    LookdevRenderer& r;
};

} // namespace velloran::app
