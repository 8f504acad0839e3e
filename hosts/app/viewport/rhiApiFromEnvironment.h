#pragma once

#include "app/render/RhiApi.h"

namespace velloran::app {

// The API VELLORAN_APP_RHI names, lower-cased and compared exactly: "d3d11" or "direct3d11",
// "d3d12" or "direct3d12", "vulkan", "opengl" or "gl", "metal", "null". False, leaving `api`,
// when it names none (unset, empty or any other text).
bool rhiApiFromEnvironment(RhiApi& api);

} // namespace velloran::app
