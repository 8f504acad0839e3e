#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/SceneBounds.h"
#include "app/lookdev/renderer/HairChange.h"

#include <QMatrix4x4>
#include <QSize>
#include <QtGui/private/qrhi_p.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velloran {
class ScalpMesh;
class StrandSet;
} // namespace velloran

namespace velloran::app {

struct OrbitCamera;
struct Surface;

// The physically based hair and surface renderer the viewport embeds. This form keeps what
// the host hands it and draws nothing yet: isSupported, prepare and render answer false, so
// the viewport draws every frame itself.
class LookdevRenderer {
public:
    // Where a GPU preview may write strand points while the look-dev path draws.
    struct PointTarget {
        QRhiTexture* texture = nullptr;
        int width = 4096;
        uint64_t pointCount = 0;
        bool hairUploaded = false; // the last prepare uploaded hair: the preview waits a frame
    };

    // The "groom" hair material and the "studio" lighting.
    LookdevRenderer();
    ~LookdevRenderer();
    LookdevRenderer(const LookdevRenderer&) = delete;
    LookdevRenderer& operator=(const LookdevRenderer&) = delete;

    // The hair shaded from now on; nothing happens for the same strands, scalp and version.
    void setHair(std::shared_ptr<const StrandSet> hair, std::shared_ptr<const ScalpMesh> scalp,
                 uint64_t version, HairChange change);
    void setLighting(const LightingSetup& lighting);
    void setHairMaterial(const HairMaterial& material);
    // The surfaces to shade, in order.
    void setSurfaces(std::vector<std::shared_ptr<const Surface>> surfaces);
    void invalidateSurfaces();
    // Restarts the progressive accumulation.
    void resetAccumulation();
    // Forgets the interaction state, so the next frame is drawn at full resolution.
    void resetInteraction();
    void releaseResources();

    // Whether the device has what the look-dev path needs; false for a null device.
    static bool isSupported(QRhi* rhi);
    // Makes its targets for the render target; false when it cannot.
    bool prepare(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target);
    QRhiRenderPassDescriptor* targetRenderPass() const { return nullptr; }
    int targetSampleCount() const { return 1; }
    // The sub-pixel shift of the coming sample; the identity while nothing accumulates.
    QMatrix4x4 jitter(QSize size) const;
    // One look-dev frame into its own targets, calling drawOverlays once inside its main pass;
    // true when it made an image to show.
    bool render(QRhi* rhi, QRhiCommandBuffer* commands, QRhiRenderTarget* target,
                const OrbitCamera& camera, const QMatrix4x4& viewProjection,
                const std::function<void(QRhiCommandBuffer*)>& drawOverlays);
    // Draws the last image into the pass the caller began.
    void drawResult(QRhiCommandBuffer* commands, const QRhiViewport& viewport);
    PointTarget gpuPointTarget() const { return {}; }
    // A GPU preview wrote points inside these bounds.
    void gpuPointsWritten(const SceneBounds& bounds);
    // Whether more frames are wanted; nothing accumulates in this form.
    bool isRefining() const { return false; }
    // The last frame was drawn below full resolution; never, while nothing is drawn.
    bool reducedFrame() const { return false; }

    const std::shared_ptr<const StrandSet>& hair() const { return hair_; }
    const std::shared_ptr<const ScalpMesh>& scalp() const { return scalp_; }
    uint64_t hairVersion() const { return hairVersion_; }
    const HairChange& hairChange() const { return hairChange_; }
    const LightingSetup& lighting() const { return lighting_; }
    const HairMaterial& hairMaterial() const { return hairMaterial_; }
    const std::vector<std::shared_ptr<const Surface>>& surfaces() const { return surfaces_; }
    int sampleIndex() const { return sampleIndex_; }
    // Something changed since the last frame.
    bool changed() const { return changed_; }

    // Written by the host.
    QRhiViewport passViewport; // of the pass being recorded
    bool interacting = false;
    bool backgroundBuild = false;
    bool clumpLod = true;
    float clumpLodError = 0.175f;
    bool partialUploads = true;

private:
    std::shared_ptr<const StrandSet> hair_;
    std::shared_ptr<const ScalpMesh> scalp_;
    uint64_t hairVersion_ = 0;
    HairChange hairChange_;
    HairMaterial hairMaterial_;
    LightingSetup lighting_;
    std::vector<std::shared_ptr<const Surface>> surfaces_;
    int sampleIndex_ = 0;
    bool changed_ = false;
};

} // namespace velloran::app
