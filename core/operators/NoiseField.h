#pragma once

#include "operators/noiseDisplacement.h"
#include "strands/Vec3f.h"
#include "strands/detail/SharedArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velloran {

class StrandSet;

// The noise every point but the roots of a strand set takes at weight 1, laid out as the set's
// points, with what it was sampled for. A change of the weights alone (amplitude, profile,
// fraction) scales it again instead of sampling the noise: bit for bit what displaceStrand
// gives.
class NoiseField {
public:
    // Samples every point of every strand (in parallel; the same at any thread count).
    static std::shared_ptr<const NoiseField> sample(const StrandSet& strands,
                                                    const StrandNoise& noise);

    // Whether sample(strands, noise) would give this field: the same noise settings, ids and
    // offsets, and in world space the same points.
    bool fits(const StrandSet& strands, const StrandNoise& noise) const;

    // Strand i's values, point 0 first (its root entry is unused).
    const Vec3f* strandValues(uint64_t i) const { return values_.data() + offsets_.get()[i]; }

private:
    StrandNoise noise_;
    detail::SharedArray<uint64_t> ids_;
    detail::SharedArray<uint64_t> offsets_;
    // Held in world space only, where the noise reads the positions.
    detail::SharedArray<Vec3f> points_;
    std::vector<Vec3f> values_;
};

} // namespace velloran
