/*
 * Computes a strand's colour and iridescence point by point. Values that hold for the whole
 * strand, such as jitter, pattern colour and down colour, are resolved first; each point then
 * samples its place on the feather. The hit from patternAt serves both outputs: it is blended into
 * the colour and can also shape the iridescence mask. Either output can be active without the
 * other.
 */
#include "operators/look/colorFeatherStrand.h"

#include "fields/ColorField.h"
#include "graph/ScalarField.h"
#include "images/Texture.h"
#include "operators/look/StrandLook.h"
#include "operators/look/lookValues.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <array>

namespace velloran {

namespace {

using detail::unitClamp;

// One feather strand's pattern at a point: its weight (already times strength) and colour.
struct PatternHit {
    float weight = 0.0f;
    Vec3f color{0.0f, 0.0f, 0.0f};
};

// The coordinate kept inside the centres of the border texels of an image `size` wide.
float insideTexels(float x, int32_t size) {
    // For an image 4 wide, x stays within 0.125 to 0.875. A size of 0 counts as 1, which avoids a
    // division by zero and pins x to 0.5.
    const float half = 0.5f / static_cast<float>(size > 0 ? size : 1);
    return std::clamp(x, half, 1.0f - half);
}

PatternHit patternAt(const FeatherColorPass& pass, const FeatherSample& sample,
                     const FeatherJitter& jitter, uint64_t key, const Vec3f& patternColor) {
    PatternHit hit;
    if (!featherSideMatches(pass.sideMode, sample.side))
        return hit;
    float coverage;
    if (pass.pattern.mode == FeatherPattern::Texture) {
        const bool separate = pass.right != nullptr;
        // With a second image, only samples with side above 0 use it; without one, the left image
        // serves both sides.
        const Texture& image = separate && sample.side > 0 ? *pass.right : *pass.left;
        const std::array<float, 2> uv = sample.uv(separate);
        const std::array<float, 4> rgba =
            image.sample(insideTexels(uv[0], image.width()), insideTexels(uv[1], image.height()));
        hit.color = {rgba[0], rgba[1], rgba[2]};
        coverage = unitClamp(rgba[3]);
    } else {
        hit.color = patternColor;
        coverage = pass.pattern.evaluate(sample, jitter, key);
    }
    hit.weight = coverage * pass.strength;
    return hit;
}

// The weight already includes strength, so coverage 0.8 at strength 0.5 gives 0.4 for pattern and
// 0.6 for notPattern. Off a feather the share is 0, so notPattern gives 1 there. A side of 0
// belongs to neither vane.
float iridescenceMask(const FeatherColorPass& pass, bool onFeather, const FeatherSample& sample,
                      const PatternHit& hit) {
    const float patternShare = onFeather && pass.patternActive ? unitClamp(hit.weight) : 0.0f;
    switch (pass.iridescenceOn) {
    case IridescenceOn::all:
        return 1.0f;
    case IridescenceOn::leftVane:
        return onFeather && sample.side < 0 ? 1.0f : 0.0f;
    case IridescenceOn::rightVane:
        return onFeather && sample.side > 0 ? 1.0f : 0.0f;
    case IridescenceOn::pattern:
        return patternShare;
    case IridescenceOn::notPattern:
        return 1.0f - patternShare;
    }
    return 1.0f;
}

} // namespace

void colorFeatherStrand(const FeatherColorPass& pass, uint64_t i) {
    const StrandSet& strands = *pass.strands;
    const uint64_t first = strands.offsets.get()[i];
    const uint64_t n = strands.strandPointCount(i);
    const FeatherChannels& feathers = *pass.feathers;
    const bool onFeather = feathers.hasVane(i);
    const uint64_t key = onFeather ? feathers.featherKey(i) : 0;
    const bool patterned = onFeather && pass.patternActive;
    const FeatherJitter jitter =
        patterned ? featherPatternJitter(pass.pattern, key) : FeatherJitter{};
    const Vec3f patternColor =
        pass.colorActive ? hairColor(pass.melanin, pass.redness, pass.dye->atStrand(strands, i))
                         : Vec3f{};
    // Exactly 0.5 is not down. The channel is read only when downActive is set.
    const bool downed = pass.downActive && (*pass.isDown)[i] > 0.5f;
    const Vec3f downColor = downed ? pass.downColor->atStrand(strands, i) : Vec3f{};
    const Vec3f base = pass.colorActive ? pass.look->baseColor(i) : Vec3f{};
    // Iridescence needs the sample's side even without an active pattern.
    const bool needsSample = patterned || (pass.iridescenceActive && onFeather);
    for (uint64_t j = 0; j < n; ++j) {
        const FeatherSample sample = needsSample ? feathers.sample(i, j, n) : FeatherSample{};
        // Evaluated even when colour is off, because the iridescence mask may need the weight.
        const PatternHit hit =
            patterned ? patternAt(pass, sample, jitter, key, patternColor) : PatternHit{};
        if (pass.colorActive) {
            Vec3f c = pass.look->pointColor(first + j, base);
            if (hit.weight > 0.0f)
                c = c + (hit.color - c) * hit.weight;
            // Down is laid over the pattern, so at down 1 it hides the pattern completely;
            // swapping the two blends would change the result.
            if (downed)
                c = c + (downColor - c) * pass.down;
            pass.writers.setPoint(first + j, c);
        }
        if (pass.iridescenceActive)
            pass.iridescenceOut[first + j] = iridescenceMask(pass, onFeather, sample, hit) *
                                             unitClamp(pass.iridescence->atPoint(strands, i, j));
    }
}

} // namespace velloran
