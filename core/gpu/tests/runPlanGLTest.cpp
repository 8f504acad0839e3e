/*
 * Runs look plans on a GL engine, reads its buffers and textures back and compares them with
 * values worked out on the CPU from the same strands. The helpers at the top build the strands and
 * the expected line frames; the tests then upload, choose per point or per strand kernels, run,
 * and read the result slots. Copied points are compared exactly and computed ones within a
 * tolerance. The last test uses a second engine with a lowered buffer limit to show that a refused
 * run leaves the caller's buffer as it was.
 */
#include "gpuAgainstCpu.h"
#include "kernelFixtures.h"
#include "planFixtures.h"

#include "../../brush/tests/brushFixtures.h"
#include "../../operators/tests/operatorFixtures.h"
#include "gpu/LookKind.h"
#include "gpu/LookPlan.h"
#include "gpu/LookSlots.h"
#include "gpu/LookTargets.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace velloran::gpu {
namespace {

using test::chainCase;
using test::ChainCase;
using test::GpuAgainstCpu;
using test::planOf;
using test::thrownBy;

using Words = std::array<uint32_t, 3>;

// The fixture's strands rooted on the unit sphere, each on a triangle of its own, so that
// their root normals differ.
std::shared_ptr<const StrandSet> onSphere(const ScalpMesh& sphere) {
    // Works on a copy, so the shared fixture keeps its own roots. Strand s goes to triangle 7 * s
    // modulo the triangle count: 0, 7, 14 and so on until it wraps. No two strands share a
    // triangle as long as there are no more strands than triangles and the triangle count is not a
    // multiple of 7.
    auto rooted = std::make_shared<StrandSet>(*test::kernelStrands());
    std::vector<StrandRoot>& roots = rooted->roots.mutate(rooted->arrayMutex);
    for (std::size_t s = 0; s < roots.size(); ++s)
        roots[s] =
            StrandRoot{static_cast<int32_t>((7 * s) % sphere.triangles().size()), 0.2f, 0.3f};
    // The roots were changed in place, so whatever the set had cached from the old ones must go
    // before anyone reads it.
    rooted->invalidateCaches();
    return rooted;
}

// Strands of 3, 4 and 5 points in turn.
std::shared_ptr<const StrandSet> mixedCounts(uint64_t count) {
    std::vector<uint64_t> counts(count);
    for (uint64_t s = 0; s < count; ++s)
        counts[s] = 3 + s % 3;
    return optest::wavyStrands(counts);
}

// Every point's line frame with its strand's root normal, serially on the CPU.
std::array<std::vector<Vec3f>, 3> framesOf(const StrandSet& strands,
                                           const std::vector<Vec3f>& rootNormals) {
    // The arrays are in the order normals, tangents, sides, which the frameSlots lists in the
    // tests must repeat. Strands are walked in order, so an index here is also the point's index
    // in the whole set. rootNormals needs at least one entry per strand.
    std::array<std::vector<Vec3f>, 3> frames;
    for (uint64_t s = 0; s < strands.strandCount(); ++s) {
        const uint64_t n = strands.strandPointCount(s);
        for (uint64_t k = 0; k < n; ++k) {
            const test::LineFrame f =
                test::lineFrame(strands.strandPoints(s), n, k, rootNormals[s]);
            frames[0].push_back(f.normal);
            frames[1].push_back(f.tangent);
            frames[2].push_back(f.side);
        }
    }
    return frames;
}

LookNode widthNode(float width) {
    LookNode node = test::nodeOf(LookKind::Width);
    node.values[0] = width;
    return node;
}

TEST_F(GpuAgainstCpu, DispatchesSplitIntoRowsWriteEveryPoint) {
    // Rows of at most four groups: strands and points one group short of two rows, and just
    // past them (257 strands are five strand groups, their 1028 points five point groups).
    for (const uint64_t maxGroups : {4u, 1u}) {
        // At 64 strands to a group, 255 and 256 strands take four groups, one full row when
        // maxGroups is 4, and 257 take a fifth group that starts a second row. When maxGroups is 1
        // each group is a row of its own, so a wrong row offset shows at once.
        for (const uint64_t strands : {255u, 256u, 257u}) {
            ChainCase c = chainCase("max groups " + std::to_string(maxGroups) + ", " +
                                        std::to_string(strands) + " strands",
                                    {{"length", "Length"}, {"width", "Width"}},
                                    {{"length", {{"keep", 0.6}}}});
            c.start = mixedCounts(strands);
            c.maxGroups = maxGroups;
            test::expectChainAsCpu(*engine, c);
        }
    }
}

TEST_F(GpuAgainstCpu, APlanOfNoNodesCopiesThePointsAndWithAllComputesLines) {
    const std::shared_ptr<const ScalpMesh> sphere = brushtest::unitSphere();
    const std::shared_ptr<const StrandSet> strands = onSphere(*sphere);
    std::vector<Vec3f> rootNormals;
    for (const StrandRoot& root : strands->roots.get())
        rootNormals.push_back(sphere->normalAt(root));
    // The scalp goes up with the strands, because the frames expected below are built on its
    // normals at the roots.
    engine->uploadStrands(strands, sphere.get(), nullptr);
    const uint64_t points = strands->pointCount();
    // A point takes two texels, so a row of 1024 holds 512 points and the two rows hold 1024.
    test::TestTexture texture(1024, 2);
    LookTargets targets;
    targets.pointTexture = texture.handle();
    targets.textureWidth = 1024;
    for (const bool pointsMode : {true, false}) {
        const std::string label = pointsMode ? "per point" : "per strand";
        engine->setPointsMode(pointsMode);
        ASSERT_NO_THROW(engine->run(planOf({}), true, targets)) << label;
        EXPECT_EQ(engine->resultSlot, slot::positions) << label;
        test::expectPointsEqual(*strands, test::readPoints(*engine, slot::positions, points),
                                strands->points.get(), label + ": positions");
        const auto frames = framesOf(*strands, rootNormals);
        const int frameSlots[] = {slot::normals, slot::tangents, slot::sides};
        std::array<std::vector<Vec3f>, 3> made;
        for (int k = 0; k < 3; ++k) {
            made[k] = test::readPoints(*engine, frameSlots[k], points);
            test::expectPointsNear(*strands, made[k], frames[k],
                                   label + ": frame array " + std::to_string(k));
        }

        // Index of the only point of the fixture's one-point strand. Such a strand has no segment
        // to take a direction from, so its tangent needs a rule of its own.
        const uint64_t single = strands->offsets.get()[test::fixture::onePoint];
        // Compared as bit patterns, so the root normal has to arrive unchanged; even a zero of the
        // other sign would fail.
        EXPECT_EQ(std::bit_cast<Words>(made[1][single]),
                  std::bit_cast<Words>(rootNormals[test::fixture::onePoint]))
            << label << ": a one-point strand's tangent is its root normal";
        texture.read();
        const float width = strands->widths.get()[single];
        // The second texel of a point is its tangent with the width in the fourth component. For a
        // one-point strand the texture holds +y while the tangent buffer holds the root normal, so
        // the two must not be derived from each other. Row 0 is right only while the point's index
        // is below 512.
        EXPECT_EQ(texture.texel(static_cast<int>(2 * single + 1), 0),
                  (std::array<float, 4>{0.0f, 1.0f, 0.0f, width}))
            << label << ": its texel tangent is +y";
        // Point 600 lies past the first row: its first texel is 2 * 600 = 1200, which is 1024 +
        // 176, so column 176 of row 1. The fourth component there is the index of its strand, here
        // the last one of the fixture.
        const Vec3f at600 = strands->points.get()[600];
        const float strand600 = static_cast<float>(strands->strandCount() - 1);
        EXPECT_EQ(texture.texel(176, 1),
                  (std::array<float, 4>{at600.x, at600.y, at600.z, strand600}))
            << label << ": point 600's first texel";
        EXPECT_EQ(texture.texel(177, 1)[3], strands->widths.get()[600])
            << label << ": point 600's second texel";
    }
}

TEST_F(GpuAgainstCpu, OnlyWidthNodesCopyThePointsAndWriteWidthsIntoSlotSeven) {
    const std::shared_ptr<const StrandSet> strands = test::kernelStrands();
    engine->uploadStrands(strands, nullptr, nullptr);
    const uint64_t points = strands->pointCount();
    // Two words a point, uv first and width second, all filled with one marker value so that a
    // write to the wrong word can be told from the right one.
    test::TestBuffer uvWidths(std::vector<uint32_t>(2 * points, 0x3f00a000u));
    LookTargets targets;
    targets.uvWidths = uvWidths.handle();
    for (const bool pointsMode : {true, false}) {
        const std::string label = pointsMode ? "per point" : "per strand";
        engine->setPointsMode(pointsMode);
        LookPlan plan = planOf({widthNode(0.03f), widthNode(0.02f)});
        // The second Width follows the first, so its 0.02 must replace the 0.03 in the slot they
        // share.
        plan.nodes[1].input = 0;
        ASSERT_NO_THROW(engine->run(plan, false, targets)) << label;
        EXPECT_EQ(engine->resultSlot, slot::positions) << label;
        test::expectPointsEqual(*strands, test::readPoints(*engine, slot::positions, points),
                                strands->points.get(), label + ": positions");
        const std::vector<float> last(points, 0.02f);
        test::expectValuesNear(*strands, test::readFloats(*engine, slot::madeWidths, points), last,
                               label + ": slot 7");
        const std::vector<uint32_t> words = uvWidths.read();
        std::vector<float> written(points);
        for (uint64_t p = 0; p < points; ++p) {
            // The uv word still holds the marker: only the second word of each pair may be
            // written.
            EXPECT_EQ(words[2 * p], 0x3f00a000u) << label << ": uv word of point " << p;
            std::memcpy(&written[p], &words[2 * p + 1], 4);
        }
        test::expectValuesNear(*strands, written, last, label + ": uv-widths");
    }
}

TEST_F(GpuAgainstCpu, HiddenStrandsGatherTheShownPointsAndFrames) {
    const std::vector<uint64_t> counts = {1, 2, 16, 3, 21, 5, 8, 13};
    const std::vector<uint64_t> hidden = {1, 4, 5};
    const std::shared_ptr<const StrandSet> strands = test::withHidden(counts, hidden);
    engine->uploadStrands(strands, nullptr, nullptr);
    // These parameters and the node's values below must stay the same four numbers in the same
    // order, or the CPU and GPU trim differently. The operator runs on all strands, hidden ones
    // included, and the hidden ones are dropped afterwards.
    auto length = optest::makeOperator(
        "Length", {{"keep", 0.5}, {"fraction", 1.0}, {"trimMin", 0.0}, {"trimMax", 0.0}});
    const std::shared_ptr<const StrandSet> trimmed = optest::evaluateOn(*length, strands);
    LookNode trim = test::nodeOf(LookKind::Length);
    trim.values = {0.5f, 1.0f, 0.0f, 0.0f};

    // Point indices of the strands that are not hidden, in order. Of 69 points, strands 1, 4 and 5
    // hide 2 + 21 + 5 = 28, which leaves 41: point 0, then 3 to 21, then 48 to 68.
    std::vector<uint32_t> shown;
    for (uint64_t s = 0; s < counts.size(); ++s) {
        if (std::find(hidden.begin(), hidden.end(), s) != hidden.end())
            continue;
        for (uint64_t p = strands->offsets.get()[s]; p < strands->offsets.get()[s + 1]; ++p)
            shown.push_back(static_cast<uint32_t>(p));
    }
    // The shown points of a full-size array, as a set of the shown strands.
    const auto shownStrands = [&](const StrandSet& full) {
        auto set = std::make_shared<StrandSet>();
        // Keeps the strands in their order, since the gathered buffers hold the shown points
        // packed in that order too.
        for (uint64_t s = 0; s < full.strandCount(); ++s) {
            if (std::find(hidden.begin(), hidden.end(), s) == hidden.end()) {
                const Vec3f* p = full.strandPoints(s);
                set->addStrand(s + 1, std::vector<Vec3f>(p, p + full.strandPointCount(s)), {},
                               StrandRoot{});
            }
        }
        return set;
    };
    struct Case {
        const char* label;
        LookPlan plan;
        std::shared_ptr<const StrandSet> cpu;
    };
    const Case cases[] = {{"no nodes", planOf({}), shownStrands(*strands)},
                          {"a Length", planOf({trim}), shownStrands(*trimmed)}};
    for (const Case& c : cases) {
        for (const bool pointsMode : {true, false}) {
            const std::string label =
                std::string(c.label) + (pointsMode ? " per point" : " per strand");
            engine->setPointsMode(pointsMode);
            ASSERT_NO_THROW(engine->run(c.plan, true, {})) << label;
            // Checked with an assert because the reads below take shown.size() points from the
            // target slots.
            ASSERT_EQ(engine->targetCount, shown.size()) << label;
            // No scalp was uploaded, so +y is the root normal of every strand here. The vector has
            // one entry per full strand, eight, of which framesOf reads the first five for the
            // shown ones.
            const auto frames = framesOf(*c.cpu, std::vector<Vec3f>(counts.size(), {0, 1, 0}));
            test::expectPointsNear(*c.cpu, test::readPoints(*engine, slot::positions, shown.size()),
                                   c.cpu->points.get(), label + ": positions");
            const int frameSlots[] = {slot::normals, slot::tangents, slot::sides};
            for (int k = 0; k < 3; ++k)
                test::expectPointsNear(*c.cpu,
                                       test::readPoints(*engine, frameSlots[k], shown.size()),
                                       frames[k], label + ": frame array " + std::to_string(k));
        }
    }
}

TEST_F(GpuAgainstCpu, ABufferPastTheBindingLimitIsRefusedBeforeAnyDispatch) {
    // One-point strands: 12 bytes of points per strand, 32 of strand data for one node.
    const std::shared_ptr<const StrandSet> strands = test::uniformStrands(64, 1);
    // The limit has to be set before the engine is made, as it is meant for that engine and not
    // for the fixture's. With 1024 bytes, 64 strands of two points are 64 * 2 * 12 = 1536 and
    // refused, while one point each is 768 and fits. The run then fails on strand data instead, 64
    // * 32 = 2048.
    detail::limitGLStorageBlock(1024);
    auto limited = createGLLookEngine();
    EXPECT_EQ(
        thrownBy([&] { limited->uploadStrands(test::uniformStrands(64, 2), nullptr, nullptr); }),
        "GPU preview: a buffer is larger than the GPU binds")
        << "1536 bytes of points";
    ASSERT_TRUE(limited->uploadStrands(strands, nullptr, nullptr));

    std::vector<uint32_t> viewport(3 * 64, 0x7fbad000u);
    test::TestBuffer positions(viewport);
    LookTargets targets;
    targets.positions = positions.handle();
    EXPECT_EQ(thrownBy([&] { limited->run(test::chainOf({LookKind::Length}), false, targets); }),
              "GPU preview: a buffer is larger than the GPU binds")
        << "2048 bytes of strand data";
    EXPECT_EQ(positions.read(), viewport) << "nothing reached the viewport's buffers";
    EXPECT_FALSE(limited->timingsPending) << "nothing was submitted";
    EXPECT_FALSE(limited->timings(true).valid);

    ASSERT_NO_THROW(engine->uploadStrands(strands, nullptr, nullptr));
    ASSERT_NO_THROW(engine->run(test::chainOf({LookKind::Length}), false, targets))
        << "an engine made without the limit runs the same plan";
    // The counterpart of the check above: the same plan and target do change the buffer when the
    // run is accepted, so an unchanged buffer really means that nothing was written.
    EXPECT_NE(positions.read(), viewport);
}

} // namespace
} // namespace velloran::gpu
