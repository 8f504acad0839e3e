#pragma once

#include "exchange/gltf/GltfSceneOptions.h"

#include <string>

namespace velloran {

// The compact JSON text of the cards' material extras: under "velloran", what each channel holds
// ("channels"), the hair look's roughness and specular ("hairLook") and the kind.
std::string cardsMaterialExtras(const GltfSceneOptions& options, const std::string& kind);

} // namespace velloran
