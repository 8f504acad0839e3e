#pragma once

#include "app/lookdev/SurfaceMaterial.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velloran::app {

// How the hair is shaded. Colours are linear RGB, angles degrees; a default record is the
// "groom" preset without its name.
struct HairMaterial {
    int32_t pigmentSource = 0; // 0 the groom's melanin, 1 the groom's RGB, 2 the values below
    float melanin = 0.35f;
    float melaninRedness = 0.2f;
    float melaninRandomize = 0.0f;
    Vec3f dyeColor{1.0f, 1.0f, 1.0f};
    float roughness = 0.2f;
    float azimuthalRoughness = 0.2f;
    float ior = 1.55f;
    float shift = 3.0f; // cuticle tilt
    float rWeight = 1.0f;
    Vec3f rTint{1.0f, 1.0f, 1.0f};
    float trtWeight = 1.0f;
    Vec3f trtTint{1.0f, 1.0f, 1.0f};
    float ttWeight = 1.0f;
    Vec3f ttTint{1.0f, 1.0f, 1.0f};
    float diffuse = 0.0f;
    float multipleScattering = 1.0f;
    Vec3f iridescenceColor{0.05f, 0.55f, 0.2f};
    float iridescenceShift = 0.3f;
    float widthScale = 1.0f;
    float shadowDensity = 1.0f;
    std::string name; // the preset's name, empty for a custom material

    bool operator==(const HairMaterial&) const = default;
};

// One direct light. The light keeps no angles: editors set `direction` through
// directionFromAngles.
struct Light {
    std::string name;
    Vec3f direction{0.0f, 1.0f, 0.0f}; // unit vector from the scene towards the light
    Vec3f color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    bool enabled = true;
    bool shadows = true; // casts a deep opacity map

    bool operator==(const Light&) const = default;
};

// The lights, the generated environment and how the image is finished.
struct LightingSetup {
    std::vector<Light> lights;
    int32_t environment = 1; // 0 none, 1 studio, 2 sky, 3 overcast, 4 sunset
    float environmentIntensity = 1.0f;
    float environmentRotation = 0.0f; // about the vertical axis
    float exposure = 0.0f;            // EV, before the tone map
    int32_t toneMap = 1;              // 0 none, 1 ACES, 2 AgX
    int32_t background = 0;           // 0 solid colour, 1 gradient of it, 2 the environment
    Vec3f backgroundColor{0.0175f, 0.0183f, 0.0206f};
    float backgroundIntensity = 1.0f;
    int32_t quality = 1; // 0 interactive only, 1 refine while nothing moves
    int32_t refineSamples = 256;
    float resolutionScale = 1.0f;
    int32_t interactiveQuality = 0; // 0 adaptive, 1 full
    float shadowSoftness = 1.0f;
    bool ambientOcclusion = true;
    std::string name;

    bool operator==(const LightingSetup&) const = default;
};

// The named hair preset; any other name gives the defaults with pigmentSource 2 and an empty
// name. Names are compared exactly.
HairMaterial hairMaterialPreset(const std::string& name);
// "groom", "black", "brown", "blonde", "red", "white", "dyed".
std::vector<std::string> hairMaterialPresetNames();

// The named lighting preset; any other name gives "studio".
LightingSetup lightingPreset(const std::string& name);
// "studio", "daylight", "overcast", "sunset", "rim", "key", "env".
std::vector<std::string> lightingPresetNames();

// The named surface preset; any other name gives "clay" with an empty name.
SurfaceMaterial surfaceMaterialPreset(const std::string& name);
// "clay", "scalp", "plastic", "metal", "skin", "skin light", "skin dark", "eye brown",
// "eye blue", "eye green".
std::vector<std::string> surfaceMaterialPresetNames();

// Sets the material's field named `setting` (a colour component as "baseColor.g") from the
// text and clears its name. Numbers are read as strtof reads them, whatever the locale, and
// must be finite. Returns false, leaving the material unchanged, for an unknown setting or a
// bad value.
bool setSurfaceSetting(SurfaceMaterial& material, const std::string& setting,
                       const std::string& value);

// An enabled light pointing along directionFromAngles(azimuth, elevation).
Light makeLight(const std::string& name, float azimuth, float elevation, const Vec3f& color,
                float intensity, bool shadows);

// The unit direction of azimuth and elevation in degrees: azimuth 0 along +z, 90 along +x,
// elevation 90 straight up.
Vec3f directionFromAngles(float azimuth, float elevation);

// Takes the R tint, roughness and cuticle tilt from the groom look's specular, roughness and
// tilt (hairShadingParams); no other field changes.
void applyGroomLook(HairMaterial& material, float specular, float roughness, float tilt);

} // namespace velloran::app
