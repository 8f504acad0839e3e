/*
 * Checks that makeFollowHistory carries recorded scalp frames from the current pose back to the
 * rest pose. Each vertex keeps its offset from the current pose, turned by the change between its
 * local frames in the two poses. Points are compared after a known turn and shift, and inputs that
 * cannot be used or need no change must come back as the same object.
 */
#include "graph/makeFollowHistory.h"

#include "carryFixtures.h"
#include "strands/ScalpHistory.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::turnAboutZ;
using carrytest::turnedScalp;

TEST(makeFollowHistory, FramesLandOnTheRestPoseKeepingTheirOffsets) {
    const auto rest = gridScalp(2);
    const Vec3f shift{3.0f, 1.0f, -2.0f};
    const auto current = turnedScalp(*rest, 90, shift);
    const std::vector<Vec3f>& now = current->points();
    std::vector<Vec3f> displaced = now;
    const Vec3f offset{0.1f, -0.2f, 0.3f}; // in the current pose's axes
    for (Vec3f& p : displaced)
        p = p + offset;
    // One point fewer than the mesh has, so this frame cannot be matched vertex by vertex; it must
    // pass through unchanged while the others are moved.
    std::vector<Vec3f> short_(now.begin(), now.end() - 1);
    const auto history = makeScalpHistory(1.0 / 24.0, {now, displaced, short_}, {0.5, 0.25});
    const auto moved = makeFollowHistory(history, *rest, *current);
    ASSERT_NE(moved, history);
    ASSERT_EQ(moved->frames.size(), 3u);
    // A frame equal to the current pose has no offsets, so it must give the rest points exactly,
    // without the tolerance that the turned offsets need below.
    EXPECT_EQ(moved->frames[0], rest->points());
    const Vec3f turnedBack = turnAboutZ(offset, -90);
    for (std::size_t j = 0; j < now.size(); ++j) {
        const Vec3f expected = rest->points()[j] + turnedBack;
        EXPECT_NEAR(moved->frames[1][j].x, expected.x, 1e-5f) << j;
        EXPECT_NEAR(moved->frames[1][j].y, expected.y, 1e-5f) << j;
        EXPECT_NEAR(moved->frames[1][j].z, expected.z, 1e-5f) << j;
    }
    EXPECT_EQ(moved->frames[2], short_);
    EXPECT_EQ(moved->times, history->times);
    EXPECT_EQ(moved->step, history->step);
    // The hash must belong to the moved points; one kept from the input would let two different
    // histories pass as equal.
    EXPECT_EQ(moved->hash, makeScalpHistory(moved->step, moved->frames, moved->times)->hash);
}

TEST(makeFollowHistory, UnusableOrUnmovedInputsComeBackAsTheyAre) {
    const auto rest = gridScalp(2);
    const auto history = makeScalpHistory(0.04, {rest->points()}, {});
    // Another mesh object with equal points: the comparison has to look at the positions, not at
    // the address.
    const auto same = std::make_shared<const ScalpMesh>(rest->withPoints(rest->points()));
    EXPECT_EQ(makeFollowHistory(history, *rest, *same), history);
    EXPECT_EQ(makeFollowHistory(nullptr, *rest, *turnedScalp(*rest, 10)), nullptr);
    // The rest scalp has a different number of vertices from the current one, so there is no
    // pairing between them.
    EXPECT_EQ(makeFollowHistory(history, *gridScalp(1), *turnedScalp(*rest, 10)), history);
}

TEST(makeFollowHistory, VertexFramesAndVerticesWithoutAFrame) {
    // Vertex 3 belongs to no triangle.
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}}, {{0, 1, 2}});
    // One entry for each vertex: the vertex at the other end of the edge that gives its tangent.
    // Vertex 0 points to vertex 1, hence the tangent 1, 0, 0 below, and -1 marks the stray vertex
    // without an edge.
    const std::vector<int32_t> ends{1, 2, 1, -1};
    const std::vector<StrandRoot> locations{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}};
    const RigidFrame f0 = vertexFrame(scalp, 0, ends, locations);
    ASSERT_TRUE(f0.valid);
    EXPECT_EQ(f0.tangent, (Vec3f{1, 0, 0}));
    EXPECT_FALSE(vertexFrame(scalp, 3, ends, locations).valid);
    // The stray vertex has no frame: its offset is kept unturned.
    const auto turned = turnedScalp(scalp, 90);
    std::vector<Vec3f> frame = turned->points();
    frame[3] = frame[3] + Vec3f{1, 0, 0};
    const auto moved = makeFollowHistory(makeScalpHistory(1.0, {frame}, {}), scalp, *turned);
    // The offset of 1 along x is added to the rest point 5, 5, 0 without the turn of 90 degrees.
    EXPECT_EQ(moved->frames[0][3], scalp.points()[3] + Vec3f(1, 0, 0));
    EXPECT_EQ(moved->frames[0][0], scalp.points()[0]);
}

} // namespace
} // namespace velloran
