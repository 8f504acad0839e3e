#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// The ORM texels of an ambient-occlusion map: (AO, 255, 255) per texel, so the material's
// roughness and metallic factors apply unchanged.
std::vector<uint8_t> ormTexels(const std::vector<uint8_t>& ambientOcclusion);

} // namespace velloran
