#pragma once

#include "strands/Vec3f.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

// The writable colour channels of a colour node's output: per point R, G, B, then per strand R,
// G, B (null when not asked for, or when an incremental copy did not fit). Each task writes
// only its own strand's entries.
struct ColorChannelWriters {
    std::vector<float>* pointR = nullptr;
    std::vector<float>* pointG = nullptr;
    std::vector<float>* pointB = nullptr;
    std::vector<float>* strandR = nullptr;
    std::vector<float>* strandG = nullptr;
    std::vector<float>* strandB = nullptr;

    // The per-point writers, and with withStrandColor the per-strand ones, are all open.
    bool complete(bool withStrandColor) const;

    // The colour, clamped per component to [0, 1], at that point of the whole set.
    void setPoint(uint64_t point, const Vec3f& color) const {
        (*pointR)[point] = unitClamp(color.x);
        (*pointG)[point] = unitClamp(color.y);
        (*pointB)[point] = unitClamp(color.z);
    }
    // The same for a strand's per-strand colour.
    void setStrand(uint64_t strand, const Vec3f& color) const {
        (*strandR)[strand] = unitClamp(color.x);
        (*strandG)[strand] = unitClamp(color.y);
        (*strandB)[strand] = unitClamp(color.z);
    }

    static float unitClamp(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
};

// Opens "colorR", "colorG" and "colorB" of `output` (a copy of `input`) for writing. Per point:
// copied from `previous` when given (null when its length differs), else set to the components
// of defaultHairColor. Per strand, only with withStrandColor: copied from `previous` when given,
// else the input's own channel at full length made writable (untouched strands keep their
// colour), else set to the default components.
ColorChannelWriters openColorChannels(StrandSet& output, const StrandSet& input,
                                      const StrandSet* previous, bool withStrandColor);

} // namespace velloran
