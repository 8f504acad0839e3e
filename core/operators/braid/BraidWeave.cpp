/*
 * Computes where a strand's place in the braid's cross-section lies at a given weave position.
 * lobeCenter gives the centre of a section's lobe, and lobePoint adds the strand's own place
 * within that lobe, turned by the section twist, then scales the sum to scene units.
 */
#include "operators/braid/BraidWeave.h"

#include "graph/GraphError.h"
#include "strands/mathConstants.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Sines and cosines of float angles are taken in double, so that the weave does not depend on
// the float library's rounding.
float sine(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float cosine(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

} // namespace

BraidStyle parseBraidStyle(const std::string& text) {
    if (text == "three")
        return BraidStyle::three;
    if (text == "fishtail")
        return BraidStyle::fishtail;
    if (text == "rope")
        return BraidStyle::rope;
    if (text == "cornrow")
        return BraidStyle::cornrow;
    throw GraphError("Braid: style must be three, fishtail, rope or cornrow");
}

int32_t braidSections(BraidStyle style, int64_t requested) {
    if (style == BraidStyle::fishtail)
        return 2;
    if (requested < 1)
        return style == BraidStyle::rope ? 2 : 3;
    return static_cast<int32_t>(std::clamp<int64_t>(requested, 2, 8));
}

LobeOffset lobeCenter(BraidStyle style, int32_t section, int32_t sections, float angle,
                      float dutchSign) {
    const float a = static_cast<float>(section);
    // Spaces the sections evenly over one repeat, so three sections follow the same curve 120
    // degrees apart.
    const float d = a * kTwoPi / static_cast<float>(sections) + angle;
    switch (style) {
    case BraidStyle::three:
        // Depth swings twice for each lateral swing, which draws a figure of eight.
        return {0.55f * sine(d), 0.35f * sine(2.0f * d) * dutchSign};
    case BraidStyle::cornrow:
        // The sine is remapped to 0 to 1, so the depth stays between 0 and 0.25.
        return {0.55f * sine(d), 0.25f * (0.5f * sine(2.0f * d) + 0.5f)};
    case BraidStyle::rope: {
        // The radius grows with the number of plies: 0.3 for two, 0.66 for eight.
        const float f = 0.3f + 0.06f * static_cast<float>(sections - 2);
        return {f * cosine(d), f * sine(d) * dutchSign};
    }
    case BraidStyle::fishtail: {
        // The two sections run half a turn apart, each staying 0.16 to 0.4 out on its own side.
        const float p = a * kPi + 3.0f * angle;
        const float side = section == 0 ? -1.0f : 1.0f;
        return {(0.28f - 0.12f * sine(p)) * side, 0.18f * sine(2.0f * p) * dutchSign};
    }
    }
    return {};
}

Vec3f BraidWeave::lobePoint(int32_t section, float u, float v, float t, float width) const {
    const float angle = (t + phase) * kTwoPi;
    const LobeOffset centre = lobeCenter(style, section, sections, angle, dutchSign);
    float du = u;
    float dv = v;
    if (sectionTwist != 0.0f) {
        const float turn = sectionTwist * angle;
        const float c = cosine(turn);
        // With a twist of 1, t = 0.25 and no phase this is a quarter turn: (u, v) becomes (-v, u).
        const float s = sine(turn);
        du = u * c - v * s;
        dv = v * c + u * s;
    }
    // Folds the lower half of the lobe upwards, after the twist because the turn can bring a place
    // below the centre again: -0.5 becomes 0.3.
    if (style == BraidStyle::cornrow)
        dv = 0.6f * std::fabs(dv);
    return {(centre.lateral + du) * width, (centre.depth + dv) * depth * width, 0.0f};
}

} // namespace velloran
