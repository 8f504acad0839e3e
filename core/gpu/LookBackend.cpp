/*
 * Turns a backend value into a constant string callers must not free.
 */
#include "gpu/LookBackend.h"

namespace velloran::gpu {

const char* lookBackendName(LookBackend backend) {
    return backend == LookBackend::DirectX11 ? "DirectX11" : "OpenGL";
}

} // namespace velloran::gpu
