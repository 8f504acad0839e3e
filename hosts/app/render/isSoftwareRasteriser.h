#pragma once

#include <QStringView>

class QRhi;

namespace velloran::app {

// Whether a renderer's name (GL_RENDERER, or the device name QRhi reports) is one of the CPU
// rasterisers a machine without a GPU falls back to: Mesa's llvmpipe, lavapipe and softpipe,
// SwiftShader, Windows' WARP ("Basic Render Driver") and GDI software OpenGL, Apple's software
// renderer. Case is ignored; an empty name is not one.
bool isSoftwareRasteriser(QStringView rendererName);
// Whether the QRhi draws on the CPU: its device type says so, or its device name is one of those.
bool isSoftwareRasteriser(const QRhi& rhi);

} // namespace velloran::app
