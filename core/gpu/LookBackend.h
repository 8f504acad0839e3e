#pragma once

#include <cstdint>

namespace velloran::gpu {

// Which GPU interface a look engine runs on.
enum class LookBackend : int32_t {
    DirectX11 = 0,
    OpenGL = 1,
};

// "DirectX11" for DirectX11, "OpenGL" for any other value.
const char* lookBackendName(LookBackend backend);

} // namespace velloran::gpu
