#pragma once

#include "operators/look/lookValues.h"
#include "strands/Vec3f.h"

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
        (*pointR)[point] = detail::unitClamp(color.x);
        (*pointG)[point] = detail::unitClamp(color.y);
        (*pointB)[point] = detail::unitClamp(color.z);
    }
    // The same for a strand's per-strand colour.
    void setStrand(uint64_t strand, const Vec3f& color) const {
        (*strandR)[strand] = detail::unitClamp(color.x);
        (*strandG)[strand] = detail::unitClamp(color.y);
        (*strandB)[strand] = detail::unitClamp(color.z);
    }
};

// Opens "colorR", "colorG" and "colorB" of `output` (a copy of `input`) for writing. Per point:
// taken from `previous` when given (reuseChannel: moved when handedOver, else copied; null when
// its length differs), else set to the components of defaultHairColor. Per strand, only with
// withStrandColor: taken from `previous` when given, else the input's own channel at full
// length made writable (untouched strands keep their colour), else set to the default
// components.
ColorChannelWriters openColorChannels(StrandSet& output, const StrandSet& input,
                                      const StrandSet* previous, bool withStrandColor,
                                      bool handedOver = false);

} // namespace velloran
