#pragma once

#include <QSize>

#include <memory>

class QRhi;
class QRhiRenderBuffer;
class QRhiRenderPassDescriptor;
class QRhiTexture;
class QRhiTextureRenderTarget;

namespace velloran::app {

// What the viewport draws into: an RGBA8 colour texture that can be read back or shown, a
// depth-stencil buffer and, above one sample, a multisample colour buffer resolved into the
// texture. With one sample on OpenGL, the same target again keeping what it holds, for a frame
// drawn over several passes. Members are destroyed in reverse: the render passes first, the
// texture last.
struct ColorTarget {
    std::unique_ptr<QRhiTexture> colorTexture;
    std::unique_ptr<QRhiRenderBuffer> depthStencil;
    std::unique_ptr<QRhiRenderBuffer> msaaColor;
    std::unique_ptr<QRhiTextureRenderTarget> renderTarget;
    std::unique_ptr<QRhiRenderPassDescriptor> renderPass;
    std::unique_ptr<QRhiTextureRenderTarget> keepTarget; // null where not made
    std::unique_ptr<QRhiRenderPassDescriptor> keepPass;

    ColorTarget();
    ~ColorTarget();
    ColorTarget(const ColorTarget&) = delete;
    ColorTarget& operator=(const ColorTarget&) = delete;
};

// Null for an empty size, one beyond the device's largest texture, or when a GPU object cannot
// be made.
std::unique_ptr<ColorTarget> makeColorTarget(QRhi& rhi, QSize size, int sampleCount);

} // namespace velloran::app
