/*
 * Checks per-strand bounding boxes, the bound carried from them to a moved scalp, and the hash of
 * the strands' root bindings. Boxes are computed once on the resting scalp and then combined for a
 * given pose. The bound from boxes may be larger than the exact one from carriedExtent but must
 * never cut into it. The tests go from empty and non-finite strands over the unmoved scalp and
 * known turns to random rigid motions.
 */
#include "graph/StrandBoxes.h"

#include "carryFixtures.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <random>

namespace velloran {
namespace {

using carrytest::gridScalp;
using carrytest::strandsAt;
using carrytest::turnedScalp;

// With a single strand the carried bound is that strand's box alone, so the expected half extents
// can be worked out by hand.
std::shared_ptr<StrandSet> twoPointStrand(const Vec3f& a, const Vec3f& b, const StrandRoot& root) {
    auto strands = std::make_shared<StrandSet>();
    strands->addStrand(1, {a, b}, {}, root);
    return strands;
}

Vec3f halfSize(const StrandSet::Extent& e) { return (e.max - e.min) / 2.0f; }

// The padding expected on a moved box. It grows with the coordinates because float rounding does:
// center (1, 1, 0) with half size (1, 0, 0) gives 3 * 1e-5 + 1e-6 = 3.1e-5.
float marginOf(const Vec3f& center, const Vec3f& h) {
    return (std::fabs(center.x) + std::fabs(center.y) + std::fabs(center.z) + h.x + h.y + h.z) *
               1e-5f +
           1e-6f;
}

TEST(StrandBoxes, EmptyAndNonFiniteStrands) {
    const auto rest = gridScalp(2);
    const StrandSet empty;
    const auto none = computeStrandBoxes(empty, *rest);
    EXPECT_TRUE(none->centers.empty());
    EXPECT_TRUE(none->allFinite);
    const StrandSet::Extent bound = carriedExtentFromBoxes(empty, *none, *rest);
    // Without strands the bound stays inverted, min at FLT_MAX and max at -FLT_MAX, so it has no
    // effect when merged with another by min and max.
    EXPECT_EQ(bound.min.x, FLT_MAX);
    EXPECT_EQ(bound.max.z, -FLT_MAX);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two points per strand, so strand i owns points 2i and 2i + 1.
    auto strands = strandsAt(*rest, {{0, 0.2f, 0.2f}, {1, 0.2f, 0.2f}, {2, 0.2f, 0.2f}}, 2);
    std::vector<Vec3f>& points = strands->points.mutate(strands->arrayMutex);
    points[2] = points[3] = {nan, nan, nan}; // strand 1: nothing finite
    points[5] = {nan, 0.0f, 0.0f};           // strand 2: one finite point left
    const auto boxes = computeStrandBoxes(*strands, *rest);
    EXPECT_FALSE(boxes->allFinite);
    // A half extent of -1 marks a strand without finite points. Zero could not serve, since it is
    // the valid box of a single point, as strand 2 shows.
    EXPECT_EQ(boxes->halfExtents[1], (Vec3f{-1, -1, -1}));
    EXPECT_EQ(boxes->centers[1], (Vec3f{0, 0, 0}));
    EXPECT_EQ(boxes->centers[2], points[4]);
    EXPECT_EQ(boxes->halfExtents[2], (Vec3f{0, 0, 0}));
    const StrandSet::Extent carried =
        carriedExtentFromBoxes(*strands, *boxes, *turnedScalp(*rest, 30));
    // The flag reports the non-finite points while the bound itself stays usable, so one bad
    // strand does not spoil the others.
    EXPECT_FALSE(carried.finite);
    EXPECT_TRUE(isFinite(carried.min) && isFinite(carried.max));
}

TEST(StrandBoxes, UnmovedBoxesGiveTheExactUnionAndHoldEveryPoint) {
    const auto rest = gridScalp(3);
    // The root index -1 puts a strand without a scalp triangle into the union as well.
    const auto strands = strandsAt(*rest, {{0, 0.2f, 0.3f}, {9, 0.5f, 0.1f}, {-1, 0, 0}}, 5);
    const auto boxes = computeStrandBoxes(*strands, *rest);
    const StrandSet::Extent fromBoxes = carriedExtentFromBoxes(*strands, *boxes, *rest);
    // Starts inverted so that the first box sets both ends.
    Vec3f lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (std::size_t i = 0; i < boxes->centers.size(); ++i) {
        const Vec3f a = boxes->centers[i] - boxes->halfExtents[i];
        const Vec3f b = boxes->centers[i] + boxes->halfExtents[i];
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
    // Compared exactly: on the resting scalp no padding may be added, unlike in the turned case.
    EXPECT_EQ(fromBoxes.min, lo);
    EXPECT_EQ(fromBoxes.max, hi);
    // (min + max) / 2 +- (max - min) / 2 may round inside the points; the stored boxes never do.
    const StrandSet::Extent exact = strands->extent();
    for (int axis = 0; axis < 3; ++axis) {
        const auto get = [axis](const Vec3f& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        // The first two checks demand that the boxes hold the points, with no tolerance. The other
        // two keep them tight, as an oversized box would pass the first pair.
        EXPECT_LE(get(fromBoxes.min), get(exact.min)) << axis;
        EXPECT_GE(get(fromBoxes.max), get(exact.max)) << axis;
        EXPECT_NEAR(get(fromBoxes.max), get(exact.max), 1e-6f) << axis;
        EXPECT_NEAR(get(fromBoxes.min), get(exact.min), 1e-6f) << axis;
    }
    EXPECT_EQ(fromBoxes.maxLength, exact.maxLength);
    EXPECT_EQ(boxes->maxLength, exact.maxLength);
    // With the resting scalp as the target too, the exact path must return the points' own extent
    // unchanged.
    const StrandSet::Extent carried = carriedExtent(*strands, *rest, *rest);
    EXPECT_EQ(carried.min, exact.min);
    EXPECT_EQ(carried.max, exact.max);
}

TEST(StrandBoxes, TurnedBoxesTurnTheirHalfExtents) {
    const auto rest = gridScalp(2);
    // A turned box needs the absolute rotation matrix times its half extents. In the first case
    // the strand's half extent is (0.5, 0.1, 0.2) and a quarter turn swaps x and y, giving (0.1,
    // 0.5, 0.2). In the second, (1, 0, 0) at 45 degrees spreads over x and y as 0.7071 each.
    const struct {
        double degrees;
        Vec3f a, b;
        Vec3f turnedHalf;
    } cases[] = {
        {90, {0.5f, 0.5f, 0.0f}, {1.5f, 0.7f, 0.4f}, {0.1f, 0.5f, 0.2f}},
        {45, {0.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {0.70710678f, 0.70710678f, 0.0f}},
    };
    for (const auto& c : cases) {
        const auto strands = twoPointStrand(c.a, c.b, {0, 0.3f, 0.2f});
        const auto boxes = computeStrandBoxes(*strands, *rest);
        const auto turned = turnedScalp(*rest, c.degrees);
        const StrandSet::Extent e = carriedExtentFromBoxes(*strands, *boxes, *turned);
        // Padding is equal on both sides, so the midpoint is still the carried center that the
        // margin depends on.
        const Vec3f center = (e.min + e.max) / 2.0f;
        const float margin = marginOf(center, c.turnedHalf);
        const Vec3f h = halfSize(e);
        EXPECT_NEAR(h.x, c.turnedHalf.x + margin, 1e-6f) << c.degrees;
        EXPECT_NEAR(h.y, c.turnedHalf.y + margin, 1e-6f) << c.degrees;
        EXPECT_NEAR(h.z, c.turnedHalf.z + margin, 1e-6f) << c.degrees;
        // The padding is larger than the tolerance above, so those checks would notice if it were
        // left out.
        EXPECT_GT(margin, 1e-6f);
    }
}

// A unit quaternion's rotation applied to p, then the shift.
Vec3f rotate(const std::array<double, 4>& q, const Vec3f& p, const Vec3f& shift) {
    // The quaternion is stored with w first: (0.7071, 0, 0, 0.7071) takes (1, 0, 0) to (0, 1, 0).
    // The products are computed in double and rounded to float just before the shift, which keeps
    // the moved mesh close to rigid.
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double px = p.x, py = p.y, pz = p.z;
    const double rx =
        (1 - 2 * (y * y + z * z)) * px + 2 * (x * y - w * z) * py + 2 * (x * z + w * y) * pz;
    const double ry =
        2 * (x * y + w * z) * px + (1 - 2 * (x * x + z * z)) * py + 2 * (y * z - w * x) * pz;
    const double rz =
        2 * (x * z - w * y) * px + 2 * (y * z + w * x) * py + (1 - 2 * (x * x + y * y)) * pz;
    return Vec3f{static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz)} + shift;
}

TEST(StrandBoxes, BoxesContainTheExactCarriedBoundForRandomMotions) {
    const auto rest = gridScalp(4);
    std::vector<StrandRoot> roots;
    // Indices 0 to 31 each come up twice but with different u, since 32 is no multiple of 7:
    // strand 0 gets 0.10 and strand 32 gets 0.14.
    for (int i = 0; i < 64; ++i)
        roots.push_back({i % 32, 0.1f + 0.01f * static_cast<float>(i % 7), 0.2f});
    const auto strands = strandsAt(*rest, roots, 6);
    const auto boxes = computeStrandBoxes(*strands, *rest);
    // The fixed seed repeats the same motions from run to run. normal_distribution's algorithm is
    // left to the standard library, so another platform may draw different ones.
    std::mt19937 random(12345);
    std::normal_distribution<double> gauss;
    std::uniform_real_distribution<float> offset(-50.0f, 50.0f);
    for (int motion = 0; motion < 100; ++motion) {
        // Four normal draws scaled to unit length give uniformly distributed rotations. rotate
        // relies on the unit length; otherwise it would distort the mesh.
        std::array<double, 4> q{gauss(random), gauss(random), gauss(random), gauss(random)};
        const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        for (double& v : q)
            v /= norm;
        // Large shifts stress the rounding: near 50, neighbouring floats are about 4e-6 apart,
        // more than the constant 1e-6 in the margin.
        const Vec3f shift{offset(random), offset(random), offset(random)};
        std::vector<Vec3f> points = rest->points();
        for (Vec3f& p : points)
            p = rotate(q, p, shift);
        const ScalpMesh moved = rest->withPoints(std::move(points));
        const StrandSet::Extent exact = carriedExtent(*strands, *rest, moved);
        const StrandSet::Extent bound = carriedExtentFromBoxes(*strands, *boxes, moved);
        // No tolerance here, because a bound that is short by a single rounding step already fails
        // to contain the strands.
        EXPECT_LE(bound.min.x, exact.min.x) << motion;
        EXPECT_LE(bound.min.y, exact.min.y) << motion;
        EXPECT_LE(bound.min.z, exact.min.z) << motion;
        EXPECT_GE(bound.max.x, exact.max.x) << motion;
        EXPECT_GE(bound.max.y, exact.max.y) << motion;
        EXPECT_GE(bound.max.z, exact.max.z) << motion;
        EXPECT_TRUE(exact.finite && bound.finite);
    }
}

TEST(StrandBoxes, RootBindingHashFollowsTheRoots) {
    const auto rest = gridScalp(2);
    auto strands = strandsAt(*rest, {{0, 0.2f, 0.3f}, {5, 0.1f, 0.1f}, {-1, 0, 0}});
    const uint64_t h = rootBindingHash(*strands, *rest);
    // The lowest bit is always set, so a hash is never 0, not even for a set without strands.
    EXPECT_EQ(h & 1u, 1u);
    EXPECT_EQ(rootBindingHash(*strands, *rest), h);
    // The scalp's positions enter only through the corners: a rigid turn keeps them.
    EXPECT_EQ(rootBindingHash(*strands, *turnedScalp(*rest, 90)), h);
    // Changes u in place from 0.1 to 0.15. The object stays the same, so the hash has to follow
    // the root values and not the set's identity.
    strands->roots.mutate(strands->arrayMutex)[1].u = 0.15f;
    EXPECT_NE(rootBindingHash(*strands, *rest), h);
    EXPECT_EQ(rootBindingHash(StrandSet{}, *rest) & 1u, 1u);
}

} // namespace
} // namespace velloran
