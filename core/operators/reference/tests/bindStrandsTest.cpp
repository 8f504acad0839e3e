/*
 * Tests the binding of whole strand sets and guide sets, on flat scalps where the expected turn is
 * either none or a half turn about z. Small sets check which strands and guides survive, what they
 * keep and which arrays stay shared. The two concurrent tests use sets large enough for several
 * tasks and compare results bit for bit, across thread counts and against bindRoot called
 * directly.
 */
#include "operators/reference/bindStrands.h"

#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "operators/tests/bindingFixtures.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velloran {
namespace {

using optest::expectNear;
using optest::flatUvScalp;

// Strands of these point counts rooted on the file scalp (4 x 4, normal -y), growing down from
// their roots; strand i has id 100 + i and channel "tag" = i.
std::shared_ptr<StrandSet> hangingStrands(const ScalpMesh& file,
                                          const std::vector<uint64_t>& pointCounts) {
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        // Strand i sits on triangle i, so the file's scalp needs at least as many triangles as
        // there are point counts; a 4 x 4 scalp has 32.
        const StrandRoot root{static_cast<int32_t>(i), 0.25f, 0.25f};
        const Vec3f p0 = file.positionAt(root);
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < pointCounts[i]; ++j)
            points.push_back(
                p0 + Vec3f{0.1f * static_cast<float>(j), -0.5f * static_cast<float>(j), 0.0f});
        strands->addStrand(100 + i, points, {}, root);
    }
    // Added after the strands, so that the channel already has one value per strand to fill in.
    std::vector<float>& tags = strands->addStrandChannel("tag", 0.0f);
    for (std::size_t i = 0; i < tags.size(); ++i)
        tags[i] = static_cast<float>(i);
    return strands;
}

TEST(BindStrands, AllBoundKeepOrderChannelsAndSharedArrays) {
    const auto file = flatUvScalp(4, 0.0f, false);
    const auto here = flatUvScalp(4, 2.0f, true);
    // The one-point strand has no direction of its own, but it is rooted on the file's scalp,
    // whose normal still gives the turn.
    const std::shared_ptr<const StrandSet> in = hangingStrands(*file, {3, 1, 4});
    const BindContext context{file.get(), false, nullptr, *here};
    const auto out = bindStrands(in, context);
    ASSERT_EQ(out->strandCount(), 3u);
    EXPECT_EQ(out->ids.get(), in->ids.get());
    // The data addresses are compared, not the values: when every strand binds, channels and
    // widths have to be the input's own arrays.
    EXPECT_EQ(out->strandChannel("tag")->data(), in->strandChannel("tag")->data());
    EXPECT_EQ(out->widths.get().data(), in->widths.get().data());
    for (uint64_t i = 0; i < 3; ++i) {
        const StrandRoot root = out->roots.get()[i];
        EXPECT_EQ(root.face, static_cast<int32_t>(i));
        const Vec3f* p = out->strandPoints(i);
        const Vec3f* q = in->strandPoints(i);
        expectNear(p[0], q[0] + Vec3f{0.0f, 2.0f, 0.0f}, "root");
        // Turned by a half turn about z: the strands grow up, leaning the other way in x.
        for (uint64_t j = 1; j < in->strandPointCount(i); ++j)
            expectNear(p[j] - p[0], Vec3f{-(q[j].x - q[0].x), -(q[j].y - q[0].y), 0.0f}, "point");
    }
    // The input is untouched.
    EXPECT_EQ(in->strandPoints(0)[0].y, 0.0f);
}

TEST(BindStrands, DropsStrandsWithoutPointsOrPlaceAndKeepsTheRestInOrder) {
    const auto file = flatUvScalp(4, 0.0f, true);
    const auto here = flatUvScalp(4, 0.0f, true);
    // Strand 1 has no points and drops out in both modes. Strand 3 tells the modes apart, because
    // closest point can still place it by its position and direction.
    auto strands = hangingStrands(*file, {2, 0, 3, 2});
    // Strand 3 rooted outside the file's scalp: UV binding cannot place it.
    strands->roots.mutate(strands->arrayMutex)[3] = {-1, 0, 0};
    const std::shared_ptr<const StrandSet> in = strands;
    const UvGrid grid(*here);
    const auto byPoint = bindStrands(in, BindContext{file.get(), false, nullptr, *here});
    EXPECT_EQ(byPoint->ids.get(), (std::vector<uint64_t>{100, 102, 103}));
    const auto byUv = bindStrands(in, BindContext{file.get(), true, &grid, *here});
    EXPECT_EQ(byUv->ids.get(), (std::vector<uint64_t>{100, 102}));
    // Tags 0 and 2 and the three points of the second survivor show that channels and points were
    // moved up together with the ids.
    EXPECT_EQ(*byUv->strandChannel("tag"), (std::vector<float>{0.0f, 2.0f}));
    EXPECT_EQ(byUv->strandPointCount(1), 3u);
    EXPECT_TRUE(byUv->validate());

    const std::shared_ptr<const StrandSet> none = std::make_shared<StrandSet>();
    // Shared pointers compare by address, so this asks for the very same set back, not an empty
    // copy.
    EXPECT_EQ(bindStrands(none, BindContext{file.get(), false, nullptr, *here}), none);
}

// A tube guide of level 1 hanging from triangle 2, and a related guide of level 0 from
// triangle 5, as a file would hand them.
std::shared_ptr<const GuideSet> tubeGuides(const ScalpMesh& file) {
    auto guides = std::make_shared<GuideSet>();
    const Vec3f p0 = file.positionAt({2, 0.25f, 0.25f});
    // The reference is used up before the next addGuide below, which may grow the vector and leave
    // it dangling.
    Guide& tube = guides->addGuide(7, {p0, p0 + Vec3f{0.0f, -1.0f, 0.0f}});
    tube.root = {2, 0.25f, 0.25f};
    tube.hasTube = true;
    tube.tube.scaleWidth(3.0f);
    tube.frameUp = {1.0f, 0.0f, 0.0f};
    tube.level = 1;
    tube.attributes["clump"] = 0.5f;
    guides->addGuide(8, {}); // no points: dropped
    std::vector<Guide> related(1);
    related[0].id = 9;
    related[0].root = {5, 0.25f, 0.25f};
    const Vec3f r0 = file.positionAt(related[0].root);
    related[0].points = {r0, r0 + Vec3f{0.0f, -2.0f, 0.0f}};
    related[0].hasTube = true;
    guides->relatedGuides = std::make_shared<const std::vector<Guide>>(std::move(related));
    return guides;
}

// The file's scalp faces down and the target faces up, so everything makes a half turn about z:
// the tube guide's step (0, -1, 0) becomes (0, 1, 0), and the related guide's step of length 2
// turns the same way.
TEST(BindGuides, KeepTubesLevelsAndRelatedGuidesTurningTheirFrames) {
    const auto file = flatUvScalp(4, 0.0f, false);
    const auto here = flatUvScalp(4, 1.0f, true);
    const auto in = tubeGuides(*file);
    const auto out = bindGuides(in, BindContext{file.get(), false, nullptr, *here});
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->guides.size(), 1u);
    const Guide& tube = out->guides[0];
    EXPECT_EQ(tube.id, 7u);
    EXPECT_EQ(tube.root.face, 2);
    EXPECT_TRUE(tube.hasTube);
    // Both hashes start from the same seed, so equal values stand for an unchanged tube; only the
    // points, root and frame are meant to move.
    EXPECT_EQ(tubeSpecHash(0, tube.tube), tubeSpecHash(0, in->guides[0].tube));
    EXPECT_EQ(tube.level, 1);
    EXPECT_EQ(tube.attributes, in->guides[0].attributes);
    expectNear(tube.points[1] - tube.points[0], {0.0f, 1.0f, 0.0f}, "turned up");
    // The half turn about z takes the frame's x to -x.
    expectNear(tube.frameUp, {-1.0f, 0.0f, 0.0f}, "frame");
    // The related guides are bound in a pass of their own and keep their own roots, here triangle
    // 5.
    ASSERT_NE(out->relatedGuides, nullptr);
    ASSERT_EQ(out->relatedGuides->size(), 1u);
    const Guide& related = (*out->relatedGuides)[0];
    EXPECT_EQ(related.id, 9u);
    EXPECT_EQ(related.root.face, 5);
    EXPECT_TRUE(related.hasTube);
    expectNear(related.points[1] - related.points[0], {0.0f, 2.0f, 0.0f}, "related");
}

// By UV the first guide fails for its root and the second for its lack of points, which leaves
// nothing, and nothing is reported as null, not as an empty set.
TEST(BindGuides, NothingBoundGivesNull) {
    const auto file = flatUvScalp(4, 0.0f, true);
    const auto here = flatUvScalp(4, 0.0f, true);
    const UvGrid grid(*here);
    auto offScalp = std::make_shared<GuideSet>();
    offScalp->addGuide(1, {{0.5f, 1.0f, 0.5f}}); // root on no triangle: UV cannot place it
    offScalp->addGuide(2, {});
    const BindContext uv{file.get(), true, &grid, *here};
    EXPECT_EQ(bindGuides(offScalp, uv), nullptr);
    EXPECT_EQ(bindGuides(nullptr, uv), nullptr);
    // By closest point the one-point guide is only moved.
    const auto moved = bindGuides(offScalp, BindContext{file.get(), false, nullptr, *here});
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->guides.size(), 1u);
    // The point at height 1 drops onto the plane at height 0. A single point off the scalp has
    // neither normal nor direction, so no turn is applied.
    expectNear(moved->guides[0].points[0], {0.5f, 0.0f, 0.5f}, "moved");
    EXPECT_EQ(moved->relatedGuides, nullptr);
}

// The same binding on one thread and on several, bit for bit.
TEST(ConcurrentBindStrands, ResultsDoNotDependOnTheThreadCount) {
    const auto file = flatUvScalp(16, 0.0f, false);
    const auto here = flatUvScalp(16, 0.5f, true);
    // 2000 strands are several times the grain of 256 used by the binding, so four threads have
    // work to divide.
    std::vector<uint64_t> counts(2000);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = i % 7;
    // Point counts run from 0 to 6, so every seventh strand is empty and gets dropped. This sends
    // the test through the path that compacts the placements and moves the subset's points in
    // place. The triangles repeat after 512, the number a 16 x 16 scalp has.
    auto strands = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const StrandRoot root{static_cast<int32_t>(i % 512), 0.2f, 0.3f};
        const Vec3f p0 = file->positionAt(root);
        std::vector<Vec3f> points;
        for (uint64_t j = 0; j < counts[i]; ++j)
            points.push_back(p0 + Vec3f{0.01f * static_cast<float>(i % 13),
                                        -0.1f * static_cast<float>(j), 0.02f});
        strands->addStrand(i, points, {}, root);
    }
    const std::shared_ptr<const StrandSet> in = strands;
    const UvGrid grid(*here);
    for (const bool uv : {false, true}) {
        const BindContext context{file.get(), uv, &grid, *here};
        uint64_t single = 0;
        {
            // The scope ends before the one with four threads begins, so the two settings do not
            // overlap.
            const optest::ThreadCountScope one(1);
            single = bindStrands(in, context)->contentHash();
        }
        const optest::ThreadCountScope four(4);
        EXPECT_EQ(bindStrands(in, context)->contentHash(), single) << uv;
    }
}

// Bound straight from the input's points into storage that may be a pooled spare of another
// set's: every point must be written, at any thread count.
TEST(ConcurrentBindStrands, EveryPointIsWrittenOverAStaleSpare) {
    const auto file = flatUvScalp(16, 0.0f, false);
    const auto here = flatUvScalp(16, 0.5f, true);
    // Over the 4 MiB from which released point arrays are pooled.
    constexpr uint64_t kStrands = 30000;
    // 30000 strands of 12 points are 360000 points; at 12 bytes each that is 4320000 bytes, just
    // above 4 MiB (4194304).
    constexpr uint64_t kPoints = 12;
    auto strands = std::make_shared<StrandSet>();
    strands->resetUniform(kStrands, kPoints);
    std::vector<StrandRoot>& roots = strands->roots.mutate(strands->arrayMutex);
    std::vector<Vec3f>& points = strands->points.mutate(strands->arrayMutex);
    for (uint64_t i = 0; i < kStrands; ++i) {
        roots[i] = {static_cast<int32_t>(i % 512), 0.2f, 0.3f};
        const Vec3f p0 = file->positionAt(roots[i]);
        // In a uniform set strand i starts at point i * kPoints, so the points can be filled
        // directly, without adding strands one by one.
        for (uint64_t j = 0; j < kPoints; ++j)
            points[i * kPoints + j] = p0 + Vec3f{0.01f * static_cast<float>(i % 13),
                                                 -0.1f * static_cast<float>(j), 0.02f};
    }
    const std::shared_ptr<const StrandSet> in = strands;
    const BindContext context{file.get(), false, nullptr, *here};
    for (const std::size_t threads : {1u, 8u}) {
        {
            // This set has the same size as the result and dies at the end of the block, which
            // releases its array just before the binding asks for one. A point left unwritten
            // would then show up as (7, 7, 7).
            StrandSet stale;
            stale.resetUniform(kStrands, kPoints);
            std::vector<Vec3f>& junk = stale.points.mutate(stale.arrayMutex);
            std::fill(junk.begin(), junk.end(), Vec3f{7.0f, 7.0f, 7.0f});
        }
        const optest::ThreadCountScope scope(threads);
        const auto out = bindStrands(in, context);
        ASSERT_EQ(out->pointCount(), kStrands * kPoints);
        uint64_t wrong = 0;
        for (uint64_t i = 0; i < kStrands; ++i) {
            const Vec3f* q = in->strandPoints(i);
            // The expected placement is computed here on one thread. Reading q[1] is in range
            // because each strand has 12 points.
            const RootTransform t = bindRoot(context, in->roots.get()[i], q[0], q[1]);
            for (uint64_t j = 0; j < kPoints; ++j) {
                const Vec3f want = t.apply(q[j]);
                // The bytes are compared, so even a difference in the last bit or in the sign of a
                // zero counts. Mismatches are summed up and checked once, which avoids 360000
                // separate expectations.
                wrong += std::memcmp(&out->strandPoints(i)[j], &want, sizeof(Vec3f)) != 0;
            }
        }
        EXPECT_EQ(wrong, 0u) << threads << " threads";
    }
}

} // namespace
} // namespace velloran
