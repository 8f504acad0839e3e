#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <vector>

namespace velloran {

class StrandSet;

namespace detail {

// A strand's colour along it from its look channels: per-point colour, else per-strand colour,
// else its melanin, else the default hair colour. Reads the strands it was built from.
class ScaleColorSource {
public:
    explicit ScaleColorSource(const StrandSet& strands);

    // The colour of strand k at relative position t (0 root, 1 tip).
    Vec3f colorAt(uint64_t k, float t) const;

private:
    const StrandSet& strands_;
    const std::vector<float>* pointColor_[3] = {nullptr, nullptr, nullptr};
    const std::vector<float>* strandColor_[3] = {nullptr, nullptr, nullptr};
    const std::vector<float>* melanin_ = nullptr;
    const std::vector<float>* redness_ = nullptr;
    Vec3f defaultColor_;
};

} // namespace detail
} // namespace velloran
