/*
 * Colours one strand in up to two stages. In a partial pass it is first sorted into undercoat,
 * which gets one tinted colour throughout and is finished, or guard hair. The bands then blend a
 * pigment colour over the existing point colours, weighted by a repeated profile. Random values
 * depend on strand id, seed and salt, not on processing order.
 */
#include "operators/look/colorBandsStrand.h"

#include "fields/ColorField.h"
#include "graph/ScalarField.h"
#include "operators/look/StrandLook.h"
#include "operators/look/lookValues.h"
#include "strands/HairColor.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

namespace {

using detail::lookSigned;

// Separate salts keep the draws for guard choice, pigment and band layout apart under one id and
// seed.
constexpr uint64_t guardSalt = 0x6A2D;
// HairColor's per-strand key, so that equal seeds offset a band's pigment like the strand's.
constexpr uint64_t pigmentSalt = 0xC0105;
constexpr uint64_t bandSalt = 0xBA4D5;

// A length equal to guardLength makes a guard hair, but a draw equal to guards does not.
bool isGuardHair(const BandsPass& pass, uint64_t i, uint64_t id) {
    if (pass.byLength) {
        const StrandSet& strands = *pass.strands;
        return polylineLength(strands.strandPoints(i), strands.strandPointCount(i)) >=
               pass.guardLength;
    }
    return pass.guards > unitFloat(hashCombine(id, pass.seed ^ guardSalt));
}

} // namespace

void colorBandsStrand(const BandsPass& pass, uint64_t i) {
    const StrandSet& strands = *pass.strands;
    const uint64_t id = strands.ids.get()[i];
    const uint64_t first = strands.offsets.get()[i];
    const uint64_t n = strands.strandPointCount(i);
    const Vec3f base = pass.look->baseColor(i);
    if (pass.partial) {
        if (!isGuardHair(pass, i, id)) {
            const Vec3f tint = pass.undercoatDye->atStrand(strands, i);
            // The dye multiplies the base colour, so white leaves it unchanged.
            const Vec3f c{tint.x * base.x, tint.y * base.y, tint.z * base.z};
            pass.writers.setStrand(i, c);
            for (uint64_t j = 0; j < n; ++j)
                pass.writers.setPoint(first + j, c);
            return;
        }
        pass.writers.setStrand(i, base);
    }
    if (!pass.active) {
        for (uint64_t j = 0; j < n; ++j)
            pass.writers.setPoint(first + j, pass.look->pointColor(first + j, base));
        return;
    }

    const uint64_t pigmentKey = hashCombine(id, pass.seed ^ pigmentSalt);
    // Pigment is offset once per strand and clamped afterwards: melanin 0.9 with an offset of 0.2
    // ends at 1.
    const float m = pass.melanin + pass.randomness * lookSigned(pigmentKey, 1);
    const float r = pass.redness + pass.randomness * lookSigned(pigmentKey, 2);
    const Vec3f band = hairColor(std::clamp(m, 0.0f, 1.0f), std::clamp(r, 0.0f, 1.0f),
                                 pass.dye->atStrand(strands, i));
    const uint64_t bandKey = hashCombine(id, pass.seed ^ bandSalt);
    const float stretch = 1.0f + pass.widthRandom * lookSigned(bandKey, 2);
    const float shift = pass.offsetRandom * lookSigned(bandKey, 1);
    const float strandStrength = pass.strengthPerPoint ? 0.0f : pass.strength->atStrand(strands, i);
    for (uint64_t j = 0; j < n; ++j) {
        // Measured by point index, not arc length: the third of 5 points is at 0.5. A single point
        // is at 0.
        const float t = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
        const float p = pass.profile.evaluateRepeat(t, pass.count, stretch, shift);
        const float strength =
            pass.strengthPerPoint ? pass.strength->atPoint(strands, i, j) : strandStrength;
        // Profile 0.5 at strength 0.4 gives w = 0.2, which moves a component of 0.3 toward a band
        // value of 0.8 to 0.4.
        const float w = std::clamp(p * strength, 0.0f, 1.0f);
        const Vec3f in = pass.look->pointColor(first + j, base);
        pass.writers.setPoint(first + j,
                              Vec3f{in.x + (band.x - in.x) * w, in.y + (band.y - in.y) * w,
                                    in.z + (band.z - in.z) * w});
    }
}

} // namespace velloran
