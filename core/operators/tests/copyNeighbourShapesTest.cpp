#include "operators/clump/copyNeighbourShapes.h"
#include "operators/clump/axisStrands.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// An axis rising from `root` and leaning by `lean` per point.
ClumpAxis leaning(Vec3f root, Vec3f lean) {
    ClumpAxis axis;
    for (std::size_t p = 0; p < kAxisPoints; ++p)
        axis[p] = root + (Vec3f{0.0f, 0.0f, 0.1f} + lean) * static_cast<float>(p);
    return axis;
}

// Three clumps: A and B side by side, C far off but nearest B.
struct ThreeClumps {
    std::vector<Vec3f> anchors = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};
    std::vector<ClumpAxis> axes = {leaning(anchors[0], {0.1f, 0.0f, 0.0f}),
                                   leaning(anchors[1], {0.0f, 0.1f, 0.0f}),
                                   leaning(anchors[2], {0.0f, 0.0f, 0.0f})};
};

void expectAxisNear(const ClumpAxis& got, const ClumpAxis& want, const std::string& what) {
    for (std::size_t p = 0; p < kAxisPoints; ++p) {
        EXPECT_NEAR(got[p].x, want[p].x, 1e-5f) << what << " point " << p;
        EXPECT_NEAR(got[p].y, want[p].y, 1e-5f) << what << " point " << p;
        EXPECT_NEAR(got[p].z, want[p].z, 1e-5f) << what << " point " << p;
    }
}

TEST(CopyNeighbourShapes, TakesTheNearestClumpsShapeFromItsOwnRootAsItWasBefore) {
    ThreeClumps f;
    const ThreeClumps before;
    copyNeighbourShapes(f.axes, f.anchors, 1.0f, 1, nullptr);
    expectAxisNear(f.axes[0], leaning(f.anchors[0], {0.0f, 0.1f, 0.0f}), "A takes B's lean");
    expectAxisNear(f.axes[1], leaning(f.anchors[1], {0.1f, 0.0f, 0.0f}), "B takes A's old lean");
    expectAxisNear(f.axes[2], leaning(f.anchors[2], {0.0f, 0.1f, 0.0f}), "C takes B's old lean");

    ThreeClumps half;
    copyNeighbourShapes(half.axes, half.anchors, 0.5f, 2, nullptr);
    // A's neighbours B and C lean (0, 0.05) on average; A keeps half of its own.
    expectAxisNear(half.axes[0], leaning(half.anchors[0], {0.05f, 0.025f, 0.0f}), "half of A");

    ThreeClumps none;
    copyNeighbourShapes(none.axes, none.anchors, 0.0f, 1, nullptr);
    EXPECT_EQ(none.axes, before.axes) << "amount 0";
}

TEST(CopyNeighbourShapes, LeavesClumpsWithoutAnAxisStrandOutEitherWay) {
    ThreeClumps f;
    const ThreeClumps before;
    const std::vector<uint32_t> axisStrands = {4, kNoAxisStrand, 9};
    copyNeighbourShapes(f.axes, f.anchors, 1.0f, 1, &axisStrands);
    EXPECT_EQ(f.axes[1], before.axes[1]) << "B has no axis strand";
    // A's one nearest neighbour is B, which lends nothing: A stays.
    EXPECT_EQ(f.axes[0], before.axes[0]);
    EXPECT_EQ(f.axes[2], before.axes[2]);
}

} // namespace
} // namespace velloran
