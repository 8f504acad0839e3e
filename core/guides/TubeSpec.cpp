/*
 * Evaluates a tube's cross-section along its guide and hashes the tube's description. The lists
 * may differ in length, since each is read by share of the guide and not by index. Sampling
 * gathers width, aspect and twist into one TubeSample, which then converts between planar offsets
 * and profile coordinates. A set custom shape takes precedence over the built-in index throughout.
 */
#include "guides/TubeSpec.h"

#include "guides/CustomTubeShape.h"
#include "guides/builtinTubeShapes.h"
#include "guides/detail/clampToUnit.h"
#include "guides/outlineQueries.h"
#include "strands/hash.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Written as a negated equality so that NaN differs. An empty list does not differ, which agrees
// with the fallbacks the samplers use for it.
bool anyDiffers(const std::vector<float>& values, float expected) {
    return std::any_of(values.begin(), values.end(), [&](float v) { return !(v == expected); });
}

} // namespace

// Undoes fromProfile: turns back by the twist first, then divides by the half-extents. With twist
// 0, width 0.1, aspect 2 and scale 1, the offset (0.05, 0.1) becomes (0.5, 0.5).
ProfilePoint TubeSample::toProfile(float dx, float dy, float scale) const {
    const float c = std::cos(-twist);
    const float s = std::sin(-twist);
    return {(c * dx - s * dy) / std::max(scale * width, 1e-6f),
            (s * dx + c * dy) / std::max(scale * width * aspect, 1e-6f)};
}

// Scales before turning, so the aspect stretches along the shape's own y axis and not the plane's.
Vec3f TubeSample::fromProfile(float x, float y, float scale) const {
    const float h = scale * width;
    const float c = std::cos(twist);
    const float s = std::sin(twist);
    return {h * x * c - h * aspect * y * s, h * x * s + h * aspect * y * c, 0.0f};
}

float sampleTubeValues(const std::vector<float>& values, float s, float fallback) {
    const std::size_t n = values.size();
    if (n == 0)
        return fallback;
    if (n == 1)
        return values[0];
    const float d = static_cast<float>(n - 1) * detail::clampToUnit(s);
    // The cap at n - 2 keeps k + 1 inside the list at the far end: for three values and s = 1, d
    // is 2, k is 1 and f is 1, which yields the last value. At s = 0.75, d is 1.5 and the last two
    // values are averaged.
    const std::size_t k = std::min(n - 2, static_cast<std::size_t>(std::floor(d)));
    const float f = d - static_cast<float>(k);
    return (1.0f - f) * values[k] + f * values[k + 1];
}

std::vector<float> resampleTubeValues(const std::vector<float>& values, uint64_t n,
                                      float fallback) {
    std::vector<float> out;
    if (n == 0)
        return out;
    // Handled apart because the share i / (n - 1) would divide by zero.
    if (n == 1)
        return {sampleTubeValues(values, 0.0f, fallback)};
    out.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        out.push_back(
            sampleTubeValues(values, static_cast<float>(i) / static_cast<float>(n - 1), fallback));
    return out;
}

float TubeSpec::widthAt(float s) const { return sampleTubeValues(width, s, 0.1f); }

float TubeSpec::aspectAt(float s) const {
    // Clamped after interpolation, so the stored list keeps its values and only the reading is
    // limited.
    return std::clamp(sampleTubeValues(aspect, s, 1.0f), 0.01f, 100.0f);
}

float TubeSpec::twistAt(float s) const { return sampleTubeValues(twist, s, 0.0f); }

float TubeSpec::extraTwistAt(float s) const { return sampleTubeValues(extraTwist, s, 0.0f); }

TubeSample TubeSpec::sample(float s) const {
    return {widthAt(s), aspectAt(s), twistAt(s) + extraTwistAt(s)};
}

void TubeSpec::scaleWidth(float factor) {
    for (float& w : width)
        w *= factor;
}

bool TubeSpec::sameShape(const TubeSpec& other) const {
    // With a custom shape on just one side the result is false, whatever the built-in indices say.
    if (custom || other.custom)
        return custom && other.custom && custom->name == other.custom->name;
    return shape == other.shape;
}

bool TubeSpec::isShaped() const {
    return custom || shape != 0 || anyDiffers(aspect, 1.0f) || anyDiffers(twist, 0.0f);
}

bool TubeSpec::varies() const { return isShaped() || anyDiffers(width, 0.1f); }

const std::string& TubeSpec::shapeName() const {
    return custom ? custom->name : builtinTubeShapeName(shape);
}

const TubeProfile& TubeSpec::profile() const {
    return custom ? custom->profile : builtinTubeProfile(shape);
}

ProfilePoint TubeSpec::randomPoint(uint64_t seed) const {
    return outlineRandomPoint(profile(), isRound(), seed);
}

uint64_t tubeSpecHash(uint64_t seed, const TubeSpec& tube) {
    uint64_t h = 0;
    // A custom shape folds in 0 and a built-in one its index plus 1, so round gives 1 and the two
    // kinds stay apart.
    if (tube.custom) {
        h = hashCombine(seed, uint64_t{0});
        h = hashString(h, tube.custom->name);
        h = hashCombine(h, tube.custom->hash);
    } else {
        h = hashCombine(seed, uint64_t{tube.shape} + 1);
    }
    // Each length goes in before its values; otherwise moving a value from the end of one list to
    // the start of the next would leave the hash unchanged.
    for (const std::vector<float>* values : {&tube.width, &tube.aspect, &tube.twist}) {
        h = hashCombine(h, uint64_t{values->size()});
        for (const float v : *values)
            h = hashCombine(h, v);
    }
    return h;
}

} // namespace velloran
