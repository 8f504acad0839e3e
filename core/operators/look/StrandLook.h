#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The look a set of strands already carries, for the colour nodes that change it. The three
// colour channels of one kind count only together and only at full length (one value per strand,
// or per point); "melanin" and "melaninRedness" only at one value per strand. Borrows the set's
// channel arrays: it must not outlive the set, and it is only read during a parallel pass.
struct StrandLook {
    const StrandSet* strands = nullptr;
    const std::vector<float>* strandR = nullptr;
    const std::vector<float>* strandG = nullptr;
    const std::vector<float>* strandB = nullptr;
    const std::vector<float>* pointR = nullptr;
    const std::vector<float>* pointG = nullptr;
    const std::vector<float>* pointB = nullptr;
    const std::vector<float>* melanin = nullptr;
    const std::vector<float>* melaninRedness = nullptr;

    explicit StrandLook(const StrandSet& set);

    // The strand's colour before the calling node changes it: its per-strand colour, else the
    // hair colour of its melanin (redness 0.2 without that channel) under white dye, else
    // defaultHairColor. The index is not checked.
    Vec3f baseColor(uint64_t strand) const;
    // The colour at the point with this index in the whole set: its per-point colour, else the
    // strand's colour given.
    Vec3f pointColor(uint64_t pointIndex, const Vec3f& strandColor) const {
        if (!pointR)
            return strandColor;
        return {(*pointR)[pointIndex], (*pointG)[pointIndex], (*pointB)[pointIndex]};
    }
};

} // namespace velloran
