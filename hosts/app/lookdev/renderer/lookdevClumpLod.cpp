/*
 * Chooses a level of detail per strand from the camera and hands it to the GPU as one float per
 * strand. Each update starts from the full strand count with the feature off, and turns it on only
 * once a valid selection exists. The view state is carried from call to call, and the selection's
 * key keeps an unchanged choice from being uploaded twice.
 */
#include "app/lookdev/renderer/lookdevClumpLod.h"

#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/render/OrbitCamera.h"
#include "display/LodSelection.h"
#include "display/StrandLod.h"
#include "display/focalPixels.h"
#include "display/lodLevels.h"
#include "display/strandLodView.h"
#include "strands/StrandSet.h"

#include <cmath>

namespace velloran::app {

std::vector<float> clumpLodExponents(const LodSelection& selection, uint64_t count) {
    // Strands in no level keep 0. One listed in several levels would take the value of the last.
    std::vector<float> exponents(count, 0.0f);
    for (int32_t level = 0; level < lodLevelCount; ++level) {
        const float exponent = lodLevelScale(level);
        for (const uint32_t strand : selection.levels[size_t(level)])
            if (strand < count)
                exponents[strand] = exponent;
    }
    return exponents;
}

void LookdevRenderer::updateClumpLod(QRhiResourceUpdateBatch& batch, const OrbitCamera& camera,
                                     QSize frameSize) {
    clumpLodActive_ = false;
    drawnStrands_ = strandCount_;
    if (!clumpLod || !hair_ || hair_->strandCount() != strandCount_ || frameSize.height() <= 0) {
        // Drops the carried view, so that a later restart does not continue from a stale one.
        lodState_ = LodView();
        return;
    }
    strandLod_->setSource(hair_, lodClumpAttribute);
    if (strandLod_->clumps().clumpCount() == 0)
        return;
    const Vec3f eye = camera.eye();
    // The field of view is in degrees; 1 / tan of its half is the projection's vertical scale.
    const float halfFov = camera.fov * 0.5f * float(M_PI) / 180.0f;
    const float focal = focalPixels(1.0f / std::tan(halfFov), float(frameSize.height()));
    // The previous state goes in as the last argument and is replaced by the result.
    lodState_ = strandLodView(eye, camera.target - eye, focal, false, strandLod_->center(),
                              camera.target, lodState_);
    StrandLodSettings settings;
    settings.clumpAttribute = lodClumpAttribute;
    settings.lodError = clumpLodError;
    settings.widthScale = hairMaterial_.widthScale;
    settings.densityFraction = 1.0f;
    // Clump lines and thin segments are the line path's; the kernel draws the strands only.
    settings.replaceThinClumps = false;
    settings.splitThinSegments = false;
    const LodSelection& selection = strandLod_->update(lodState_, settings);
    if (!selection.valid)
        return;
    clumpLodActive_ = true;
    drawnStrands_ = selection.drawnStrands;
    QRhiBuffer* lodBuffer = resources_->lodBuffer.get();
    // Without a buffer the key is not recorded, so the upload is tried again on a later call.
    if (selection.key == clumpIdsKey_ || !lodBuffer)
        return;
    // Sized by lodCount, the buffer's own count; strand ids beyond it are skipped.
    const std::vector<float> exponents = clumpLodExponents(selection, resources_->lodCount);
    // The batch copies the bytes, so the local vector may go out of scope.
    batch.uploadStaticBuffer(lodBuffer, 0, quint32(exponents.size() * sizeof(float)),
                             exponents.data());
    clumpIdsKey_ = selection.key;
}

} // namespace velloran::app
