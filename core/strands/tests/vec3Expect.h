/*
 * Lets tests compare vectors within a tolerance and read both values when the check fails; the
 * stream operator supplies the text for that message.
 */
#pragma once

#include "strands/Vec3f.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velloran {

inline std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

// Component-wise closeness that prints both vectors on failure.
inline ::testing::AssertionResult vec3Near(const Vec3f& actual, const Vec3f& expected,
                                           float tolerance) {
    const Vec3f d = actual - expected;
    // A NaN difference is reported as a failure too, since NaN <= tolerance is false.
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

} // namespace velloran
