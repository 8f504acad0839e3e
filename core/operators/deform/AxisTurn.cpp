/*
 * Takes the cosine and sine in double and rounds each to float once, ready for apply.
 */
#include "operators/deform/AxisTurn.h"

#include <cmath>

namespace velloran {

AxisTurn::AxisTurn(const Vec3f& unitAxis, float angle)
    : axis(unitAxis), c(static_cast<float>(std::cos(static_cast<double>(angle)))),
      s(static_cast<float>(std::sin(static_cast<double>(angle)))) {}

} // namespace velloran
