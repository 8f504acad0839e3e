#pragma once

#include "gpu/GLWorker.h"

#include <memory>

namespace velloran::gpu::detail {

// A worker whose context shares the current EGL context: null when no EGL context is current
// or the driver refuses a second one.
std::unique_ptr<GLWorker> makeEGLWorker();

} // namespace velloran::gpu::detail
