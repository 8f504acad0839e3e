#pragma once

#include "strands/Vec3f.h"

#include <cstddef>
#include <vector>

namespace velloran {

class StrandSet;

// What a card or a baked texel needs of the look of a strand set's strands: visible colours per
// strand and per point, and iridescence per point, each empty when the set has no such source.
// Keeps no reference to the set; only read after construction, by any number of threads.
struct StrandShading {
    std::vector<Vec3f> strandColors;
    std::vector<Vec3f> pointColors;
    std::vector<float> iridescence;
    Vec3f fallbackColor{0.3f, 0.2f, 0.12f};

    StrandShading() = default;
    // The visible colours of the set's colour channels and its per-point "iridescence" channel.
    StrandShading(const StrandSet& strands, const Vec3f& fallback);

    // The colour of a strand at t (0 root, 1 tip): its point colours blended along its points,
    // else its strand colour, else the fallback. `strands` is the set the shading was made from.
    Vec3f colorAt(const StrandSet& strands, std::size_t strand, float t) const;
    // The same rule on the per-point iridescence, 0 where it has none.
    float iridescenceAt(const StrandSet& strands, std::size_t strand, float t) const;
};

} // namespace velloran
