#pragma once

#include "strands/Vec3f.h"

#include <array>

namespace velloran {

struct HairLook;

// The shading parameters of a hair; the default is what the default look gives.
struct HairShading {
    float specularWeight = 1.0f;
    float roughness = 0.3f;
    float azimuthalRoughness = 0.2f;
    float ior = 1.55f;
    float tilt = 3.0f;
};

// Hair colours are the colour parameter of the shading model, exp(-sqrt(sigma) s(beta)) per
// channel; visible colours are the brighter colours such hair shows. None of these functions
// fails: out-of-range inputs are clamped (NaN passes clamps unchanged).

// s(beta), the absorption scale at azimuthal roughness beta clamped to [0, 1].
float absorptionScale(float azimuthalRoughness);
// exp(-sqrt(max(sigma, 0)) s(beta)) per channel, clamped to [1e-8, 1].
Vec3f colorFromAbsorption(const Vec3f& absorption, float azimuthalRoughness);
// (ln(c) / s(beta))^2 per channel with c clamped to [1e-8, 1].
Vec3f absorptionFromColor(const Vec3f& color, float azimuthalRoughness);
// The absorption of melanin (clamped to [0, 1]) blended from eumelanin to pheomelanin by
// redness (clamped to [0, 1]).
Vec3f melaninAbsorption(float melanin, float redness);
// The hair colour of pigment plus dye; dye channels not above 0 give exactly 0.
Vec3f hairColor(float melanin, float redness, const Vec3f& dye);
// hairColor(0.35, 0.2, white): natural brown.
Vec3f defaultHairColor();
// The hair colour of both absorptions together; channels where either is not above 0 give 0.
Vec3f combineHairColors(const Vec3f& a, const Vec3f& b);
// The visible colour of a hair colour, in [0.03, 1] per channel.
Vec3f visibleHairColor(const Vec3f& hairColor);
// The hair colour whose visible colour is the argument (the inverse of visibleHairColor).
Vec3f hairColorFromVisible(const Vec3f& visible);
// The colour clamped to [0, 1], its hue turned by `hueShift` turns and its HSL saturation scaled
// (lightness kept), then every channel scaled by `value` and clamped to [0, 1].
Vec3f shiftHueSaturation(const Vec3f& color, float hueShift, float saturation, float value);
// The longitudinal roughness of look roughness x, in [0.02, 1.5].
float longitudinalRoughness(float roughness);
// The azimuthal roughness scale of roughness x clamped to [0, 1].
float azimuthalRoughnessScale(float roughness);
// The shading parameters of a look's specular, roughness and tilt.
HairShading hairShadingParams(float specular, float roughness, float tilt);
// hairShadingParams of the look's specular, roughness and tilt.
HairShading hairShadingFromLook(const HairLook& look);
// {1, 0.25, wet-to-dry ratio of the longitudinal roughness, 0}: the renderer's lobe parameter.
std::array<float, 4> hairLobeWeights(float roughness);
// (darkening exponent, highlight gain, roughness factor) of wetness clamped to [0, 1].
Vec3f wetnessFactors(float wetness);
// The colour clamped to [0, 1] raised to 1 + wetness per channel: wet hair darkens.
Vec3f wetHairColor(const Vec3f& color, float wetness);
// The shading with its specular weight and roughness changed by wetness.
HairShading wetHairShading(const HairShading& shading, float wetness);
// round(1000 wetness) + 4 + iridescence / 2 (both clamped to [0, 1]): one float per point
// carries both to the renderers; never below 4.
float lookQuantKey(float iridescence, float wetness);

} // namespace velloran
