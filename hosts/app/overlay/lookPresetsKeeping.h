#pragma once

#include "app/lookdev/LookSettings.h"

#include <string>

namespace velloran::app {

// The hair preset of that name with the material's width scale and shadow density kept: those
// two follow the groom's strands, not the look.
HairMaterial hairPresetKeepingWidth(const HairMaterial& material, const std::string& name);

// The lighting preset of that name with the setup's render settings kept (quality,
// refineSamples, resolutionScale, interactiveQuality): a preset never changes how the viewport
// renders.
LightingSetup lightingPresetKeepingRender(const LightingSetup& setup, const std::string& name);

// The surface preset of that name with the surface's six texture paths kept.
SurfaceMaterial surfacePresetKeepingMaps(const SurfaceMaterial& surface, const std::string& name);

} // namespace velloran::app
