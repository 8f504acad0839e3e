#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <string>

namespace velloran::app {

// How one scene surface (the scalp, a prop, an eye) is shaded. The field names are the keys of
// the surface settings; a default record is the default metal/roughness surface.
struct SurfaceMaterial {
    int32_t kind = 0;                  // 0 default metal/roughness, 1 skin, 2 eye
    Vec3f baseColor{0.8f, 0.8f, 0.8f}; // linear RGB
    float roughness = 0.5f;
    float metallic = 0.0f;
    float specular = 0.5f;
    float occlusion = 1.0f;
    float normalStrength = 1.0f;
    std::string albedoMap;
    std::string normalMap;
    std::string roughnessMap;
    std::string metallicMap;
    std::string occlusionMap;
    std::string specularMap;
    float specularMapGain = 1.0f;
    float alphaCutoff = 0.0f;
    float detailScale = 0.0f;
    float detailStrength = 0.4f;
    int32_t sssMode = 1; // 0 pre-integrated, 1 screen space
    float sssRadius = 1.0f;
    Vec3f sssMeanFreePath{0.367f, 0.137f, 0.068f}; // centimetres for red, green, blue
    float sssStrength = 1.0f;
    float sssTexturing = 0.5f;
    float roughness2 = 0.6f;
    float lobe2Weight = 0.2f;
    float cavity = 1.0f;
    float transmission = 1.0f;
    Vec3f irisColor{0.35f, 0.22f, 0.12f};
    Vec3f scleraColor{0.95f, 0.9f, 0.86f};
    float irisRadius = 0.49f;
    float pupilRadius = 0.28f;
    float limbalWidth = 0.12f;
    float corneaIor = 1.376f;
    float irisDetail = 1.0f;
    float veins = 0.5f;
    float eyeOcclusion = 2.0f;
    float tearLine = 0.5f;
    float wetness = 1.0f;
    std::string name; // the preset's name

    bool operator==(const SurfaceMaterial&) const = default;
};

} // namespace velloran::app
