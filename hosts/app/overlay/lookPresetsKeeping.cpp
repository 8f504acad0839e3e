/*
 * Builds a new record from the named preset, then copies back the fields that must survive a
 * change of preset. What is not copied here takes the preset's value, so a new field that should
 * be kept has to be added to its function.
 */
#include "app/overlay/lookPresetsKeeping.h"

namespace velloran::app {

HairMaterial hairPresetKeepingWidth(const HairMaterial& material, const std::string& name) {
    HairMaterial preset = hairMaterialPreset(name);
    preset.widthScale = material.widthScale;
    preset.shadowDensity = material.shadowDensity;
    return preset;
}

LightingSetup lightingPresetKeepingRender(const LightingSetup& setup, const std::string& name) {
    LightingSetup preset = lightingPreset(name);
    preset.quality = setup.quality;
    preset.refineSamples = setup.refineSamples;
    preset.resolutionScale = setup.resolutionScale;
    preset.interactiveQuality = setup.interactiveQuality;
    return preset;
}

SurfaceMaterial surfacePresetKeepingMaps(const SurfaceMaterial& surface, const std::string& name) {
    // The arguments are only read, so the caller may assign the result over the record it passed,
    // as LookCard does.
    SurfaceMaterial preset = surfaceMaterialPreset(name);
    preset.albedoMap = surface.albedoMap;
    preset.normalMap = surface.normalMap;
    preset.roughnessMap = surface.roughnessMap;
    preset.metallicMap = surface.metallicMap;
    preset.occlusionMap = surface.occlusionMap;
    preset.specularMap = surface.specularMap;
    return preset;
}

} // namespace velloran::app
