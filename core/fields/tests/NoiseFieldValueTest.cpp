/*
 * Checks that NoiseFieldValue reads its noise at the rest position of a strand's root, maps it
 * onto min to max and gives the same answer by root, strand or point. One test writes the formula
 * out and compares exactly. Another varies the order of the questions, the field asked, the
 * storage a field lives in and the number of threads, since none of these may affect an answer.
 */
#include "fields/NoiseFieldValue.h"

#include "mesh/ScalpMesh.h"
#include "strands/GradientNoise.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace velloran {
namespace {

// Two triangles sharing a diagonal, lying at height z; faces 0 and 1 are the valid ones.
std::shared_ptr<ScalpMesh> square(float z) {
    return std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
}

TEST(NoiseFieldValue, StaysOnTheRestPoseAndSpansMinToMax) {
    const auto rest = square(0.0f);
    const auto moved = std::make_shared<ScalpMesh>(*rest);
    // The points lie at 0.3 but the rest points at 0, as on the first scalp. Noise read at the
    // current points would differ between the two fields.
    const auto displaced = std::make_shared<ScalpMesh>(*square(0.3f));
    displaced->setRestPoints(rest->points());
    const NoiseFieldValue onRest(rest, 3.0f, {0.1f, 0.2f, 0.3f}, 7, 3, 0.0f, 1.0f);
    const NoiseFieldValue onMoved(displaced, 3.0f, {0.1f, 0.2f, 0.3f}, 7, 3, 0.0f, 1.0f);
    const NoiseFieldValue inverted(rest, 3.0f, {0.1f, 0.2f, 0.3f}, 7, 3, 1.0f, 0.0f);
    bool varies = false;
    for (const StrandRoot root :
         {StrandRoot{0, 0.2f, 0.3f}, StrandRoot{1, 0.6f, 0.1f}, StrandRoot{0, 0.7f, 0.2f}}) {
        const float value = onRest.atRoot(root);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
        EXPECT_EQ(onMoved.atRoot(root), value) << "rest points hold the pattern";
        EXPECT_FLOAT_EQ(inverted.atRoot(root), 1.0f - value);
        // The first root is compared with itself, so it takes one of the other two to set the
        // flag.
        varies = varies || value != onRest.atRoot({0, 0.2f, 0.3f});
    }
    EXPECT_TRUE(varies);
    EXPECT_EQ(inverted.maxValue(), 1.0f);
    EXPECT_TRUE(onRest.isStrandLocal());
    EXPECT_FALSE(onRest.readsStrands());

    // Without a scalp the position is the origin whatever the root. Face 5 does not exist on the
    // square, so that root reads the noise there as well.
    const NoiseFieldValue noScalp(nullptr, 3.0f, {0.1f, 0.2f, 0.3f}, 7, 3, 0.0f, 1.0f);
    EXPECT_EQ(noScalp.atRoot({0, 0.2f, 0.3f}), noScalp.atRoot({-1, 0, 0}));
    EXPECT_EQ(onRest.atRoot({5, 0.2f, 0.3f}), noScalp.atRoot({0, 0, 0})) << "off the scalp";
}

// Every point of a strand reads the noise at its root's rest position, as written out here, on a
// scalp with and without rest points and off the scalp.
TEST(NoiseFieldValue, EveryPointReadsTheNoiseAtTheRestRoot) {
    const auto rest = square(0.0f);
    const auto displaced = std::make_shared<ScalpMesh>(*square(0.3f));
    // Points at 0.3 and rest points at -2.5 lie far apart, so reading the wrong ones would show.
    displaced->setRestPoints(square(-2.5f)->points());
    const Vec3f offset{0.1f, -0.2f, 0.3f};
    StrandSet strands;
    strands.resetUniform(5, 3);
    // Covers a corner of face 1, a negative face and a face number beyond the mesh; the last two
    // must fall back on the origin.
    strands.roots.mutate(strands.arrayMutex) = {
        {0, 0.2f, 0.3f}, {1, 0.6f, 0.1f}, {1, 0.0f, 1.0f}, {-1, 0.5f, 0.5f}, {7, 0.1f, 0.1f}};
    for (const std::shared_ptr<ScalpMesh>& scalp : {rest, displaced}) {
        const NoiseFieldValue field(scalp, 3.0f, offset, 7, 3, 0.25f, 0.75f);
        for (uint64_t strand = 0; strand < strands.strandCount(); ++strand) {
            const StrandRoot root = strands.roots.get()[strand];
            const Vec3f p = scalp->isValidRoot(root)
                                ? scalp->restPositionAt(root, scalp->positionAt(root))
                                : Vec3f{};
            // Position times frequency plus offset, component by component. The comparisons below
            // are exact, so the arithmetic here has to stay in step with the field's: even a
            // reordering could change the last bit.
            const float n = fbmNoise(
                Vec3f{p.x * 3.0f + offset.x, p.y * 3.0f + offset.y, p.z * 3.0f + offset.z}, 7, 3);
            // Noise of -1 to 1 is brought to 0 to 1, clamped, then spread over the range: -1 gives
            // 0.25, 0 gives 0.5 and 1 gives 0.75.
            const float expected = 0.25f + 0.5f * std::clamp(n * 0.5f + 0.5f, 0.0f, 1.0f);
            EXPECT_EQ(field.atRoot(root), expected) << "strand " << strand;
            EXPECT_EQ(field.atStrand(strands, strand), expected) << "strand " << strand;
            for (uint64_t point = 0; point < 3; ++point)
                EXPECT_EQ(field.atPoint(strands, strand, point), expected)
                    << "strand " << strand << " point " << point;
        }
    }
}

// Points asked in any order, of fields asked in turn, of a field made where another was, and
// on many threads, each give the noise at their strand's root: strands 0 and 1 share a root, 2
// differs from them in the sign of a zero alone.
TEST(NoiseFieldValue, PointsGiveTheirRootsNoiseWhateverWasAskedBefore) {
    const auto scalp = square(0.0f);
    StrandSet strands;
    strands.resetUniform(6, 4);
    strands.roots.mutate(strands.arrayMutex) = {{0, 0.0f, 0.3f}, {0, 0.0f, 0.3f}, {0, -0.0f, 0.3f},
                                                {1, 0.6f, 0.1f}, {0, 0.2f, 0.3f}, {1, 0.6f, 0.1f}};
    // The two fields differ in frequency, in the number given to the noise and in range, so an
    // answer from the wrong one stands out.
    const NoiseFieldValue a(scalp, 3.0f, {0.1f, 0.2f, 0.3f}, 7, 2, 0.0f, 1.0f);
    const NoiseFieldValue b(scalp, 5.0f, {0.1f, 0.2f, 0.3f}, 8, 2, -1.0f, 1.0f);
    for (const uint64_t strand : {0, 3, 1, 2, 5, 4, 0})
        for (const uint64_t point : {3, 0, 2, 1}) {
            const StrandRoot root = strands.roots.get()[strand];
            EXPECT_EQ(a.atPoint(strands, strand, point), a.atRoot(root)) << "strand " << strand;
            EXPECT_EQ(b.atPoint(strands, strand, point), b.atRoot(root)) << "strand " << strand;
        }

    // emplace destroys the old field and builds the next in the same storage, so both have the
    // same address. An answer remembered by address alone would survive the change. Points 0 and 1
    // belong to one strand and would agree within one field, so the difference comes from the new
    // field.
    std::optional<NoiseFieldValue> slot;
    slot.emplace(scalp, 3.0f, Vec3f{0.1f, 0.2f, 0.3f}, 7, 2, 0.0f, 1.0f);
    const float before = slot->atPoint(strands, 0, 0);
    slot.emplace(scalp, 3.0f, Vec3f{0.1f, 0.2f, 0.3f}, 9, 2, 0.0f, 1.0f);
    const float after = slot->atPoint(strands, 0, 1);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, slot->atRoot(strands.roots.get()[0])) << "a new field in the same place";

    for (const std::size_t threads : {1u, 2u, 8u}) {
        setThreadCount(threads);
        std::vector<float> values(strands.pointCount());
        parallelFor(
            0, strands.pointCount(),
            [&](std::size_t k) {
                // Goes through the 24 points backwards, four to a strand, with odd k asking a and
                // even k asking b: k = 0 is point 23, which is strand 5, point 3, of b. Each k
                // writes its own element, so the threads need no lock.
                const uint64_t point = strands.pointCount() - 1 - k;
                values[point] = (k % 2 ? a : b).atPoint(strands, point / 4, point % 4);
            },
            3);
        for (uint64_t point = 0; point < values.size(); ++point) {
            const StrandRoot root = strands.roots.get()[point / 4];
            // Undoes the reversal above to find which field was asked for this point.
            const uint64_t k = strands.pointCount() - 1 - point;
            EXPECT_EQ(values[point], (k % 2 ? a : b).atRoot(root))
                << threads << " threads, point " << point;
        }
    }
    // The count outlives the loop, so it is set to 0 here instead of staying at 8 for later tests.
    setThreadCount(0);
}

} // namespace
} // namespace velloran
