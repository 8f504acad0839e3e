#pragma once

#include "app/render/ColorTarget.h"
#include "app/render/OffscreenResult.h"

#include <QSize>

#include <functional>
#include <memory>

class QRhi;
class QRhiCommandBuffer;
class QRhiRenderTarget;

namespace velloran::app {

class GroomRenderer;
struct OrbitCamera;

// Records one frame's drawing into the target (the caller begins and ends its own passes).
using OffscreenDraw = std::function<void(QRhi*, QRhiCommandBuffer*, QRhiRenderTarget*)>;

// A render target without a window: an RGBA8 colour texture that is read back, a depth-stencil
// buffer and, above one sample, a multisample colour buffer resolved into the texture. Owns its
// GPU objects, and the QRhi it made when given none.
class OffscreenTarget {
public:
    // With a null rhi the target makes its own with createOffscreenRhi. Construction stops at
    // the first GPU object that cannot be made, leaving the target without a render target, as
    // does an empty size or one beyond the device's largest texture.
    OffscreenTarget(QSize size, QRhi* rhi, int sampleCount);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Draws one frame, reads it back when asked (never on the Null back end) and waits for the
    // GPU. Without a QRhi the default result; without a render target, or when the frame cannot
    // begin or end, the back-end name and 0 frames.
    OffscreenResult render(const OffscreenDraw& draw, bool readBack);
    // The same with the renderer's frame for the camera. Defined by velloran_app_viewport,
    // beside the renderer.
    OffscreenResult render(GroomRenderer& renderer, const OrbitCamera& camera, bool readBack);

    QRhi* rhi() const { return rhi_; }
    QSize size() const { return size_; }
    // Each null when construction stopped.
    QRhiTexture* colorTexture() const { return target_ ? target_->colorTexture.get() : nullptr; }
    QRhiRenderBuffer* depthStencil() const {
        return target_ ? target_->depthStencil.get() : nullptr;
    }
    QRhiRenderBuffer* msaaColor() const { return target_ ? target_->msaaColor.get() : nullptr; }
    QRhiTextureRenderTarget* renderTarget() const {
        return target_ ? target_->renderTarget.get() : nullptr;
    }
    QRhiRenderPassDescriptor* renderPass() const {
        return target_ ? target_->renderPass.get() : nullptr;
    }

private:
    // Destroyed in reverse: the target first, the owned QRhi last.
    std::unique_ptr<QRhi> ownedRhi_;
    QRhi* rhi_ = nullptr;
    QSize size_;
    std::unique_ptr<ColorTarget> target_;
};

} // namespace velloran::app
