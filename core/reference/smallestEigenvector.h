#pragma once

#include "strands/Vec3f.h"

#include <array>

namespace velloran {

// The unit eigenvector of the smallest eigenvalue of a symmetric 3 x 3 matrix (row-major),
// by at most 32 cyclic Jacobi sweeps in double; the lower index on ties, the zero vector when
// nothing can be normalised.
Vec3f smallestEigenvector(const std::array<float, 9>& matrix);

} // namespace velloran
