/*
 * Checks the tangent, normal and binormal frames computed along a polyline, and the rotation
 * helpers that go with them. Frames start from an up direction, and the normal is then carried
 * from point to point so that it does not spin about the strand. The tests fix hand-worked frames
 * first, then the general properties on random strands, then the agreement of the four-lane
 * version with the scalar one. Transport, rotation matrices and turns about an axis are checked
 * last, with vectors whose images are known.
 */
#include "strands/StrandFrames.h"

#include "vec3Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace velloran {
namespace {

constexpr float kTol = 1e-5f;

// The message on each line names the vector that failed; the point or case comes from the caller's
// trace.
void expectFrame(const StrandFrame& f, const Vec3f& t, const Vec3f& n, const Vec3f& b) {
    EXPECT_TRUE(vec3Near(f.tangent, t, kTol)) << "tangent";
    EXPECT_TRUE(vec3Near(f.normal, n, kTol)) << "normal";
    EXPECT_TRUE(vec3Near(f.binormal, b, kTol)) << "binormal";
}

std::vector<Vec3f> randomPolyline(std::mt19937& rng, std::size_t count) {
    std::uniform_real_distribution<float> step(-1.0f, 1.0f);
    // The strand starts with one point whatever the count, so a count of 0 still returns the
    // origin.
    std::vector<Vec3f> p{{0, 0, 0}};
    // Steps lie between -1 and 1 in x and y but between -0.5 and 1.5 in z, so strands bend sharply
    // yet drift upward. Braces fix the order of the three draws, which a function call's arguments
    // would not.
    for (std::size_t i = 1; i < count; ++i)
        p.push_back(p.back() + Vec3f{step(rng), step(rng), 0.5f + step(rng)});
    return p;
}

TEST(StrandFrames, StraightAndSinglePointFrames) {
    const std::vector<Vec3f> straight{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
    struct Case {
        const char* name;
        std::vector<Vec3f> points;
        Vec3f up;
        Vec3f t, n, b;
    };
    // An up along the strand is replaced by a perpendicular: for +z that is +y, and the binormal z
    // x y is -x. A single point has no direction, so the up gives its normal, scaled to length 1;
    // without an up the normal is +x.
    const Case cases[] = {
        {"along +z, up x", straight, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"along +z, up parallel", straight, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"single point, up y", {{5, 5, 5}}, {0, 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"single point, no up", {{5, 5, 5}}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<StrandFrame> frames =
            strandFrames(c.points.data(), c.points.size(), c.up);
        ASSERT_EQ(frames.size(), c.points.size());
        for (const StrandFrame& f : frames)
            expectFrame(f, c.t, c.n, c.b);
    }
    std::vector<StrandFrame> reused(5);
    // A count of zero empties the vector, even though it came in with five frames.
    computeStrandFrames(straight.data(), 0, {1, 0, 0}, reused);
    EXPECT_TRUE(reused.empty());
    reused.reserve(64);
    // The storage is reserved beforehand, so an unchanged pointer shows that the frames were
    // written in place and the vector can be reused from strand to strand.
    const StrandFrame* storage = reused.data();
    computeStrandFrames(straight.data(), 4, {1, 0, 0}, reused);
    EXPECT_EQ(reused.size(), 4u);
    EXPECT_EQ(reused.data(), storage);
}

TEST(StrandFrames, DoNotSpinAboutAPlanarCurve) {
    // The strand stays in the xz plane and the up is perpendicular to it, so a normal that does
    // not spin remains +y throughout.
    const std::vector<Vec3f> bend{{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 0, 2}};
    const std::vector<StrandFrame> frames = strandFrames(bend.data(), bend.size(), {0, 1, 0});
    // An inner tangent points from the previous point to the next. At point 1 that is (1, 0, 2) -
    // (0, 0, 0), divided by the square root of 5.
    const Vec3f tangents[] = {
        {0, 0, 1}, {0.4472136f, 0, 0.8944272f}, {0.8944272f, 0, 0.4472136f}, {1, 0, 0}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vec3Near(frames[i].tangent, tangents[i], kTol));
        EXPECT_TRUE(vec3Near(frames[i].normal, {0, 1, 0}, kTol));
    }
}

TEST(StrandFrames, RepeatedPointCopiesThePreviousFrame) {
    // Point 2 repeats point 1. Its neighbours would give it the direction (0, 1, 1), but it must
    // take over the frame of point 1 exactly.
    const std::vector<Vec3f> p{{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 2}};
    const std::vector<StrandFrame> frames = strandFrames(p.data(), p.size(), {1, 0, 0});
    EXPECT_EQ(frames[2].tangent, frames[1].tangent);
    EXPECT_EQ(frames[2].normal, frames[1].normal);
    EXPECT_EQ(frames[2].binormal, frames[1].binormal);
    EXPECT_TRUE(vec3Near(frames[3].tangent, {0, 0.70710677f, 0.70710677f}, kTol));
    EXPECT_TRUE(vec3Near(frames[3].normal, {1, 0, 0}, kTol));

    // With no direction anywhere, the tangent and binormal are zero and the normal is the up
    // scaled to length 1. These are the one kind of frame here that is not orthonormal.
    const std::vector<Vec3f> collapsed{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (const StrandFrame& f : strandFrames(collapsed.data(), 3, {0, 3, 0}))
        expectFrame(f, {0, 0, 0}, {0, 1, 0}, {0, 0, 0});
}

TEST(StrandFrames, AreOrthonormalOnRandomPolylines) {
    // A fixed seed repeats the same strands on each run.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<Vec3f> p = randomPolyline(rng, 12);
        // The up is neither of unit length nor perpendicular to the strands, so the frames have to
        // correct both.
        for (const StrandFrame& f : strandFrames(p.data(), p.size(), {0.3f, 1, 0})) {
            EXPECT_NEAR(length(f.tangent), 1.0f, kTol);
            EXPECT_NEAR(length(f.normal), 1.0f, kTol);
            EXPECT_NEAR(dot(f.tangent, f.normal), 0.0f, kTol);
            EXPECT_TRUE(vec3Near(f.binormal, cross(f.tangent, f.normal), kTol));
        }
    }
}

TEST(StrandFrames, AnyPerpendicularPicksTheSmallestAxis) {
    struct Case {
        Vec3f v, expected;
    };
    // The results are v crossed with the axis of its smallest component, scaled to length 1; on a
    // tie the earlier axis is taken. For (1, 0, 0) that is y, and x cross y is z. For (1, 1, 1) it
    // is x, giving (0, 1, -1) over the square root of 2. A zero vector stays zero.
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, -1}}, {{1, 1, 1}, {0, 0.70710677f, -0.70710677f}},
        {{0, 0, 0}, {0, 0, 0}},  {{0, 0, -4}, {0, -1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(vec3Near(anyPerpendicular(c.v), c.expected, kTol)) << c.v;
}

TEST(StrandFrames, FourLanesMatchFourScalarCalls) {
    std::mt19937 rng(11);
    // Covers no points, a single point, the shortest strands and one long enough for inner points.
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{17}}) {
        SCOPED_TRACE(count);
        std::vector<Vec3f> lanes[4];
        for (int k = 0; k < 3; ++k)
            lanes[k] = randomPolyline(rng, count);
        // Lane 3 is degenerate: every point the same.
        lanes[3].assign(count, Vec3f{2, 2, 2});
        // Only the strand of 17 points is long enough. The repeat sits in one lane, so that lane
        // must copy its previous frame while its neighbours go on.
        if (count > 4)
            lanes[1][3] = lanes[1][2]; // a repeated point inside lane 1
        const std::array<Vec3f, 4> ups{Vec3f{1, 0, 0}, Vec3f{0, 0, 1}, Vec3f{0.2f, 0.9f, 0.1f},
                                       Vec3f{0, 1, 0}};
        std::vector<StrandFrame> out[4];
        // The four-lane call gets bare pointers and cannot resize, so each output must already
        // have room for count frames.
        for (auto& o : out)
            o.resize(count);
        computeStrandFramesX4({lanes[0].data(), lanes[1].data(), lanes[2].data(), lanes[3].data()},
                              count, ups,
                              {out[0].data(), out[1].data(), out[2].data(), out[3].data()});
        for (int k = 0; k < 4; ++k) {
            const std::vector<StrandFrame> scalar = strandFrames(lanes[k].data(), count, ups[k]);
            for (std::size_t i = 0; i < count; ++i) {
                SCOPED_TRACE(testing::Message() << "lane " << k << " point " << i);
                // Tighter than kTol, yet not exact, so the two versions may differ in rounding.
                EXPECT_TRUE(vec3Near(out[k][i].tangent, scalar[i].tangent, 1e-6f));
                EXPECT_TRUE(vec3Near(out[k][i].normal, scalar[i].normal, 1e-6f));
                EXPECT_TRUE(vec3Near(out[k][i].binormal, scalar[i].binormal, 1e-6f));
            }
        }
    }
}

TEST(StrandFrames, TransportAndRotationFrame) {
    const Vec3f a = normalized({1, 2, 3});
    const Vec3f v{0.5f, -1, 2};
    // Equal directions must return the vector bit for bit, so straight strands gather no rounding
    // error.
    EXPECT_EQ(transportDirection(v, a, a), v);
    const Vec3f h = anyPerpendicular(a);
    // Opposite directions leave the turning axis open. The half turn is made about h, which keeps
    // the part along h and negates the rest: 2h(h . v) - v.
    EXPECT_TRUE(vec3Near(transportDirection(v, a, -a), h * (2.0f * dot(h, v)) - v, kTol));
    const Vec3f b = normalized({-2, 0.5f, 1});
    // Carrying the starting direction itself must give the target direction.
    EXPECT_TRUE(vec3Near(transportDirection(a, a, b), b, kTol));

    const std::array<Vec3f, 3> identity = rotationFrame(a, a, 0.0f);
    EXPECT_EQ(identity[0], (Vec3f{1, 0, 0}));
    EXPECT_EQ(identity[1], (Vec3f{0, 1, 0}));
    EXPECT_EQ(identity[2], (Vec3f{0, 0, 1}));

    // A quarter turn about z. The three vectors are the images of x, y and z, so x goes to y and y
    // to -x.
    const std::array<Vec3f, 3> quarter = rotationFrame({0, 0, 1}, {0, 0, 1}, 1.5707964f);
    EXPECT_TRUE(vec3Near(quarter[0], {0, 1, 0}, kTol));
    EXPECT_TRUE(vec3Near(quarter[1], {-1, 0, 0}, kTol));
    EXPECT_TRUE(vec3Near(quarter[2], {0, 0, 1}, kTol));

    // About a general axis: the axis stays, a perpendicular vector turns by the angle.
    const float angle = 0.7f;
    const std::array<Vec3f, 3> m = rotationFrame(a, a, angle);
    // Applies the rotation by weighting the three image vectors with the components of w.
    const auto apply = [&](const Vec3f& w) { return m[0] * w.x + m[1] * w.y + m[2] * w.z; };
    EXPECT_TRUE(vec3Near(apply(a), a, kTol));
    const Vec3f turned = apply(h);
    EXPECT_NEAR(dot(h, turned), std::cos(angle), kTol);
    // The cosine alone would pass for a turn either way; the sine along the axis fixes its sense.
    EXPECT_NEAR(dot(cross(h, turned), a), std::sin(angle), kTol);
}

TEST(StrandFrames, RotateAboutAxisTurnsByTheRightHandRule) {
    EXPECT_TRUE(vec3Near(rotateAboutAxis({1, 0, 0}, {0, 0, 1}, 1.5707964f), {0, 1, 0}, kTol));
    // Half a turn about x sends y to -y.
    EXPECT_TRUE(vec3Near(rotateAboutAxis({0, 1, 0}, {1, 0, 0}, 3.1415927f), {0, -1, 0}, kTol));
    // A general axis: the part along it stays, the rest turns by the angle, the length holds.
    const Vec3f axis = normalized({1, 2, 3});
    const Vec3f v{0.5f, -1, 2};
    const float angle = 0.7f;
    const Vec3f turned = rotateAboutAxis(v, axis, angle);
    EXPECT_NEAR(dot(turned, axis), dot(v, axis), kTol);
    EXPECT_NEAR(length(turned), length(v), kTol);
    // Splits off the part across the axis, before and after the turn. Its squared length here is
    // about 3.80, so the dot product should be 3.80 cos 0.7, about 2.91, and the cross product
    // along the axis 3.80 sin 0.7, about 2.45.
    const Vec3f across = v - axis * dot(v, axis);
    const Vec3f turnedAcross = turned - axis * dot(turned, axis);
    EXPECT_NEAR(dot(across, turnedAcross), lengthSquared(across) * std::cos(angle), kTol);
    EXPECT_NEAR(dot(cross(across, turnedAcross), axis), lengthSquared(across) * std::sin(angle),
                kTol);
    // A zero angle returns the vector exactly.
    EXPECT_EQ(rotateAboutAxis(v, axis, 0.0f), v);
}

} // namespace
} // namespace velloran
