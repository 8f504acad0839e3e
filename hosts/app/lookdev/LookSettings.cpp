/*
 * Turns preset names and setting texts into the hair, surface and lighting records of the look-dev
 * view. Hair presets come from a table and the lighting and surface presets from chains of name
 * tests; each starts from a default record and writes just the fields that differ. Surface edits
 * run through setSurfaceSetting, which works on a copy, finds the field through tables of member
 * pointers and stores the copy back when the text was accepted. No state is kept between calls:
 * the tables are constant and results are returned by value or written to the caller's material.
 */
#include "app/lookdev/LookSettings.h"

#include "strands/HairColor.h"
#include "strands/mathConstants.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace velloran::app {

namespace {

// The fields that tell one hair preset from another; the rest of HairMaterial keeps its defaults.
struct HairPreset {
    const char* name;
    float melanin;
    float melaninRedness;
    float melaninRandomize;
    Vec3f dyeColor;
};

// The row order is also the order of hairMaterialPresetNames. The "groom" row repeats the defaults
// of HairMaterial, which the header promises are equal, so change both together.
constexpr HairPreset hairPresets[] = {
    {"groom", 0.35f, 0.2f, 0.0f, {1.0f, 1.0f, 1.0f}},
    {"black", 1.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}},
    {"brown", 0.5f, 0.25f, 0.1f, {1.0f, 1.0f, 1.0f}},
    {"blonde", 0.12f, 0.45f, 0.1f, {1.0f, 1.0f, 1.0f}},
    {"red", 0.4f, 0.95f, 0.08f, {1.0f, 1.0f, 1.0f}},
    {"white", 0.01f, 0.0f, 0.01f, {1.0f, 1.0f, 1.0f}},
    {"dyed", 0.02f, 0.0f, 0.0f, {0.08f, 0.25f, 0.9f}},
};

// One table per member type, so that finding a key also settles how its text is read. A new float
// setting needs a row here and no other code.
constexpr std::pair<const char*, float SurfaceMaterial::*> floatSettings[] = {
    {"roughness", &SurfaceMaterial::roughness},
    {"metallic", &SurfaceMaterial::metallic},
    {"specular", &SurfaceMaterial::specular},
    {"occlusion", &SurfaceMaterial::occlusion},
    {"normalStrength", &SurfaceMaterial::normalStrength},
    {"specularMapGain", &SurfaceMaterial::specularMapGain},
    {"alphaCutoff", &SurfaceMaterial::alphaCutoff},
    {"detailScale", &SurfaceMaterial::detailScale},
    {"detailStrength", &SurfaceMaterial::detailStrength},
    {"sssRadius", &SurfaceMaterial::sssRadius},
    {"sssStrength", &SurfaceMaterial::sssStrength},
    {"roughness2", &SurfaceMaterial::roughness2},
    {"lobe2Weight", &SurfaceMaterial::lobe2Weight},
    {"cavity", &SurfaceMaterial::cavity},
    {"transmission", &SurfaceMaterial::transmission},
    {"sssTexturing", &SurfaceMaterial::sssTexturing},
    {"irisRadius", &SurfaceMaterial::irisRadius},
    {"pupilRadius", &SurfaceMaterial::pupilRadius},
    {"limbalWidth", &SurfaceMaterial::limbalWidth},
    {"corneaIor", &SurfaceMaterial::corneaIor},
    {"irisDetail", &SurfaceMaterial::irisDetail},
    {"veins", &SurfaceMaterial::veins},
    {"eyeOcclusion", &SurfaceMaterial::eyeOcclusion},
    {"tearLine", &SurfaceMaterial::tearLine},
    {"wetness", &SurfaceMaterial::wetness},
};

// The keys stand without their component: "irisColor.g" is split at the dot first, and "irisColor"
// alone is looked up here.
constexpr std::pair<const char*, Vec3f SurfaceMaterial::*> colorSettings[] = {
    {"baseColor", &SurfaceMaterial::baseColor},
    {"irisColor", &SurfaceMaterial::irisColor},
    {"scleraColor", &SurfaceMaterial::scleraColor},
    {"sssMeanFreePath", &SurfaceMaterial::sssMeanFreePath},
};

// These texts are stored as given, without looking for the file; an empty text is accepted too.
constexpr std::pair<const char*, std::string SurfaceMaterial::*> pathSettings[] = {
    {"albedoMap", &SurfaceMaterial::albedoMap},
    {"normalMap", &SurfaceMaterial::normalMap},
    {"roughnessMap", &SurfaceMaterial::roughnessMap},
    {"metallicMap", &SurfaceMaterial::metallicMap},
    {"occlusionMap", &SurfaceMaterial::occlusionMap},
    {"specularMap", &SurfaceMaterial::specularMap},
};

template <class Member, std::size_t N>
Member memberNamed(const std::pair<const char*, Member> (&table)[N], std::string_view name) {
    // A linear search with exact, case-sensitive comparison. A null member pointer differs from a
    // pointer to a class's first member, so the callers' null test holds for every field.
    for (const auto& [key, member] : table)
        if (name == key)
            return member;
    return nullptr;
}

bool isCSpace(char c) {
    // The white space of the "C" locale, spelled out: std::isspace would follow the current locale
    // and must not be given a negative char.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtof's reading without its locale: leading white space and one '+' are skipped, and the
// number must take up the rest. Non-finite values are refused: a NaN colour or roughness
// shades every pixel of the surface NaN.
bool parseSettingNumber(std::string_view text, float& out) {
    // For " +0.5" begin moves to 1 past the space and to 2 past the sign, and from_chars then
    // reads "0.5".
    std::size_t begin = 0;
    while (begin < text.size() && isCSpace(text[begin]))
        ++begin;
    // from_chars takes a leading '-' but no '+', so the plus is skipped here. The second test is
    // needed because "+-1" would otherwise be read as -1.
    if (begin < text.size() && text[begin] == '+') {
        ++begin;
        if (begin < text.size() && text[begin] == '-')
            return false;
    }
    const char* first = text.data() + begin;
    const char* last = text.data() + text.size();
    float value = 0.0f;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // Each test catches its own case: error an empty text or a value out of float's range, end a
    // trailing rest as in "0.5px", and isfinite the words "inf" and "nan", which from_chars reads
    // without error.
    if (error != std::errc() || end != last || !std::isfinite(value))
        return false;
    // Written on success alone, so a refused text leaves the caller's field as it was.
    out = value;
    return true;
}

// The named code of "kind" or "sssMode", or -1.
int32_t choiceCode(std::string_view setting, std::string_view value) {
    // The kind codes must agree with the ones surfaceMaterialPreset writes: 1 for the skins, 2 for
    // the eyes.
    if (setting == "kind") {
        if (value == "default")
            return 0;
        if (value == "skin")
            return 1;
        if (value == "eye")
            return 2;
    } else if (setting == "sssMode") {
        if (value == "preintegrated")
            return 0;
        if (value == "screen")
            return 1;
    }
    // Reached for an unknown value and for any other setting name; no valid code is negative.
    return -1;
}

// Writes the setting into the material; false when the name or the value is refused.
bool writeSurfaceSetting(SurfaceMaterial& material, std::string_view setting,
                         const std::string& value) {
    // These two fields are integers set by word, so a text such as "1" is refused.
    if (setting == "kind" || setting == "sssMode") {
        const int32_t code = choiceCode(setting, value);
        if (code < 0)
            return false;
        (setting == "kind" ? material.kind : material.sssMode) = code;
        return true;
    }
    if (const auto member = memberNamed(floatSettings, setting))
        return parseSettingNumber(value, material.*member);
    const std::size_t dot = setting.find('.');
    // Exactly one character must follow the first dot: "baseColor.g" has its dot at 9 and 11
    // characters. The npos test has to come first, since npos + 2 wraps round to 1 and would match
    // any one-letter name.
    if (dot != std::string_view::npos && dot + 2 == setting.size()) {
        const auto member = memberNamed(colorSettings, setting.substr(0, dot));
        if (member == nullptr)
            return false;
        Vec3f& color = material.*member;
        const char channel = setting[dot + 1];
        // Any letter but r, g and b gives null, so "baseColor.a" is refused below before a number
        // is parsed.
        float* component = channel == 'r'   ? &color.x
                           : channel == 'g' ? &color.y
                           : channel == 'b' ? &color.z
                                            : nullptr;
        return component != nullptr && parseSettingNumber(value, *component);
    }
    // Tried last; a name found in none of the tables falls through to the refusal.
    if (const auto member = memberNamed(pathSettings, setting)) {
        material.*member = value;
        return true;
    }
    return false;
}

} // namespace

// The table is searched for an exact match, and the name is stored only when one is found.
HairMaterial hairMaterialPreset(const std::string& name) {
    HairMaterial material;
    for (const HairPreset& preset : hairPresets) {
        if (name != preset.name)
            continue;
        material.name = name;
        // "groom" takes the melanin stored with the hair; the other presets must choose 2, or the
        // melanin and dye written here would not be the source of the colour.
        material.pigmentSource = name == "groom" ? 0 : 2;
        material.melanin = preset.melanin;
        material.melaninRedness = preset.melaninRedness;
        material.melaninRandomize = preset.melaninRandomize;
        material.dyeColor = preset.dyeColor;
        return material;
    }
    // An unknown name keeps the default melanin 0.35 and redness 0.2 but selects them as the
    // pigment source, unlike "groom", which has the same numbers with source 0.
    material.pigmentSource = 2;
    return material;
}

std::vector<std::string> hairMaterialPresetNames() {
    std::vector<std::string> names;
    // Read from the table itself, so the list cannot drift from what hairMaterialPreset accepts.
    for (const HairPreset& preset : hairPresets)
        names.emplace_back(preset.name);
    return names;
}

LightingSetup lightingPreset(const std::string& name) {
    LightingSetup setup;
    // Stored before the name is known to be valid; the last branch replaces it with "studio".
    setup.name = name;
    const Vec3f white{1.0f, 1.0f, 1.0f};
    const Vec3f black{0.0f, 0.0f, 0.0f};
    // Shared by "key" and "studio", so a change here alters both.
    const Light key = makeLight("key", -35.0f, 35.0f, {1.0f, 0.97f, 0.92f}, 2.0f, true);
    if (name == "daylight") {
        setup.environment = 2;
        setup.background = 2;
        setup.backgroundIntensity = 0.6f;
        setup.lights = {makeLight("sun", -40.0f, 50.0f, {1.0f, 0.95f, 0.85f}, 5.0f, true)};
    } else if (name == "overcast") {
        setup.environment = 3;
        setup.environmentIntensity = 1.6f;
        setup.background = 2;
        setup.backgroundIntensity = 0.5f;
        setup.lights = {makeLight("sky", 0.0f, 70.0f, white, 0.8f, true)};
    } else if (name == "sunset") {
        setup.environment = 4;
        setup.background = 2;
        setup.backgroundIntensity = 0.7f;
        // Azimuth 130 puts the sun on the -z side and elevation 8 keeps it low: its direction has
        // y = sin 8 = 0.14 and z = cos 8 * cos 130 = -0.64.
        setup.lights = {makeLight("sun", 130.0f, 8.0f, {1.0f, 0.55f, 0.25f}, 6.0f, true),
                        makeLight("sky fill", -60.0f, 40.0f, {0.5f, 0.6f, 0.9f}, 0.4f, true)};
    } else if (name == "rim") {
        setup.environment = 0;
        setup.backgroundColor = {0.02f, 0.02f, 0.025f};
        // The rim lights mirror each other at azimuths -140 and 140, both on the -z side, while
        // the weaker key lies towards +z.
        setup.lights = {makeLight("key", -20.0f, 25.0f, white, 0.6f, true),
                        makeLight("rim left", -140.0f, 25.0f, {1.0f, 0.9f, 0.8f}, 3.5f, true),
                        makeLight("rim right", 140.0f, 25.0f, {0.8f, 0.9f, 1.0f}, 3.5f, true)};
    } else if (name == "key") {
        setup.environment = 0;
        setup.backgroundColor = black;
        setup.lights = {key};
    } else if (name == "env") {
        // No light is added, so the image is lit by the default environment 1 alone, at 0.4 of its
        // strength.
        setup.environmentIntensity = 0.4f;
        setup.backgroundColor = black;
    } else {
        setup.name = "studio";
        setup.environmentIntensity = 0.4f;
        setup.lights = {key, makeLight("fill", 55.0f, 10.0f, {0.85f, 0.9f, 1.0f}, 0.5f, true),
                        makeLight("rim", 160.0f, 30.0f, white, 1.5f, true)};
    }
    return setup;
}

std::vector<std::string> lightingPresetNames() {
    // Kept by hand: a name listed here without a branch in lightingPreset would silently give
    // "studio".
    return {"studio", "daylight", "overcast", "sunset", "rim", "key", "env"};
}

SurfaceMaterial surfaceMaterialPreset(const std::string& name) {
    SurfaceMaterial material;
    material.name = name;
    if (name == "scalp") {
        material.baseColor = {0.36f, 0.29f, 0.25f};
        material.roughness = 0.55f;
    } else if (name == "plastic") {
        material.baseColor = {0.8f, 0.1f, 0.08f};
        material.roughness = 0.3f;
    } else if (name == "metal") {
        material.baseColor = {0.95f, 0.93f, 0.88f};
        material.roughness = 0.25f;
        material.metallic = 1.0f;
    } else if (name == "skin" || name == "skin light" || name == "skin dark") {
        // The three skins share every value but the base colour. The outer test admits three names
        // only, so the last arm of the colour choice is "skin dark"; a fourth skin needs its own
        // arm.
        material.kind = 1;
        material.specular = 0.35f;
        material.roughness = 0.4f;
        material.roughness2 = 0.65f;
        material.lobe2Weight = 0.25f;
        material.detailScale = 40.0f;
        material.detailStrength = 0.3f;
        material.baseColor = name == "skin"         ? Vec3f{0.75f, 0.52f, 0.42f}
                             : name == "skin light" ? Vec3f{0.9f, 0.72f, 0.62f}
                                                    : Vec3f{0.32f, 0.2f, 0.14f};
    } else if (name == "eye brown" || name == "eye blue" || name == "eye green") {
        material.kind = 2;
        material.roughness = 0.05f;
        material.specular = 0.3f;
        // Chosen as for the skins: the last arm stands for "eye green". The base colour stays at
        // its default.
        material.irisColor = name == "eye brown"  ? Vec3f{0.2f, 0.1f, 0.05f}
                             : name == "eye blue" ? Vec3f{0.22f, 0.38f, 0.55f}
                                                  : Vec3f{0.25f, 0.4f, 0.22f};
    } else {
        // Both "clay" and unknown names arrive here; the empty name tells the caller that the
        // preset was not found.
        if (name != "clay")
            material.name.clear();
        material.baseColor = {0.6f, 0.55f, 0.5f};
        material.roughness = 0.7f;
    }
    return material;
}

std::vector<std::string> surfaceMaterialPresetNames() {
    // Another list kept by hand; it must follow the names tested in surfaceMaterialPreset.
    return {"clay",       "scalp",     "plastic",   "metal",    "skin",
            "skin light", "skin dark", "eye brown", "eye blue", "eye green"};
}

bool setSurfaceSetting(SurfaceMaterial& material, const std::string& setting,
                       const std::string& value) {
    // The edit goes into a copy, so the caller's material changes as a whole or, on a refusal or
    // an exception while copying, not at all.
    SurfaceMaterial changed = material;
    if (!writeSurfaceSetting(changed, setting, value))
        return false;
    // The material no longer stands for its preset, even when the new value equals the old one.
    changed.name.clear();
    material = std::move(changed);
    return true;
}

Light makeLight(const std::string& name, float azimuth, float elevation, const Vec3f& color,
                float intensity, bool shadows) {
    Light light;
    light.name = name;
    // The angles are not kept; the light stores just the resulting unit vector.
    light.direction = directionFromAngles(azimuth, elevation);
    light.color = color;
    light.intensity = intensity;
    light.enabled = true;
    light.shadows = shadows;
    return light;
}

Vec3f directionFromAngles(float azimuth, float elevation) {
    const float a = azimuth * kRadiansPerDegree;
    const float e = elevation * kRadiansPerDegree;
    // Azimuth 90 and elevation 0 give (1, 0, 0); azimuth -35 and elevation 35 give about (-0.47,
    // 0.57, 0.67). The vector has length one by construction, so normalising removes rounding
    // only.
    return normalized({std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)});
}

void applyGroomLook(HairMaterial& material, float specular, float roughness, float tilt) {
    const HairShading shading = hairShadingParams(specular, roughness, tilt);
    // One weight fills all three channels, so the tint becomes grey and any earlier R tint is
    // lost; rWeight still applies separately.
    material.rTint = {shading.specularWeight, shading.specularWeight, shading.specularWeight};
    material.roughness = shading.roughness;
    material.shift = shading.tilt;
}

} // namespace velloran::app
