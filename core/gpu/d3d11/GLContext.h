#pragma once

#include "gpu/d3d11/GLObjects.h"

namespace velloran::gpu::d3d11::detail {

// The immediate context of a device on the state's OpenGL context, with one reference for the
// caller.
ID3D11DeviceContext* createGLContext(SharedGLState state);

} // namespace velloran::gpu::d3d11::detail
