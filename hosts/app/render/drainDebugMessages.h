#pragma once

class QRhi;

namespace velloran::app {

// Prints the graphics debug layer's stored messages after an offscreen frame when
// VELLORAN_APP_RHI_DEBUG is a non-zero integer. The back ends of this build (OpenGL and Null;
// Vulkan in tests) keep no such queue, so nothing is printed here.
void drainDebugMessages(QRhi* rhi);

} // namespace velloran::app
