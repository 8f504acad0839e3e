#pragma once

#include "mesh/Mat3f.h"
#include "strands/Vec3f.h"

#include <gtest/gtest.h>

#include <string>

namespace velloran::testkit {

// Each coordinate within the tolerance; `what` names the check in a failure message.
inline void expectNear(const Vec3f& a, const Vec3f& b, float tolerance = 1e-5f,
                       const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Each entry within the tolerance; a failure names the check and the entry.
inline void expectNear(const Mat3f& a, const Mat3f& b, float tolerance,
                       const std::string& what = "") {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << what << " entry " << i << ", " << j;
}

} // namespace velloran::testkit
