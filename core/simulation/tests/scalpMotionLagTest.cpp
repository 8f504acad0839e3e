/*
 * Tests how the Jiggle operator turns a scalp's recent motion into a springy lag.
 * springResponseWeights gives one weight per frame, and vertexLag and triangleLag apply them to a
 * list of earlier frames. jiggleHistoryFrames builds that list from a ScalpHistory, and
 * jiggleGpuInputs joins these steps for a masked scalp. The list holds pointers to frames, newest
 * first, so the frames must outlive it.
 */
#include "simulation/scalpMotionLag.h"

#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace velloran {
namespace {

constexpr double step = 1.0 / 24.0;

// The free spring's position after one frame from unit velocity, in closed form.
double closedFormXv(double frequency, double damping) {
    const double omega = 2.0 * std::numbers::pi * frequency;
    const double damped = omega * std::sqrt(1.0 - damping * damping);
    return std::exp(-damping * omega * step) * std::sin(damped * step) / damped;
}

std::unique_ptr<Operator> jiggle() { return OperatorRegistry::instance().create("Jiggle"); }

std::vector<Vec3f> moved(const std::vector<Vec3f>& points, Vec3f by) {
    std::vector<Vec3f> out = points;
    for (Vec3f& p : out)
        p += by;
    return out;
}

const std::vector<Vec3f> corners = {{0.2f, 0.1f, 0.0f}, {1.3f, 0.0f, 0.1f}, {0.1f, 0.9f, 0.2f}};
const std::vector<ScalpMesh::Triangle> oneTriangle = {{0, 1, 2}};

TEST(SpringResponseWeights, FollowTheSpringsResponseToEachEarlierFrame) {
    EXPECT_EQ(springResponseWeights(0, step, 2.0, 0.3), std::vector<double>{0.0});
    const std::vector<double> one = springResponseWeights(1, step, 2.0, 0.3);
    ASSERT_EQ(one.size(), 2u);
    // One earlier frame gives a velocity but no change of velocity, so the spring has nothing to
    // answer and both weights are 0.
    EXPECT_EQ(one[0], 0.0);
    EXPECT_EQ(one[1], 0.0);
    const double xv = closedFormXv(2.0, 0.3);
    const std::vector<double> two = springResponseWeights(2, step, 2.0, 0.3);
    ASSERT_EQ(two.size(), 3u);
    // The weights act on displacements from the current frame. At constant velocity frame 2 is
    // twice as far away as frame 1, so the factors 2 and -1 cancel out.
    EXPECT_NEAR(two[1], 2.0 * xv / step, 1e-9);
    EXPECT_NEAR(two[2], -xv / step, 1e-9);
}

TEST(ScalpMotionLag, ConstantVelocityGivesNoLagAtAnyHistoryLength) {
    // The fixed seed gives the same velocities on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> speed(-2.0f, 2.0f);
    for (int count = 1; count <= 48; ++count) {
        const Vec3f velocity{speed(random), speed(random), speed(random)};
        std::vector<std::vector<Vec3f>> storage;
        for (int k = 1; k <= count; ++k)
            storage.push_back(moved(corners, velocity * static_cast<float>(-k * step)));
        // The pointers are collected after storage is complete, because a growing vector moves its
        // elements and would leave them dangling.
        HistoryList list;
        for (const auto& frame : storage)
            list.push_back(&frame);
        const std::vector<double> weights = springResponseWeights(count, step, 2.0, 0.3);
        for (int32_t v = 0; v < 3; ++v) {
            const Vec3f lag = vertexLag(list, corners, weights, v);
            EXPECT_NEAR(length(lag), 0.0f, 1e-4f) << "history " << count << " vertex " << v;
        }
        Matrix3d rotation{};
        EXPECT_TRUE(triangleLag(list, corners, weights, oneTriangle[0], rotation)) << count;
        // The rotation lag is a difference, so no turn shows as the zero matrix and not as the
        // identity.
        for (double m : rotation)
            EXPECT_NEAR(m, 0.0, 1e-4) << "history " << count;
    }
}

TEST(ScalpMotionLag, AStopAfterOneUnitOvershootsAlongTheMotion) {
    const std::vector<Vec3f> now = moved(corners, {1.0f, 0.0f, 0.0f});
    const std::vector<Vec3f> twoBack = corners;
    // The scalp moved one unit between two frames ago and the last frame, then stood still.
    const HistoryList list = {&now, &twoBack};
    const std::vector<double> weights = springResponseWeights(2, step, 2.0, 0.3);
    // The last frame equals the current one and adds nothing. The older frame lies at -1, and with
    // its weight of -xv / step the lag becomes +xv / step, ahead in the direction of motion.
    const double expected = closedFormXv(2.0, 0.3) / step;
    for (int32_t v = 0; v < 3; ++v) {
        const Vec3f lag = vertexLag(list, now, weights, v);
        EXPECT_NEAR(lag.x, expected, 1e-5);
        EXPECT_EQ(lag.y, 0.0f);
        EXPECT_EQ(lag.z, 0.0f);
    }
    // A pure translation turns no triangle.
    Matrix3d rotation{};
    ASSERT_TRUE(triangleLag(list, now, weights, oneTriangle[0], rotation));
    for (double m : rotation)
        EXPECT_NEAR(m, 0.0, 1e-6);
}

TEST(ScalpMotionLag, ADegenerateTriangleHasNoRotationLagButItsVerticesLag) {
    // Three points on one line span no area, so no frame can be built and triangleLag returns
    // false. Vertex lag needs no frame and still works.
    const std::vector<Vec3f> flat = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const std::vector<Vec3f> earlier = moved(flat, {0, 0.5f, 0});
    const HistoryList list = {&flat, &earlier};
    const std::vector<double> weights = springResponseWeights(2, step, 2.0, 0.3);
    Matrix3d rotation{};
    EXPECT_FALSE(triangleLag(list, flat, weights, {0, 1, 2}, rotation));
    EXPECT_NE(vertexLag(list, flat, weights, 1), Vec3f{});
    Matrix3d frame{};
    EXPECT_FALSE(triangleFrame({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, frame)) << "zero first edge";
    // The edges have lengths 2 and 3, yet the axes must come out with unit length.
    ASSERT_TRUE(triangleFrame({0, 0, 0}, {2, 0, 0}, {0, 3, 0}, frame));
    const Matrix3d axes = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(frame, axes);
}

TEST(JiggleHistoryFrames, ReadsRegularFramesUntilOneIsMissingOrOfAnotherSize) {
    const auto op = jiggle();
    std::vector<std::vector<Vec3f>> frames(5, corners);
    const ScalpHistory five{step, frames, {}, 0};
    EXPECT_EQ(jiggleHistoryFrames(op->params(), five, corners, 10.0, 24.0).size(), 5u);
    // A fourth point makes frame 2 differ in size from the current scalp. Reading stops there,
    // although frames 3 and 4 would fit, because the weights count on an unbroken row of frames.
    // The history made above holds its own copy and is not affected.
    frames[2].push_back({});
    const ScalpHistory broken{step, frames, {}, 0};
    const HistoryList list = jiggleHistoryFrames(op->params(), broken, corners, 10.0, 24.0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &broken.frames[0]);
    EXPECT_EQ(list[1], &broken.frames[1]);
}

TEST(JiggleHistoryFrames, ALoopReadsFramesBeforeItsStartFromItsEnd) {
    const auto op = jiggle();
    op->params().set("loop", true);
    op->params().set("loopStart", 1LL);
    op->params().set("loopEnd", 49LL);
    // The two regular frames come first. Behind them follow the loop's last frames, 48 down to 39,
    // each with its time and a shift equal to its number.
    ScalpHistory history{step, {corners, corners}, {}, 0};
    for (int f = 48; f >= 39; --f) {
        history.frames.push_back(moved(corners, {static_cast<float>(f), 0, 0}));
        history.times.push_back(f / 24.0);
    }
    // At frame 3 the regular frames are 2 and 1. The frame before is 0, which lies before the
    // loop's start and is read one loop length of 48 later, so the list goes on with 48 to 39 and
    // has 12 entries.
    const HistoryList list = jiggleHistoryFrames(op->params(), history, corners, 3.0, 24.0);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0], &history.frames[0]) << "frame 2";
    EXPECT_EQ(list[1], &history.frames[1]) << "frame 1";
    for (std::size_t k = 2; k < 12; ++k)
        EXPECT_EQ(list[k], &history.frames[k]) << "frame " << 50 - static_cast<int>(k);

    // Frame 0.5 is before the loop's start at 1, so just the two regular frames are used.
    const HistoryList early = jiggleHistoryFrames(op->params(), history, corners, 0.5, 24.0);
    ASSERT_EQ(early.size(), 2u) << "nothing wraps before the loop starts";
    EXPECT_EQ(early[1], &history.frames[1]);

    // At frame 1 the frame before it, 0, is read at the loop's frame 48.
    const HistoryList atStart = jiggleHistoryFrames(op->params(), history, corners, 1.0, 24.0);
    // Stops the test here if the list is empty, since the next line reads its first entry.
    ASSERT_FALSE(atStart.empty());
    EXPECT_EQ(atStart[0], &history.frames[2]) << "frame 0 is frame 48";
}

TEST(JiggleGpuInputs, FillsTheMaskedTrianglesAndTheirVerticesOnly) {
    const auto op = jiggle();
    op->params().set("history", 2LL);
    const std::vector<Vec3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                       {5, 5, 0}, {6, 5, 0}, {5, 6, 0}};
    const auto scalp = std::make_shared<const ScalpMesh>(
        points, std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {3, 4, 5}});
    const std::vector<Vec3f> back = moved(points, {0, 0, 1});
    // The last frame equals the current pose and the one before it is shifted along z, so all six
    // vertices would lag if the mask let them.
    JiggleState state{scalp, makeScalpHistory(step, {points, back}, {}), 10.0, 24.0};
    EXPECT_EQ(jiggleHistoryFrameCount(op->params(), state), 2);
    JiggleLag lag;
    // The mask has one entry per triangle, so this picks the second one, with vertices 3 to 5.
    jiggleGpuInputs(op->params(), state, {0, 1}, lag);
    EXPECT_EQ(lag.frameCount, 2);
    ASSERT_EQ(lag.vertexLags.size(), 6u);
    // The arrays keep the size of the whole scalp. What the mask leaves out stays zero here,
    // although vertex 0 moved just like vertex 3.
    EXPECT_EQ(lag.vertexLags[0], Vec3f{});
    EXPECT_NE(lag.vertexLags[3], Vec3f{});
    EXPECT_EQ(lag.triangleLagValid, (std::vector<uint8_t>{0, 1}));

    JiggleState noScalp = state;
    noScalp.scalp.reset();
    EXPECT_EQ(jiggleHistoryFrameCount(op->params(), noScalp), 0);
    // Uses the lag filled above on purpose: without a scalp the call must clear the old vertex
    // lags and the frame count, not leave them in place.
    jiggleGpuInputs(op->params(), noScalp, {}, lag);
    EXPECT_EQ(lag.frameCount, 0);
    EXPECT_TRUE(lag.vertexLags.empty());
}

} // namespace
} // namespace velloran
