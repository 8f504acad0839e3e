#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velloran {

class FieldValue;
class ParamSet;
class StrandSet;

// A colour parameter tinted, channel by channel, by the colour of a bound field. Immutable;
// queries may run from many threads.
class ColorField {
public:
    // The colour is black when the parameter is absent, even with a field bound.
    ColorField(const ParamSet& params, const std::string& paramName);

    Vec3f atStrand(const StrandSet& strands, uint64_t strand) const;
    // `point` is the index within the strand.
    Vec3f atPoint(const StrandSet& strands, uint64_t strand, uint64_t point) const;
    // Whether a strand's colour depends on that strand alone: without a field, or as the bound
    // field says.
    bool isStrandLocal() const;

    Vec3f color{0.0f, 0.0f, 0.0f};
    std::shared_ptr<const FieldValue> field;
};

} // namespace velloran
