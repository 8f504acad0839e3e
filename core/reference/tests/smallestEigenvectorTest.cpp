/*
 * Checks the unit eigenvector that belongs to the smallest eigenvalue of a symmetric 3 x 3 tensor
 * stored as nine floats. Diagonal tensors fix the exact answers and the choice among ties, and a
 * sum of outer products covers the general case.
 */
#include "reference/smallestEigenvector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(SmallestEigenvector, DiagonalAndTies) {
    const Vec3f y = smallestEigenvector({3, 0, 0, 0, 1, 0, 0, 0, 2});
    // The sign of an eigenvector is free, so only its size is compared.
    EXPECT_EQ(std::fabs(y.y), 1.0f);
    EXPECT_EQ(y.x, 0.0f);
    // When the eigenvalues are equal any direction would do, and the x axis is the agreed answer.
    EXPECT_EQ(smallestEigenvector({1, 0, 0, 0, 1, 0, 0, 0, 1}), (Vec3f{1, 0, 0}));
    EXPECT_EQ(smallestEigenvector({0, 0, 0, 0, 0, 0, 0, 0, 0}), (Vec3f{1, 0, 0}));
}

TEST(SmallestEigenvector, PlaneNormalsMeetInTheirCommonLine) {
    // Normals of planes that all hold the direction d sum to a tensor whose null vector is d.
    const Vec3f d = normalized(Vec3f{1.0f, 2.0f, -0.5f});
    // A cross product with d is perpendicular to d, so d adds nothing to the tensor in its own
    // direction.
    const Vec3f normals[] = {normalized(cross(d, Vec3f{0, 0, 1})),
                             normalized(cross(d, Vec3f{1, 0, 0})),
                             normalized(cross(d, Vec3f{0, 1, 1}))};
    std::array<float, 9> tensor{};
    for (const Vec3f& n : normals) {
        const float v[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                tensor[static_cast<std::size_t>(3 * i + j)] += v[i] * v[j];
    }
    const Vec3f e = smallestEigenvector(tensor);
    EXPECT_NEAR(std::fabs(dot(e, d)), 1.0f, 1e-5);
    EXPECT_NEAR(length(e), 1.0f, 1e-6);
}

} // namespace
} // namespace velloran
