#pragma once

#include "gpu/LookEngine.h"

#include <memory>

namespace velloran::gpu {

namespace d3d11 {
class ID3D11Device;
}

// A look engine on the Direct3D 11 device the viewport draws with (the viewport keeps the
// device alive). Creates the 64 compute shaders and the timestamp queries at once; throws
// "GPU preview: no device" or "GPU preview: <call> failed (0x<code>)".
std::unique_ptr<LookEngine> createD3D11LookEngine(d3d11::ID3D11Device* device);

} // namespace velloran::gpu
