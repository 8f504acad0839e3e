/*
 * Colours one hair strand per call, so strands can run in parallel. colorHairStrand derives random
 * keys from the strand's id, the seed and any clump number, and these keys feed the helpers. The
 * highlight channels are written first and on their own. Then a base colour is picked or built
 * from pigment, optionally mapped from the scalp, shifted in hue, saturation and value, and stored
 * per strand. With a tip active, that shifted colour is also blended along the points towards the
 * tip colour.
 */
#include "operators/look/colorHairStrand.h"

#include "fields/ColorField.h"
#include "graph/ScalarField.h"
#include "images/Texture.h"
#include "mesh/ScalpMesh.h"
#include "operators/look/lookValues.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"
#include "strands/detail/wholeToInt64.h"

#include <algorithm>

namespace velloran {

namespace {

using detail::unitClamp;

using detail::lookSigned;
using detail::lookUnit;

// Each salt gives the same id and seed an unrelated key, so strand, clump and highlight draws
// don't follow one another. Changing a salt reshuffles existing looks.
constexpr uint64_t strandSalt = 0xC0105;
constexpr uint64_t clumpSalt = 0xC1C1;
constexpr uint64_t highlightSalt = 0x2E4DA7A;

Vec3f lerp(const Vec3f& a, const Vec3f& b, float w) {
    return {a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w};
}

// The keys of one strand's draws.
struct StrandKeys {
    // Without clumps the clump key stays 0 and is never drawn from, because sharedDraw returns the
    // strand's own draw first.
    uint64_t strand;
    uint64_t clump;
    uint64_t highlight;
};

// A draw in [-1, 1) that strands of one clump share as far as the weights say.
float sharedDraw(const HairColorPass& pass, const StrandKeys& keys, uint64_t salt) {
    const float own = lookSigned(keys.strand, salt);
    if (!pass.clumps)
        return own;
    // The weights need not sum to 1, so the mix can leave the range: weights 0.8 and 0.6 with
    // draws 0.9 and 0.8 give 1.2, clamped to 1.
    return std::clamp(pass.clumpWeight * lookSigned(keys.clump, salt) + pass.ownWeight * own, -1.0f,
                      1.0f);
}

// The map's colour at the strand's root into `color`; false (untouched) without a scalp or
// where the root is not on it.
bool mapColor(const HairColorPass& pass, uint64_t i, Vec3f& color) {
    const std::vector<StrandRoot>& roots = pass.strands->roots.get();
    if (!pass.scalp || i >= roots.size() || !pass.scalp->isValidRoot(roots[i]))
        return false;
    const StrandRoot& root = roots[i];
    switch (pass.map.kind) {
    case HairColorMap::Kind::texture: {
        const ScalpMesh::Uv uv = pass.scalp->uvAt(root);
        const std::array<float, 4> rgba = pass.map.texture->sample(uv[0], uv[1]);
        color = {rgba[0], rgba[1], rgba[2]};
        return true;
    }
    case HairColorMap::Kind::colorSet: {
        const ScalpMesh::Color rgba = pass.scalp->colorAt(pass.map.colorSet, root);
        color = {rgba[0], rgba[1], rgba[2]};
        return true;
    }
    case HairColorMap::Kind::guideLayer: {
        const float g = unitClamp((*pass.map.layer)[i]);
        color = {g, g, g};
        return true;
    }
    case HairColorMap::Kind::none:
        break;
    }
    return false;
}

// The colour before the random shifts: picked, or made of pigment (written too) and dye.
Vec3f strandBaseColor(const HairColorPass& pass, uint64_t i, const StrandKeys& keys) {
    const StrandSet& strands = *pass.strands;
    Vec3f c;
    // A picked colour has no pigment, yet both pigment channels still get a value for this strand,
    // here 0.
    if (pass.colorMode) {
        c = pass.color->atStrand(strands, i);
        pass.melaninOut[i] = 0.0f;
        pass.rednessOut[i] = 0.0f;
    } else {
        float m = pass.melanin->atStrand(strands, i);
        if (pass.melaninRandom > 0.0f)
            m += sharedDraw(pass, keys, 1) * pass.melaninRandom;
        float red = pass.redness->atStrand(strands, i);
        // The draw lies in [0, 1), so with this strict comparison a share of 0 greys no strand and
        // a share of 1 greys every one. It uses the strand's own key, so hairs of one clump grey
        // independently.
        if (pass.greys->atStrand(strands, i) > lookUnit(keys.strand, 3)) {
            // Greying keeps 5 % of the melanin, so 0.8 becomes 0.04. It acts on the randomised
            // value before the clamp.
            m *= 0.05f;
            red = 0.0f;
        }
        m = unitClamp(m);
        red = unitClamp(red);
        pass.melaninOut[i] = m;
        pass.rednessOut[i] = red;
        c = hairColor(m, red, pass.dye->atStrand(strands, i));
    }
    Vec3f mapped;
    // The short circuit matters: `mapped` is only set when mapColor returns true, and otherwise
    // the unmapped colour stands.
    if (pass.map.kind == HairColorMap::Kind::none || !mapColor(pass, i, mapped))
        return c;
    // The map replaces a picked colour but is combined with a pigment colour.
    return pass.colorMode ? mapped : combineHairColors(c, mapped);
}

void writeHighlight(const HairColorPass& pass, uint64_t i, const StrandKeys& keys) {
    const StrandSet& strands = *pass.strands;
    if (pass.specularOut) {
        // A random amount of 0.2 scales by a factor in [0.8, 1.2). Specular and roughness use
        // different salts, so they vary independently, and the highlight key ignores clumps.
        const float factor = pass.specularRandom > 0.0f
                                 ? 1.0f + pass.specularRandom * lookSigned(keys.highlight, 1)
                                 : 1.0f;
        pass.specularOut[i] = unitClamp(pass.specular->atStrand(strands, i) * factor);
    }
    if (pass.roughnessOut) {
        const float factor = pass.roughnessRandom > 0.0f
                                 ? 1.0f + pass.roughnessRandom * lookSigned(keys.highlight, 2)
                                 : 1.0f;
        pass.roughnessOut[i] = unitClamp(pass.roughness->atStrand(strands, i) * factor);
    }
    if (pass.tiltOut)
        pass.tiltOut[i] = pass.tilt;
}

// The neutral shift is hue 0 with saturation and value 1. One shift serves both the base and the
// tip colour, so a strand's variation carries through to its tip.
struct Shift {
    float hue;
    float saturation;
    float value;
};

// Expects `c` already shifted but not yet clamped; clamping happens only when each blended point
// is written.
void writeTip(const HairColorPass& pass, uint64_t i, const StrandKeys& keys, const Vec3f& c,
              const Shift& shift) {
    const StrandSet& strands = *pass.strands;
    const uint64_t first = strands.offsets.get()[i];
    const uint64_t n = strands.strandPointCount(i);
    const float strandStrength =
        pass.tipStrengthPerPoint ? 0.0f : pass.tipStrength->atStrand(strands, i);
    const Vec3f strandTip = shiftHueSaturation(pass.tipColor->atStrand(strands, i), shift.hue,
                                               shift.saturation, shift.value);
    const float offset =
        pass.tipOffsetRandom > 0.0f ? lookSigned(keys.strand, 29104) * pass.tipOffsetRandom : 0.0f;
    // The table holds the profile at evenly spaced shares for one point count, so it fits only an
    // unshifted strand with exactly that many points.
    const bool fromTable = offset == 0.0f && n == pass.tipTable.size();
    // An offset of 0.2 gives a divisor of 0.8, so t = 0.6 reads the profile at 0.5, points below
    // 0.2 read its start and t = 1 still reads its end. The 0.05 floor keeps the division finite
    // as the offset nears 1.
    const float divisor = std::max(1.0f - offset, 0.05f);
    for (uint64_t j = 0; j < n; ++j) {
        const float strength =
            pass.tipStrengthPerPoint ? pass.tipStrength->atPoint(strands, i, j) : strandStrength;
        const Vec3f tip = pass.tipColorPerPoint
                              ? shiftHueSaturation(pass.tipColor->atPoint(strands, i, j), shift.hue,
                                                   shift.saturation, shift.value)
                              : strandTip;
        // A strand of one point counts as all root, which avoids 0 / 0.
        const float t = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
        float profile;
        if (fromTable)
            profile = pass.tipTable[j];
        else if (offset != 0.0f)
            profile = pass.tipProfile.evaluate(unitClamp((t - offset) / divisor));
        else
            profile = pass.tipProfile.evaluate(t);
        const Vec3f point = lerp(c, tip, unitClamp(profile * strength));
        pass.pointR[first + j] = unitClamp(point.x);
        pass.pointG[first + j] = unitClamp(point.y);
        pass.pointB[first + j] = unitClamp(point.z);
    }
}

} // namespace

void colorHairStrand(const HairColorPass& pass, uint64_t i) {
    const uint64_t id = pass.strands->ids.get()[i];
    StrandKeys keys{hashCombine(id, pass.seed ^ strandSalt), 0,
                    hashCombine(id, pass.seed ^ highlightSalt)};
    if (pass.clumps) {
        // Flooring puts values such as 3 and 3.7 in the same clump. The clump key must be set
        // before strandBaseColor and the shifts below, which draw from it.
        const int64_t clump = detail::floorToInt64((*pass.clumps)[i]);
        keys.clump = hashCombine(static_cast<uint64_t>(clump), pass.seed ^ clumpSalt);
    }
    writeHighlight(pass, i, keys);

    Vec3f c = strandBaseColor(pass, i, keys);
    // Hue is added and the other two are multiplied. A hue amount of 1 moves the hue by at most
    // 0.5 either way. The salts 4, 5 and 6 differ from the melanin draw's 1, keeping the four
    // variations separate.
    const Shift shift{
        pass.hueRandom > 0.0f ? sharedDraw(pass, keys, 5) * pass.hueRandom * 0.5f : 0.0f,
        pass.saturationRandom > 0.0f ? 1.0f + sharedDraw(pass, keys, 6) * pass.saturationRandom
                                     : 1.0f,
        pass.valueRandom > 0.0f ? 1.0f + sharedDraw(pass, keys, 4) * pass.valueRandom : 1.0f};
    c = shiftHueSaturation(c, shift.hue, shift.saturation, shift.value);
    pass.strandR[i] = unitClamp(c.x);
    pass.strandG[i] = unitClamp(c.y);
    pass.strandB[i] = unitClamp(c.z);
    if (pass.tipActive)
        writeTip(pass, i, keys, c, shift);
}

} // namespace velloran
