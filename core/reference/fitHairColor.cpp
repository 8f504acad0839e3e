/*
 * Searches a fixed pigment grid exhaustively, comparing logarithms so that ratios between colours
 * count rather than differences.
 */
#include "reference/fitHairColor.h"

#include "strands/HairColor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

float fitHairColor(const std::array<float, 3>& rgb, float& melanin, float& redness) {
    double target[3];
    // The floor keeps the logarithm finite for black channels; the model colour gets the same
    // floor.
    for (int c = 0; c < 3; ++c)
        target[c] =
            std::log(static_cast<double>(std::max(1e-4f, rgb[static_cast<std::size_t>(c)])));
    double best = 0.0;
    bool found = false;
    for (int i = 0; i <= 50; ++i)
        for (int j = 0; j <= 20; ++j) {
            const float m = static_cast<float>(i) / 50.0f, r = static_cast<float>(j) / 20.0f;
            const Vec3f v = visibleHairColor(hairColor(m, r, {1.0f, 1.0f, 1.0f}));
            const float model[3] = {v.x, v.y, v.z};
            double error = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double e =
                    std::log(static_cast<double>(std::max(1e-4f, model[c]))) - target[c];
                error += e * e;
            }
            // The first grid point is accepted unconditionally, so both outputs are always
            // written.
            if (!found || error < best) {
                found = true;
                best = error;
                melanin = m;
                redness = r;
            }
        }
    // A model twice as bright in every channel gives about 0.69, the logarithm of 2.
    return static_cast<float>(std::sqrt(best / 3.0));
}

} // namespace velloran
