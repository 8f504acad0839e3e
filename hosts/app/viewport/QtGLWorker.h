#pragma once

#include "gpu/GLWorker.h"

#include <memory>

namespace velloran::app {

// A worker for the GPU kernels' compiles whose context shares the current QOpenGLContext:
// null when none is current or the driver refuses a shared one. Call it on the user-interface
// thread. It stops when the application object goes, should the worker outlive it.
std::unique_ptr<gpu::GLWorker> makeQtGLWorker();

} // namespace velloran::app
