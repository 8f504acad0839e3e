/*
 * Converts hair colours to absorptions and back, and mixes pigment, dye and colours by adding
 * absorptions. absorptionFromColor and colorFromAbsorption are the inverse pair that the mixing
 * and visible-colour functions build on, all at the one roughness kBeta. The remaining functions
 * adjust hue and saturation, map look values to shading parameters and apply wetness. All are pure
 * functions of their arguments.
 */
#include "strands/HairColor.h"

#include "strands/HairLook.h"

#include <cmath>

namespace velloran {

namespace {

// The azimuthal roughness of every hair-colour conversion.
constexpr float kBeta = 0.2f;

// Clamping that lets NaN through, as every clamp of the colour arithmetic does.
float clampTo(float x, float lo, float hi) {
    if (x < lo)
        return lo;
    if (x > hi)
        return hi;
    return x;
}

Vec3f clampTo(const Vec3f& c, float lo, float hi) {
    return {clampTo(c.x, lo, hi), clampTo(c.y, lo, hi), clampTo(c.z, lo, hi)};
}

// exp, log and pow in double on single-precision arguments, rounded back.
float expf64(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
float logf64(float x) { return static_cast<float>(std::log(static_cast<double>(x))); }
float powf64(float x, float e) {
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(e)));
}

template <class F>
Vec3f perChannel(const Vec3f& v, F f) {
    return {f(v.x), f(v.y), f(v.z)};
}

// Restores exact black after a trip through absorption, where the 1e-8 floor would leave a small
// positive value. The negated tests also catch NaN, so a NaN channel gives 0.
Vec3f zeroWhereNotPositive(Vec3f c, const Vec3f& a, const Vec3f& b) {
    if (!(a.x > 0.0f) || !(b.x > 0.0f))
        c.x = 0.0f;
    if (!(a.y > 0.0f) || !(b.y > 0.0f))
        c.y = 0.0f;
    if (!(a.z > 0.0f) || !(b.z > 0.0f))
        c.z = 0.0f;
    return c;
}

} // namespace

// Falls from 5.969 at 0 to 3.375 at 1 and is about 5.95 at kBeta. It stays above 0, so
// absorptionFromColor can divide by it.
float absorptionScale(float azimuthalRoughness) {
    const float b = clampTo(azimuthalRoughness, 0.0f, 1.0f);
    const float b2 = b * b;
    const float b3 = b2 * b;
    const float b4 = b3 * b;
    const float b5 = b4 * b;
    return 5.969f - 0.215f * b + 2.532f * b2 - 10.73f * b3 + 5.574f * b4 + 0.245f * b5;
}

Vec3f colorFromAbsorption(const Vec3f& absorption, float azimuthalRoughness) {
    const float s = absorptionScale(azimuthalRoughness);
    return perChannel(absorption, [s](float sigma) {
        // Negative and NaN absorptions count as 0, which gives colour 1.
        const float root = std::sqrt(sigma > 0.0f ? sigma : 0.0f);
        return clampTo(expf64(-root * s), 1e-8f, 1.0f);
    });
}

Vec3f absorptionFromColor(const Vec3f& color, float azimuthalRoughness) {
    const float s = absorptionScale(azimuthalRoughness);
    return perChannel(color, [s](float c) {
        // Squaring drops the logarithm's sign, so a colour above 1 would read as absorbing without
        // the clamp. At kBeta, 0.5 gives (-0.693 / 5.95)^2, about 0.0136.
        const float q = logf64(clampTo(c, 1e-8f, 1.0f)) / s;
        return q * q;
    });
}

Vec3f melaninAbsorption(float melanin, float redness) {
    const float m = clampTo(melanin, 0.0f, 1.0f);
    const float r = clampTo(redness, 0.0f, 1.0f);
    // Absorption grows with the square of melanin: 0.35 gives k of about 0.81. With redness 0.2
    // the absorptions are about (0.30, 0.52, 1.06), so blue is darkened most.
    const float k = 6.6f * m * m;
    return {k * ((1.0f - r) * 0.419f + r * 0.187f), k * ((1.0f - r) * 0.697f + r * 0.4f),
            k * ((1.0f - r) * 1.37f + r * 1.05f)};
}

Vec3f hairColor(float melanin, float redness, const Vec3f& dye) {
    const Vec3f sigma = melaninAbsorption(melanin, redness) + absorptionFromColor(dye, kBeta);
    return zeroWhereNotPositive(colorFromAbsorption(sigma, kBeta), dye, dye);
}

Vec3f defaultHairColor() { return hairColor(0.35f, 0.2f, {1.0f, 1.0f, 1.0f}); }

// The scale cancels out, leaving the root of the summed squared logarithms: 0.5 with 0.5 gives
// about 0.375, not the product 0.25. White adds nothing.
Vec3f combineHairColors(const Vec3f& a, const Vec3f& b) {
    const Vec3f sigma = absorptionFromColor(a, kBeta) + absorptionFromColor(b, kBeta);
    return zeroWhereNotPositive(colorFromAbsorption(sigma, kBeta), a, b);
}

Vec3f visibleHairColor(const Vec3f& hairColor) {
    return perChannel(absorptionFromColor(hairColor, kBeta), [](float sigma) {
        return expf64(-3.52f * powf64(sigma > 0.0f ? sigma : 0.0f, 0.79f)) * 0.97f + 0.03f;
    });
}

Vec3f hairColorFromVisible(const Vec3f& visible) {
    const Vec3f sigma = perChannel(visible, [](float v) {
        // The lower bound keeps the logarithm finite: visible values of 0.03 and below all end at
        // an absorption of about 5.6, so the darkest colours do not survive a round trip.
        const float t = clampTo((v - 0.03f) / 0.97f, 1e-6f, 1.0f);
        return powf64(-logf64(t) / 3.52f, 1.0f / 0.79f);
    });
    return colorFromAbsorption(sigma, kBeta);
}

Vec3f shiftHueSaturation(const Vec3f& color, float hueShift, float saturation, float value) {
    Vec3f c = clampTo(color, 0.0f, 1.0f);
    // Without a hue or saturation change the HSL round trip and its rounding are skipped.
    if (!(hueShift == 0.0f && saturation == 1.0f)) {
        const float hi = std::fmax(c.x, std::fmax(c.y, c.z));
        const float lo = std::fmin(c.x, std::fmin(c.y, c.z));
        const float delta = hi - lo;
        const float lightness = (hi + lo) / 2.0f;
        // Greys have no hue and would divide by almost 0; they keep their colour whatever the
        // saturation.
        if (delta > 1e-7f) {
            float sixths = 0.0f;
            if (hi == c.x)
                sixths = (c.y - c.z) / delta;
            else if (hi == c.y)
                sixths = (c.z - c.x) / delta + 2.0f;
            else
                sixths = (c.x - c.y) / delta + 4.0f;
            const float turns = sixths / 6.0f + hueShift;
            const float f = turns - std::floor(turns);
            const float h = 6.0f * f;
            const float spread = 1.0f - std::fabs(2.0f * lightness - 1.0f);
            // spread is the largest chroma this lightness allows. Capping s at 1 keeps the rebuilt
            // channels within [0, 1].
            const float s = clampTo(delta / std::fmax(1e-7f, spread) * saturation, 0.0f, 1.0f);
            const float chroma = spread * s;
            const float x = chroma * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
            const float m = lightness - chroma / 2.0f;
            // floor(h) is in [0, 6] for finite input; NaN falls back to sector 0.
            const float sector = std::floor(h);
            // The remainder sends 6 to sector 0; 6 occurs when a tiny negative turn rounds f up to
            // 1.
            const int i = std::isnan(sector) ? 0 : static_cast<int>(sector) % 6;
            // Pure red turned by 0.5 has h = 3, chroma 1, x = 1 and m = 0, so sector 3 gives (0,
            // 1, 1), cyan.
            const float red[6] = {chroma, x, 0.0f, 0.0f, x, chroma};
            const float green[6] = {x, chroma, chroma, x, 0.0f, 0.0f};
            const float blue[6] = {0.0f, 0.0f, x, chroma, chroma, x};
            c = {m + red[i], m + green[i], m + blue[i]};
        }
    }
    return clampTo(c * value, 0.0f, 1.0f);
}

float longitudinalRoughness(float roughness) {
    const float x = clampTo(roughness, 0.02f, 1.0f);
    const float y = 0.5f * (3.7f * powf64(x, 20.0f) + 0.812f * (x * x) + 0.726f * x);
    // Both bounds take effect: input 1 gives 2.619 before the clamp and 0.02 gives about 0.007.
    // The floor keeps the ratio in hairLobeWeights from dividing by 0.
    return clampTo(y, 0.02f, 1.5f);
}

float azimuthalRoughnessScale(float roughness) {
    const float x = clampTo(roughness, 0.0f, 1.0f);
    return 5.372f * powf64(x, 22.0f) + 1.194f * (x * x) + 0.265f * x;
}

HairShading hairShadingParams(float specular, float roughness, float tilt) {
    const float weight = specular / 0.3f;
    // Specular 0.3 and above gives full weight. Roughness 0.5 maps to 0.3.
    return {weight > 1.0f ? 1.0f : weight, 0.1f + 0.4f * roughness, 0.2f, 1.55f, tilt};
}

HairShading hairShadingFromLook(const HairLook& look) {
    return hairShadingParams(look.specular, look.roughness, look.tilt);
}

std::array<float, 4> hairLobeWeights(float roughness) {
    // Half roughness matches the factor wetnessFactors gives at wetness 1. For roughness 0.3 the
    // ratio is about 0.44.
    return {1.0f, 0.25f, longitudinalRoughness(0.5f * roughness) / longitudinalRoughness(roughness),
            0.0f};
}

Vec3f wetnessFactors(float wetness) {
    const float w = clampTo(wetness, 0.0f, 1.0f);
    return {1.0f + w, 1.0f + 0.25f * w, 1.0f - 0.5f * w};
}

Vec3f wetHairColor(const Vec3f& color, float wetness) {
    const float exponent = wetnessFactors(wetness).x;
    // The clamp keeps negative bases out of the power. At wetness 1, 0.5 becomes 0.25, while 0 and
    // 1 stay put.
    return perChannel(color,
                      [exponent](float c) { return powf64(clampTo(c, 0.0f, 1.0f), exponent); });
}

HairShading wetHairShading(const HairShading& shading, float wetness) {
    const Vec3f f = wetnessFactors(wetness);
    HairShading wet = shading;
    // The weight is not capped again, so a full weight of 1 can reach 1.25.
    wet.specularWeight *= f.y;
    wet.roughness *= f.z;
    return wet;
}

float lookQuantKey(float iridescence, float wetness) {
    // Halving iridescence keeps it in the fraction, so it cannot spill into the next wetness step:
    // wetness 0.25 with iridescence 0.6 gives 250 + 4 + 0.3 = 254.3.
    return std::round(1000.0f * clampTo(wetness, 0.0f, 1.0f)) + 4.0f +
           0.5f * clampTo(iridescence, 0.0f, 1.0f);
}

} // namespace velloran
