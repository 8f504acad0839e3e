#pragma once

#include "gpu/GLWorker.h"

#include <memory>

namespace velloran::app {

// A worker for the GPU kernels' compiles whose context shares the current QOpenGLContext:
// null when none is current, the driver refuses a shared one or the caller is not the
// user-interface thread. It stops when the application object begins to go, should the worker
// outlive it.
std::unique_ptr<gpu::GLWorker> makeQtGLWorker();

} // namespace velloran::app
