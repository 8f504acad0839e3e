/*
 * Computes how strongly a feather pattern marks a sample and translates pattern and side names
 * into codes. featherPatternJitter derives one feather's variation from its key; evaluate takes
 * that jitter and the sample and finds r, the distance from a feature's centre where 1 is its
 * edge. shapeValue then turns r into a strength from 0 to 1 using the sharpness and the profile.
 * For stable results a feather's samples need the same key and jitter.
 */
#include "strands/FeatherPattern.h"

#include "strands/clamp01.h"
#include "strands/detail/wholeToInt64.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Distance to the nearest spot centre, with one centre in each unit cell. With unitFloat between 0
// and 1, a centre stays within 0.3 of its cell's middle on each axis. The point's own centre is
// then at most about 1.13 away and a centre two cells off at least 1.2, so the 3 by 3
// neighbourhood is enough.
float spotDistance(float across, float along, uint64_t cellSeed) {
    const int64_t column = detail::floorToInt64(across);
    const int64_t row = detail::floorToInt64(along);
    float nearest = 1e9f;
    for (int64_t c = column - 1; c <= column + 1; ++c)
        for (int64_t q = row - 1; q <= row + 1; ++q) {
            const uint64_t h = hashCombine(hashCombine(cellSeed, static_cast<uint64_t>(c)),
                                           static_cast<uint64_t>(q));
            const float centreAcross = static_cast<float>(c) + 0.5f +
                                       0.6f * (unitFloat(hashCombine(h, uint64_t{1})) - 0.5f);
            const float centreAlong = static_cast<float>(q) + 0.5f +
                                      0.6f * (unitFloat(hashCombine(h, uint64_t{2})) - 0.5f);
            const float da = across - centreAcross;
            const float dl = along - centreAlong;
            nearest = std::min(nearest, std::sqrt(da * da + dl * dl));
        }
    return nearest;
}

} // namespace

std::array<float, 2> FeatherSample::uv(bool separateSides) const {
    if (separateSides)
        return {clamp01(v), clamp01(u)};
    // Both sides share one image with the shaft at 0.5: a v of 0.4 lands at 0.3 on the negative
    // side and at 0.7 otherwise, side 0 included.
    const float s = side < 0 ? 0.5f - 0.5f * v : 0.5f + 0.5f * v;
    return {clamp01(s), clamp01(u)};
}

float FeatherPattern::evaluate(const FeatherSample& sample, const FeatherJitter& jitter,
                               uint64_t key) const {
    // The lower limit matters because the width is a divisor in the cases below.
    const float w = std::clamp(width, 0.0001f, 1.0f);
    const float sd = sample.side == 0 ? 1.0f : static_cast<float>(sample.side);
    // One unit of v counts as a third of a unit of u, and the sign of the side keeps a slanted bar
    // continuous across the shaft.
    const float across = sd * sample.v / 3.0f;
    const float along = sample.u - (offset + jitter.shift);
    const float a = angle + jitter.turn;
    const float density = std::max(count, 0.001f) * jitter.scale;
    float r = 0.0f;
    switch (mode) {
    case Bars:
    case Chevrons: {
        // A chevron's arms mirror across the shaft.
        const float e = mode == Chevrons ? std::fabs(across) : across;
        // Adding 0.5 centres a bar on coordinate 0. With angle 0, density 4 and width 0.5, an
        // along of 0.05 gives x 0.7, which is 0.2 from the centre, and r 0.8.
        const float x = (std::cos(a) * along + std::sin(a) * e) * density + 0.5f;
        r = std::fabs(x - std::floor(x) - 0.5f) / (w / 2.0f);
        break;
    }
    case Spots: {
        // Mixing in the key gives feathers with different keys their own spot layout.
        const uint64_t cellSeed = hashCombine(key, seed ^ uint64_t{0x5B075});
        r = spotDistance(density * across, density * along, cellSeed) / (w / 2.0f);
        break;
    }
    case Fringe:
        if (!sample.onBarb)
            return 0.0f;
        // Measured back from the barb's tip: t 0.9 with width 0.2 gives r 0.5.
        r = (1.0f - sample.t) / w;
        break;
    case Eye:
        // Turning (along, across) by the angle leaves its length unchanged.
        r = std::sqrt(along * along + across * across) / ((w / 2.0f) * jitter.scale);
        break;
    default:
        return 0.0f;
    }
    return shapeValue(r);
}

float FeatherPattern::shapeValue(float r) const {
    const float e = sharpness;
    if (r >= 1.0f && e >= 1.0f)
        return 0.0f;
    const float k = clamp01(1.0f - e);
    float edge = 1.0f;
    // A nearly hard edge is handled apart, because the soft branch divides by a span equal to k.
    if (k < 0.0001f) {
        if (!(r < 1.0f))
            return 0.0f;
    } else {
        const float s0 = 1.0f - k;
        // The strength fades from s0 to the edge: a sharpness of 0.6 starts the fade at 0.6, so r
        // 0.8 is halfway and gives 0.5.
        const float tau = clamp01((r - s0) / (1.0f - s0));
        edge = 1.0f - tau * tau * (3.0f - 2.0f * tau);
        if (edge <= 0.0f)
            return 0.0f;
    }
    return edge * clamp01(profile.evaluate(clamp01(r)));
}

const std::vector<std::string>& featherPatternNames() {
    // The position in this list is the code parseFeatherPattern returns, so reordering the names
    // changes stored meanings: "bars" is 2.
    static const std::vector<std::string> names{"none",  "texture", "bars", "chevrons",
                                                "spots", "fringe",  "eye"};
    return names;
}

bool parseFeatherPattern(const std::string& name, int32_t& code) {
    const auto& names = featherPatternNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    code = static_cast<int32_t>(found - names.begin());
    return true;
}

bool parseFeatherSide(const std::string& name, int32_t& mode) {
    // These positions are the modes featherSideMatches switches on, so the two must change
    // together.
    static const char* const sides[] = {"both", "left", "right"};
    for (int32_t i = 0; i < 3; ++i)
        if (name == sides[i]) {
            mode = i;
            return true;
        }
    return false;
}

bool featherSideMatches(int32_t mode, int32_t side) {
    switch (mode) {
    case 0:
        // Side 0 is accepted only here; left and right need a signed side.
        return true;
    case 1:
        return side < 0;
    case 2:
        return side > 0;
    default:
        return false;
    }
}

FeatherJitter featherPatternJitter(const FeatherPattern& pattern, uint64_t key) {
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    const uint64_t c = hashMix(hashCombine(key, pattern.seed ^ uint64_t{0x7A77E5}));
    // The splitmix64 output function F at c + k G is hashMix(c + (k - 1) G), since
    // hashMix(x) = F(x + G).
    const auto draw = [c](uint64_t k) { return unitFloat(hashMix(c + (k - 1) * kGolden)); };
    FeatherJitter jitter;
    jitter.scale = 1.0f + (2.0f * draw(3) - 1.0f) * pattern.scaleRandom;
    // The scale divides below and in evaluate, so it is kept away from zero; the negation also
    // catches NaN.
    if (!(jitter.scale > 0.05f))
        jitter.scale = 0.05f;
    jitter.turn = (2.0f * draw(4) - 1.0f) * pattern.angleRandom;
    // The shift is a share of one feature's spacing, so it needs the final scale. A count of 5 at
    // scale 1 gives 0.2, and an offsetRandom of 0.5 then shifts by up to 0.1 either way. An eye
    // has no repeat and uses its radius.
    const float spacing = pattern.mode == FeatherPattern::Eye
                              ? pattern.width * 0.5f * jitter.scale
                              : 1.0f / (jitter.scale * std::max(pattern.count, 0.001f));
    jitter.shift = (2.0f * draw(2) - 1.0f) * pattern.offsetRandom * spacing;
    return jitter;
}

} // namespace velloran
