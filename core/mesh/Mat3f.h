#pragma once

#include "strands/Vec3f.h"

namespace velloran {

// A 3 x 3 matrix of floats, row-major; identity by default. Applied to column vectors:
// (M p)_i = sum over j of m[i][j] p_j.
struct Mat3f {
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    // The matrix whose columns are a, b and c.
    static constexpr Mat3f fromColumns(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
        Mat3f r;
        r.m[0][0] = a.x, r.m[0][1] = b.x, r.m[0][2] = c.x;
        r.m[1][0] = a.y, r.m[1][1] = b.y, r.m[1][2] = c.y;
        r.m[2][0] = a.z, r.m[2][1] = b.z, r.m[2][2] = c.z;
        return r;
    }

    // Column j (0 to 2) as a vector.
    constexpr Vec3f column(int j) const { return {m[0][j], m[1][j], m[2][j]}; }

    friend constexpr bool operator==(const Mat3f&, const Mat3f&) = default;
};

constexpr Vec3f operator*(const Mat3f& a, const Vec3f& p) {
    return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z,
            a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z,
            a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z};
}

constexpr Mat3f operator*(const Mat3f& a, const Mat3f& b) {
    Mat3f r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

constexpr Mat3f transpose(const Mat3f& a) {
    Mat3f r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

} // namespace velloran
