#pragma once

#include <QString>

namespace velloran::app {

// Whether a renderer name (GL_RENDERER, QRhiDriverInfo::deviceName) is a CPU rasteriser:
// llvmpipe, softpipe, lavapipe or SwiftShader, in any case. An empty name is not one.
bool isSoftwareRasterizer(const QString& rendererName);

} // namespace velloran::app
