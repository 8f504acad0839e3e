#pragma once

#include "strands/StrandRoot.h"

namespace velloran {

// A groom map that expressions read by name (a texture, a vertex map or a guide layer), shared
// read-only and read concurrently from many threads.
class ExpressionMap {
public:
    virtual ~ExpressionMap() = default;

    // The map's value at the root for channel 0 red, 1 green, 2 blue, 3 alpha or 4 luminance.
    virtual float value(const StrandRoot& location, int channel) const = 0;
};

} // namespace velloran
