#pragma once

class QRhi;

namespace velloran::app {

// Returns when the GPU has finished everything submitted to `rhi`: QRhi's finish, and on
// OpenGL a glFinish on its context, since llvmpipe and other drivers defer the drawing itself.
void waitForGpuIdle(QRhi* rhi);

} // namespace velloran::app
