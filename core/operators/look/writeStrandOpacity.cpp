/*
 * Fills one strand's stretch of the opacity array from a single per-strand strength and a
 * root-to-tip profile, read from a table where the point count allows.
 */
#include "operators/look/writeStrandOpacity.h"

#include "graph/ScalarField.h"
#include "operators/look/lookValues.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

using detail::unitClamp;

constexpr uint64_t opacitySalt = 0xBAC17;

} // namespace

void writeStrandOpacity(const OpacityPass& pass, uint64_t i) {
    const StrandSet& strands = *pass.strands;
    float s = unitClamp(pass.opacity->atStrand(strands, i));
    if (pass.random > 0.0f) {
        const uint64_t key = hashCombine(strands.ids.get()[i], pass.seed ^ opacitySalt);
        // Randomness only lowers opacity: an amount of 0.4 scales by a factor in (0.6, 1].
        s *= 1.0f - unitFloat(key) * pass.random;
    }
    const uint64_t n = strands.strandPointCount(i);
    float* out = pass.out + strands.offsets.get()[i];
    // The table was sampled for one point count; strands of another length evaluate the profile
    // directly.
    if (n == pass.table.size()) {
        for (uint64_t j = 0; j < n; ++j)
            out[j] = unitClamp(pass.table[j] * s);
        return;
    }
    for (uint64_t j = 0; j < n; ++j) {
        const float t = n > 1 ? static_cast<float>(j) / static_cast<float>(n - 1) : 0.0f;
        out[j] = unitClamp(pass.profile.evaluate(t) * s);
    }
}

} // namespace velloran
