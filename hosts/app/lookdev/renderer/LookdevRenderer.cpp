#include "app/lookdev/renderer/LookdevRenderer.h"

#include "app/lookdev/Surface.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

namespace velloran::app {

LookdevRenderer::LookdevRenderer()
    : hairMaterial_(hairMaterialPreset("groom")), lighting_(lightingPreset("studio")) {}

LookdevRenderer::~LookdevRenderer() = default;

void LookdevRenderer::setHair(std::shared_ptr<const StrandSet> hair,
                              std::shared_ptr<const ScalpMesh> scalp, uint64_t version,
                              HairChange change) {
    if (hair == hair_ && scalp == scalp_ && version == hairVersion_)
        return;
    hair_ = std::move(hair);
    scalp_ = std::move(scalp);
    hairVersion_ = version;
    hairChange_ = std::move(change);
    invalidateSurfaces();
}

void LookdevRenderer::setLighting(const LightingSetup& lighting) {
    lighting_ = lighting;
    invalidateSurfaces();
}

void LookdevRenderer::setHairMaterial(const HairMaterial& material) {
    hairMaterial_ = material;
    invalidateSurfaces();
}

void LookdevRenderer::setSurfaces(std::vector<std::shared_ptr<const Surface>> surfaces) {
    surfaces_ = std::move(surfaces);
    invalidateSurfaces();
}

void LookdevRenderer::invalidateSurfaces() { resetAccumulation(); }

void LookdevRenderer::resetAccumulation() {
    sampleIndex_ = 0;
    changed_ = true;
}

void LookdevRenderer::resetInteraction() { changed_ = false; }

void LookdevRenderer::releaseResources() { sampleIndex_ = 0; }

bool LookdevRenderer::isSupported(QRhi*) { return false; }

bool LookdevRenderer::prepare(QRhi*, QRhiCommandBuffer*, QRhiRenderTarget*) { return false; }

QMatrix4x4 LookdevRenderer::jitter(QSize) const { return QMatrix4x4(); }

bool LookdevRenderer::render(QRhi*, QRhiCommandBuffer*, QRhiRenderTarget*, const OrbitCamera&,
                             const QMatrix4x4&, const std::function<void(QRhiCommandBuffer*)>&) {
    return false;
}

void LookdevRenderer::drawResult(QRhiCommandBuffer*, const QRhiViewport&) {}

void LookdevRenderer::gpuPointsWritten(const SceneBounds&) { invalidateSurfaces(); }

} // namespace velloran::app
