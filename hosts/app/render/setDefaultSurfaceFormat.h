#pragma once

#include <QSurfaceFormat>

namespace velloran::app {

// Makes every later context (widgets, offscreen QRhi, the GPU look engine's) OpenGL 4.5 core
// with a 24-bit depth and 8-bit stencil buffer. Call before the application object exists: the
// look engine refuses a lower context, and the mask shaders need GLSL 400. Inline, so that the
// test main of every application binary uses it without linking the render library.
inline void setDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
}

} // namespace velloran::app
