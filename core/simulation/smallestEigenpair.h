#pragma once

#include <array>

namespace velloran {

// The smallest and middle eigenvalues of a symmetric 3 x 3 matrix and the unit eigenvector of
// the smallest (zero when the matrix is a multiple of the identity).
struct Eigenpair {
    double smallest = 0.0;
    double middle = 0.0;
    std::array<double, 3> vector{};
};

// Closed form; the matrix's entries xx, yy, zz, xy, xz, yz.
Eigenpair smallestEigenpair(double xx, double yy, double zz, double xy, double xz, double yz);

} // namespace velloran
