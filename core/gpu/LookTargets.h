#pragma once

#include <cstdint>

namespace velloran::gpu {

// The viewport's objects a run writes. Handles are native: on OpenGL a buffer or texture name
// cast to a pointer. A null handle means "not given".
struct LookTargets {
    // Four buffers of 3 floats per shown point.
    void* positions = nullptr;
    void* normals = nullptr;
    void* tangents = nullptr;
    void* sides = nullptr;
    // An RGBA32F texture the compute stage may write, two texels per point.
    void* pointTexture = nullptr;
    int32_t textureWidth = 0; // texels per row of the point texture
    // 8 bytes per shown point: (uv, width); the engine writes the width word only.
    void* uvWidths = nullptr;
};

} // namespace velloran::gpu
