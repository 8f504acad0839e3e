#include "app/lookdev/renderer/LookdevRenderer.h"

#include "app/lookdev/HairBuildRunner.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevSurfaceUpload.h"
#include "display/StrandLod.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace velloran::app {
namespace {

// Only the exposure or the tone curve differ: both apply as the picture is shown.
bool differsInToneOnly(LightingSetup a, const LightingSetup& b) {
    a.exposure = b.exposure;
    a.toneMap = b.toneMap;
    a.name = b.name;
    return a == b;
}

// Only the lights' colours and intensities, the background or the finish differ: the light
// maps and the shadow maps see none of them.
bool keepsLightMaps(LightingSetup a, const LightingSetup& b) {
    if (a.lights.size() != b.lights.size())
        return false;
    for (size_t k = 0; k < a.lights.size(); ++k) {
        a.lights[k].color = b.lights[k].color;
        a.lights[k].intensity = b.lights[k].intensity;
        a.lights[k].name = b.lights[k].name;
    }
    a.background = b.background;
    a.backgroundColor = b.backgroundColor;
    a.backgroundIntensity = b.backgroundIntensity;
    return differsInToneOnly(a, b);
}

} // namespace

LookdevRenderer::LookdevRenderer() : LookdevRenderer(std::make_unique<HairBuildRunner>()) {}

LookdevRenderer::LookdevRenderer(std::unique_ptr<HairBuildRunner> builds)
    : resources_(std::make_unique<Resources>()), builds_(std::move(builds)),
      strandLod_(std::make_unique<StrandLod>()), hairMaterial_(hairMaterialPreset("groom")),
      lighting_(lightingPreset("studio")) {
    pointShading_ = qgetenv("VELLORAN_APP_HAIR_SHADING") != "fragment";
    hairPath_ = qgetenv("VELLORAN_APP_HAIR_PATH").toLower() == "legacy" ? 0 : 1;
}

LookdevRenderer::~LookdevRenderer() {
    // A running build is joined before any other member goes.
    builds_.reset();
}

bool LookdevRenderer::setHair(std::shared_ptr<const StrandSet> hair,
                              std::shared_ptr<const ScalpMesh> scalp, uint64_t version,
                              HairChange change) {
    if (hair == hair_ && scalp == scalp_ && version == hairVersion_)
        return false;
    // A version numbers the groom's strands, also while none are shown (the cards are): hair
    // that comes or goes is another picture at the same version.
    if ((hair == nullptr) != (hair_ == nullptr))
        uploadedVersion_ = -1;
    hair_ = std::move(hair);
    scalp_ = std::move(scalp);
    hairVersion_ = version;
    hairChange_ = std::move(change);
    linesForHairChange_ = linesForHairChange_ || (linesWhileMoving && hairChange_.linesMayStandIn);
    hairBuffers_.reset();
    hairMoved();
    startBackgroundBuild();
    return true;
}

void LookdevRenderer::forgetHair() {
    setHair(nullptr, nullptr, 0, HairChange());
    // Another groom's hair is not shown over this one's maps.
    shadowsDirty_ = true;
    lightMapsBehind_ = false;
    lookMapsBehind_ = false;
    uploadedVersion_ = -1;
    uploadedSerial_ = 0;
    builds_->drop();
}

bool LookdevRenderer::setLighting(const LightingSetup& lighting) {
    // The window gives the look again with every result: the same look keeps what was drawn.
    if (lighting == lighting_)
        return false;
    // The samples stay: on a CPU rasteriser an exposure drag drew 0.9 s frames again.
    if (differsInToneOnly(lighting, lighting_) && lighting.environment == environmentKind_) {
        lighting_ = lighting;
        retoneDue_ = true;
        return true;
    }
    if (lighting.environment != lighting_.environment || lighting.environment != environmentKind_)
        environmentDirty_ = true;
    // The maps were a 590 ms frame's larger part: a brighter key light needs new samples only.
    const bool mapsKept = !environmentDirty_ && keepsLightMaps(lighting, lighting_);
    const bool onlyLook = lookEditsOnly();
    lighting_ = lighting;
    if (mapsKept)
        resetAccumulation();
    else
        invalidateSurfaces();
    lookEdited_ = onlyLook;
    return true;
}

bool LookdevRenderer::setHairMaterial(const HairMaterial& material) {
    if (material == hairMaterial_)
        return false;
    const bool onlyLook = lookEditsOnly();
    hairMaterial_ = material;
    invalidateSurfaces();
    lookEdited_ = onlyLook;
    return true;
}

bool LookdevRenderer::lookEditsOnly() const { return !changed_ || lookEdited_; }

void LookdevRenderer::setSurfaces(std::vector<std::shared_ptr<const Surface>> surfaces) {
    surfaces_ = std::move(surfaces);
    surfacesDirty_ = true;
    invalidateSurfaces();
}

void LookdevRenderer::invalidateSurfaces() {
    shadowsDirty_ = true;
    volumeDirty_ = true;
    resetAccumulation();
}

void LookdevRenderer::resetAccumulation() {
    sampleIndex_ = 0;
    ++accumulationResets_;
    changed_ = true;
    // The camera, the hair, the surfaces: the picture on show no longer stands for them.
    lookEdited_ = false;
}

void LookdevRenderer::resetInteraction() {
    changed_ = false;
    changedBefore_ = false;
    adaptiveScale_ = 0.0f;
}

bool LookdevRenderer::isSupported(QRhi* rhi) {
    if (!rhi)
        return false;
    return rhi->isFeatureSupported(QRhi::TexelFetch) &&
           rhi->isFeatureSupported(QRhi::ThreeDimensionalTextures) &&
           rhi->isTextureFormatSupported(QRhiTexture::RGBA16F) &&
           rhi->isTextureFormatSupported(QRhiTexture::R32F) &&
           rhi->isTextureFormatSupported(QRhiTexture::RGBA32F);
}

QRhiRenderPassDescriptor* LookdevRenderer::targetRenderPass() const {
    return resources_->scenePass.get();
}

int LookdevRenderer::targetSampleCount() const { return resources_->sampleCount; }

LookdevRenderer::PointTarget LookdevRenderer::gpuPointTarget() const {
    return {resources_->pointsTexture.get(), int(hairTextureWidth), pointCount_, hairUploaded_};
}

void LookdevRenderer::gpuPointsWritten(const SceneBounds& bounds) {
    uploadedSerial_ = 0;
    resources_->widestHair = std::numeric_limits<float>::infinity();
    if (bounds.valid) {
        hairBounds_ = unitedBounds(hairBounds_, bounds);
        sceneBounds_ = unitedBounds(hairBounds_, surfaceBounds_);
    }
    hairMoved();
}

bool LookdevRenderer::isRefining() const {
    // Behind the lines nothing goes on until the motion ends, then the first sample does.
    if (behindStandIn())
        return !interacting && (buildPending_ || lightMapsBehind_ || lighting_.quality == 1);
    if (buildPending_ || lightMapsBehind_)
        return true;
    if (reducedFrame_ || lighting_.quality != 1)
        return false;
    return sampleIndex_ < std::clamp(lighting_.refineSamples, 1, 256);
}

} // namespace velloran::app
