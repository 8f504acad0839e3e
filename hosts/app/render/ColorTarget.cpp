/*
 * Builds what a frame is drawn into in order of dependence: attachments, then the target that
 * refers to them, then a render pass descriptor made from that target and set on it before its
 * create. A failure on this path returns null, and the half-built object frees what it had made.
 * The content-keeping target shares the same attachments and is optional: when its create fails,
 * the result is returned without it.
 */
#include "app/render/ColorTarget.h"

#include <QtGui/private/qrhi_p.h>

#include <algorithm>

namespace velloran::app {

// Defined here, where the QRhi types are complete, since the header only forward-declares what the
// unique_ptrs delete.
ColorTarget::ColorTarget() = default;
ColorTarget::~ColorTarget() = default;

std::unique_ptr<ColorTarget> makeColorTarget(QRhi& rhi, QSize size, int sampleCount) {
    // Some drivers make images beyond the device's limit without an error, then misdraw.
    if (size.isEmpty() ||
        std::max(size.width(), size.height()) > rhi.resourceLimit(QRhi::TextureSizeMax))
        return nullptr;
    auto target = std::make_unique<ColorTarget>();
    target->colorTexture.reset(
        rhi.newTexture(QRhiTexture::RGBA8, size, 1,
                       QRhiTexture::RenderTarget | QRhiTexture::UsedAsTransferSource));
    if (!target->colorTexture->create())
        return nullptr;
    // A count of 0 or below becomes 1, the same case in which no multisample buffer is made.
    target->depthStencil.reset(
        rhi.newRenderBuffer(QRhiRenderBuffer::DepthStencil, size, std::max(sampleCount, 1)));
    if (!target->depthStencil->create())
        return nullptr;
    QRhiColorAttachment color(target->colorTexture.get());
    if (sampleCount > 1) {
        target->msaaColor.reset(rhi.newRenderBuffer(QRhiRenderBuffer::Color, size, sampleCount, {},
                                                    QRhiTexture::RGBA8));
        if (!target->msaaColor->create())
            return nullptr;
        // Drawing now goes to the multisample buffer, and the texture only receives the resolved
        // picture when the pass ends.
        color = QRhiColorAttachment(target->msaaColor.get());
        color.setResolveTexture(target->colorTexture.get());
    }
    QRhiTextureRenderTargetDescription description(color);
    description.setDepthStencilBuffer(target->depthStencil.get());
    target->renderTarget.reset(rhi.newTextureRenderTarget(description));
    target->renderPass.reset(target->renderTarget->newCompatibleRenderPassDescriptor());
    target->renderTarget->setRenderPassDescriptor(target->renderPass.get());
    if (!target->renderTarget->create())
        return nullptr;
    // Qt 6.4's Vulkan back end would load the kept depth-stencil from an undefined layout.
    if (sampleCount <= 1 && rhi.backend() == QRhi::OpenGLES2) {
        target->keepTarget.reset(rhi.newTextureRenderTarget(
            description, QRhiTextureRenderTarget::PreserveColorContents |
                             QRhiTextureRenderTarget::PreserveDepthStencilContents));
        target->keepPass.reset(target->keepTarget->newCompatibleRenderPassDescriptor());
        target->keepTarget->setRenderPassDescriptor(target->keepPass.get());
        if (!target->keepTarget->create())
            target->keepTarget.reset();
    }
    return target;
}

} // namespace velloran::app
