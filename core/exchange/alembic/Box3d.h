#pragma once

#include <array>
#include <cfloat>

namespace velloran::abc {

// An axis-aligned box in double precision, the self bounds of a geometry sample. The default
// is the empty box (min at +DBL_MAX, max at -DBL_MAX), what an empty sample stores.
struct Box3d {
    std::array<double, 3> min{DBL_MAX, DBL_MAX, DBL_MAX};
    std::array<double, 3> max{-DBL_MAX, -DBL_MAX, -DBL_MAX};

    bool operator==(const Box3d&) const = default;
};

} // namespace velloran::abc
