#pragma once

#include "strands/Vec3f.h"

#include <array>

namespace velloran::abc {

// A 4x4 double matrix in the row-vector convention: a point is the row (x, y, z, 1) times the
// matrix, so translation sits in elements 12 to 14 and a x b applies a first. Identity by default.
struct M44d {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& operator()(int row, int column) {
        return m[static_cast<std::size_t>(row * 4 + column)];
    }
    double operator()(int row, int column) const {
        return m[static_cast<std::size_t>(row * 4 + column)];
    }

    bool isIdentity() const { return *this == M44d{}; }
    bool operator==(const M44d&) const = default;
};

// The product a x b (a applied to a point first).
M44d operator*(const M44d& a, const M44d& b);

// The point widened to double, transformed as (x, y, z, 1) x m, divided by w, narrowed to float.
Vec3f transformPoint(const M44d& m, const Vec3f& p);

} // namespace velloran::abc
