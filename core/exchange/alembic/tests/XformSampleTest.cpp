/*
 * Tests the matrix arithmetic of XformSample without any file. Helpers build single operations, a
 * table sends one point through each stack, and a last test compares a stack's matrix with the
 * product of its operations' matrices. Points are row vectors, so translation sits in the bottom
 * row and the leftmost factor of a product acts first.
 */
#include "exchange/alembic/XformSample.h"

#include <gtest/gtest.h>

namespace velloran::abc {
namespace {

// Fills only the leading channels and leaves the rest at their defaults; the list must not be
// longer than the channel array.
XformOp op(XformOpType type, std::initializer_list<double> values) {
    XformOp o;
    o.type = type;
    std::copy(values.begin(), values.end(), o.channels.begin());
    return o;
}

// The sixteen elements are taken over in storage order, so element (3, 0) becomes channel 12.
XformOp matrixOp(const M44d& m) {
    XformOp o;
    o.type = XformOpType::Matrix;
    o.channels = m.m;
    return o;
}

M44d translation(double x, double y, double z) {
    M44d m;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

struct StackCase {
    const char* name;
    std::vector<XformOp> ops;
    Vec3f point;
    Vec3f expected;
};

TEST(XformSampleTest, LastOperationAppliesFirst) {
    using T = XformOpType;
    M44d halving;
    // Makes w equal to 2 for every point, so (2, 4, 6) comes out as (1, 2, 3) only if the result
    // is divided by w.
    halving(3, 3) = 2.0;
    // The first and the "scale after translate" cases pin the order: the latter moves the origin
    // to (1, 0, 0) and then doubles it to (2, 0, 0), where the opposite order would give (1, 0,
    // 0).
    const StackCase cases[] = {
        {"translate, rotate Z 90, scale 2",
         {op(T::Translate, {1, 0, 0}), op(T::RotateZ, {90}), op(T::Scale, {2, 2, 2})},
         {1, 0, 0},
         {1, 2, 0}},
        {"no operations", {}, {1, 2, 3}, {1, 2, 3}},
        {"rotate X 90", {op(T::RotateX, {90})}, {0, 1, 0}, {0, 0, 1}},
        {"rotate Y 90", {op(T::RotateY, {90})}, {0, 0, 1}, {1, 0, 0}},
        {"rotate Z 90", {op(T::RotateZ, {90})}, {1, 0, 0}, {0, 1, 0}},
        {"rotate about an unnormalised axis", {op(T::Rotate, {0, 0, 2, 90})}, {1, 0, 0}, {0, 1, 0}},
        {"rotate about the diagonal by 120", {op(T::Rotate, {1, 1, 1, 120})}, {1, 0, 0}, {0, 1, 0}},
        {"matrix with translation in 12 to 14",
         {matrixOp(translation(4, 5, 6))},
         {1, 1, 1},
         {5, 6, 7}},
        {"scale after translate",
         {op(T::Scale, {2, 2, 2}), op(T::Translate, {1, 0, 0})},
         {0, 0, 0},
         {2, 0, 0}},
        {"homogeneous divide", {matrixOp(halving)}, {2, 4, 6}, {1, 2, 3}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        XformSample sample;
        sample.ops = c.ops;
        const Vec3f p = transformPoint(sample.matrix(), c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6);
        EXPECT_NEAR(p.y, c.expected.y, 1e-6);
        EXPECT_NEAR(p.z, c.expected.z, 1e-6);
    }
}

TEST(XformSampleTest, StackMatrixIsTheProductOfItsOperations) {
    using T = XformOpType;
    // The operations do not commute, so a reversed product would differ, and the rotation axis is
    // deliberately not of unit length.
    const std::vector<XformOp> ops{op(T::Translate, {1, -2, 3}), op(T::Rotate, {0.3, 0.5, 0.8, 33}),
                                   op(T::Scale, {2, 3, 4}), op(T::RotateY, {-70})};
    XformSample sample;
    sample.ops = ops;
    const M44d expected = ops[3].matrix() * ops[2].matrix() * ops[1].matrix() * ops[0].matrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(sample.matrix().m[static_cast<std::size_t>(i)],
                    expected.m[static_cast<std::size_t>(i)], 1e-12);
    EXPECT_TRUE(XformSample{}.matrix().isIdentity());
    EXPECT_EQ(channelCount(T::Rotate), 4u);
    EXPECT_EQ(channelCount(T::Matrix), 16u);
    EXPECT_EQ(channelCount(T::RotateX), 1u);
}

} // namespace
} // namespace velloran::abc
