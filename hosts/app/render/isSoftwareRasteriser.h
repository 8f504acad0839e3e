#pragma once

#include <QStringView>

namespace velloran::app {

// Whether a renderer's name (GL_RENDERER, or the device name QRhi reports) is one of the CPU
// rasterisers a machine without a GPU falls back to: Mesa's llvmpipe, lavapipe and softpipe,
// SwiftShader, Windows' WARP ("Basic Render Driver") and GDI software OpenGL, Apple's software
// renderer. Case is ignored; an empty name is not one.
bool isSoftwareRasteriser(QStringView rendererName);

} // namespace velloran::app
