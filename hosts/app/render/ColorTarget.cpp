#include "app/render/ColorTarget.h"

#include <QtGui/private/qrhi_p.h>

#include <algorithm>

namespace velloran::app {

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
    return target;
}

} // namespace velloran::app
