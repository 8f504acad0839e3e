/*
 * Checks how many points Resample gives each strand in its three modes, when it hands its input
 * straight back, and when an incremental run is accepted. Small builders make strands of known
 * length or known total turn, so that the expected counts can be worked out by hand. An accepted
 * incremental run must have the same content hash as a full run on the changed input. Since points
 * are stored back to back, a changed count would shift the strands after it, and such runs are
 * declined.
 */
#include "operators/ResampleOp.h"

#include "graph/Graph.h"
#include "operatorFixtures.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// The minimum of 3 segments applies unless a test passes another, which is why the shortest
// results below have 4 points.
std::unique_ptr<Operator> resample(const std::string& mode, long long segments,
                                   long long minSegments = 3) {
    auto op = makeOperator("Resample");
    op->params().set("mode", mode);
    op->params().set("segments", segments);
    op->params().set("minSegments", minSegments);
    return op;
}

std::vector<uint64_t> pointCounts(const StrandSet& strands) {
    std::vector<uint64_t> counts;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        counts.push_back(strands.strandPointCount(i));
    return counts;
}

// A straight strand along x of this length in `points` points.
std::vector<Vec3f> straight(float length, int points, float y = 0.0f) {
    std::vector<Vec3f> out;
    // Needs at least two points, because the spacing divides by points - 1.
    for (int k = 0; k < points; ++k)
        out.push_back({length * static_cast<float>(k) / static_cast<float>(points - 1), y, 0});
    return out;
}

// A planar arc turning `degrees` in all over `points` points.
std::vector<Vec3f> arc(float degrees, int points) {
    std::vector<Vec3f> out{{0, 0, 0}};
    // Points - 1 unit segments meet at points - 2 joints, and the turn is shared evenly among the
    // joints, here in radians. Fewer than three points would divide by zero.
    const float step = degrees / static_cast<float>(points - 2) * 0.0174532924f;
    Vec3f p{};
    for (int k = 1; k < points; ++k) {
        // The first segment has heading 0 and the last has the full turn: arc(80, 12) bends 8
        // degrees at each of its 10 joints.
        const float heading = step * static_cast<float>(k - 1);
        p += Vec3f{std::cos(heading), std::sin(heading), 0};
        out.push_back(p);
    }
    return out;
}

TEST(ResampleOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "Resample",
        {{.name = "segments",
          .defaultValue = 16LL,
          .description = "Segments per strand (points = segments + 1); every Scatter before it "
                         "grows its strands with them (the most any Resample after it asks for; "
                         "fed nothing, it sets the default of every Scatter with none after it). "
                         "0: keep each strand's",
          .hardMin = 0.0,
          .hardMax = 1024.0,
          .softMin = 0.0,
          .softMax = 64.0},
         {.name = "mode",
          .defaultValue = std::string("even"),
          .description = "even: segments for every strand; curvature: fewer points for render "
                         "and export, fewer for straighter strands, placed where they bend; "
                         "length: fewer for shorter strands",
          .choices = {"even", "curvature", "length"}},
         {.name = "minSegments",
          .defaultValue = 3LL,
          .description = "With length or curvature: the fewest segments a strand gets",
          .hardMin = 1.0,
          .softMin = 1.0,
          .softMax = 16.0,
          .showRule = {"mode", {"length", "curvature"}}},
         {.name = "maxAngle",
          .defaultValue = 15.0,
          .description = "With curvature: about how far (degrees) a strand may turn per "
                         "segment; smaller keeps curls rounder with more points",
          .unit = "angle",
          .hardMin = 0.5,
          .softMin = 1.0,
          .softMax = 45.0,
          .showRule = {"mode", {"curvature"}}}});
}

TEST(ResampleOp, CountsPointsByMode) {
    auto lengths = std::make_shared<StrandSet>();
    for (const float l : {1.0f, 2.0f, 4.0f})
        lengths->addStrand(static_cast<uint64_t>(l), straight(l, 5), {}, {});
    auto previewed = std::make_shared<StrandSet>(*lengths);
    previewed->addStrand(8, straight(40.0f, 30), {}, {});
    // Marks the 40-long strand as left out of the preview. Were it counted as the longest, the
    // strands of length 1, 2 and 4 would all drop to the minimum.
    previewed->addStrandChannel("_preview", 1.0f)[3] = 0.2f;
    auto curly = std::make_shared<StrandSet>();
    curly->addStrand(1, arc(80.0f, 12), {}, {});
    curly->addStrand(2, straight(3.0f, 12), {}, {});
    struct Case {
        const char* what;
        std::shared_ptr<const StrandSet> input;
        std::string mode;
        long long segments;
        std::vector<uint64_t> counts;
    };
    // In length mode the longest counted strand gets the full segments and the others a share.
    // With 10 segments, length 1 of 4 gives 2.5, raised to the minimum 3, so 4 points; length 2
    // gives 5, so 6 points. The uncounted strand is held to the full 10. With segments 0, the
    // longest counted strand's own 4 segments take the place of 10. In curvature mode 80 degrees
    // at the default 15 per segment needs 6 segments, so 7 points, and the straight strand falls
    // to the minimum.
    const Case cases[] = {
        {"even", lengths, "even", 16, {17, 17, 17}},
        {"length", lengths, "length", 10, {4, 6, 11}},
        {"length, the preview-off strand counts for nothing",
         previewed,
         "length",
         10,
         {4, 6, 11, 11}},
        {"length, segments 0 from the longest counted strand",
         previewed,
         "length",
         0,
         {4, 4, 5, 5}},
        {"curvature", curly, "curvature", 16, {7, 4}},
    };
    for (const Case& c : cases) {
        const auto out = evaluateOn(*resample(c.mode, c.segments), c.input);
        EXPECT_EQ(pointCounts(*out), c.counts) << c.what;
        EXPECT_TRUE(out->validate()) << c.what;
    }
}

TEST(ResampleOp, PassesTheInputOnWhenNothingIsToDo) {
    const std::shared_ptr<const StrandSet> input = wavyStrands({5, 8, 2});
    const auto empty = std::make_shared<const StrandSet>();
    // Comparing shared pointers shows that the input itself is returned, not an equal copy.
    EXPECT_EQ(evaluateOn(*resample("even", 0), input), input);
    // The two sides are separately built sets, so this compares the point values; the pointer
    // check follows below.
    EXPECT_EQ(evaluateOn(*resample("even", 4), wavyStrands(3, 5))->points.get(),
              wavyStrands(3, 5)->points.get())
        << "at its count, copied unchanged";
    const auto atCount = std::shared_ptr<const StrandSet>(wavyStrands(3, 5));
    EXPECT_EQ(evaluateOn(*resample("even", 4), atCount), atCount);
    for (const char* mode : {"even", "length", "curvature"})
        EXPECT_EQ(evaluateOn(*resample(mode, 16), empty), empty) << mode;
    EXPECT_EQ(optest::thrownMessage([&] { evaluateOn(*resample("evne", 16), input); }),
              "Resample: mode must be even, length or curvature");
    // The mode is checked before the shortcut for empty input, so a misspelt mode is reported even
    // when there is nothing to resample.
    EXPECT_EQ(optest::thrownMessage([&] { evaluateOn(*resample("evne", 16), empty); }),
              "Resample: mode must be even, length or curvature");
}

TEST(ResampleOp, AnIncrementalRunEqualsAFullOneOnTheListedStrands) {
    // The first eight strands have uneven counts, including one with a single point and one with
    // none. The 300 arcs follow from index 8 on.
    auto before = wavyStrands({9, 12, 5, 1, 0, 20, 7, 30});
    for (int i = 0; i < 300; ++i)
        before->addStrand(100 + i, arc(40.0f + 0.5f * static_cast<float>(i % 7), 10), {}, {});
    before->addPointChannel("tone", 0.25f);
    before->addStrandChannel("clump", 2.0f);
    // Unsorted and with strand 2 twice, so neither order nor uniqueness of the list may be relied
    // on.
    const std::vector<uint32_t> changed = {303, 2, 2, 0, 7, 150};
    for (const char* mode : {"even", "curvature"}) {
        const auto op = resample(mode, 12);
        const auto previous = evaluateOn(*op, before);
        // The channel edits stay within listed strands: clump 7 belongs to strand 7, and tone 3 to
        // strand 0, which holds points 0 to 8. An edit elsewhere would not have to reach the
        // incremental output.
        auto after = std::make_shared<StrandSet>(
            *optest::movedStrands(*before, changed, {0.5f, 0.0f, 0.25f}));
        (*after->mutableStrandChannel("clump"))[7] = 5.0f;
        (*after->mutablePointChannel("tone"))[3] = 0.5f;
        for (const bool owns : {false, true}) {
            // A run that owns the previous output may take its arrays, so it gets a fresh one. The
            // shared one must stay intact for the unchanged-input check further down.
            const auto held = owns ? evaluateOn(*op, before) : previous;
            const auto run = evaluateIncrementallyOn(*op, after, held, listed(changed), owns);
            ASSERT_TRUE(run.handled) << mode;
            EXPECT_EQ(run.changes.strands, changed) << mode;
            EXPECT_EQ(run.output->contentHash(), evaluateOn(*op, after)->contentHash()) << mode;
        }
        // A handed-over previous output gives its arrays up instead of being copied.
        std::shared_ptr<const StrandSet> handed = evaluateOn(*op, before);
        // Raw addresses are noted before the set is moved away, and afterwards they are just
        // compared.
        const Vec3f* handedPoints = handed->points.get().data();
        const float* handedWidths = handed->widths.get().data();
        const auto taken =
            evaluateIncrementallyOn(*op, after, std::move(handed), listed(changed), true);
        ASSERT_TRUE(taken.handled) << mode;
        EXPECT_EQ(taken.output->points.get().data(), handedPoints) << mode;
        EXPECT_EQ(taken.output->widths.get().data(), handedWidths) << mode;
        // With no changes recorded, the previous output itself comes back.
        const auto nothing = evaluateIncrementallyOn(*op, before, previous, noStrandChanges());
        ASSERT_TRUE(nothing.handled) << mode;
        EXPECT_EQ(nothing.output, previous) << mode;
    }
}

TEST(ResampleOp, RefusesIncrementalRunsItCannotVouchFor) {
    auto before = std::make_shared<StrandSet>();
    for (int i = 0; i < 4; ++i)
        before->addStrand(i, arc(60.0f, 10), {}, {});
    const auto curvature = resample("curvature", 16);
    const auto previous = evaluateOn(*curvature, before);
    // Strand 1 turns more: its count would change.
    auto curled = std::make_shared<StrandSet>(*before);
    // At 15 degrees per segment, 150 degrees needs about 10 segments where 60 needed about 4. The
    // arc still has 10 input points, so it fits over the old strand.
    const std::vector<Vec3f> more = arc(150.0f, 10);
    std::copy(more.begin(), more.end(), curled->mutableStrandPoints(1));
    EXPECT_FALSE(evaluateIncrementallyOn(*curvature, curled, previous, listed({1})).handled);
    EXPECT_TRUE(evaluateIncrementallyOn(*curvature, before, previous, listed({1})).handled);
    const auto length = resample("length", 16);
    // Declined although the input is unchanged: each count depends on the longest strand, so one
    // listed strand could alter the counts of the rest.
    EXPECT_FALSE(
        evaluateIncrementallyOn(*length, before, evaluateOn(*length, before), listed({1})).handled);
    const auto even = resample("even", 9);
    // Ten points are already 9 segments, so a full run passes its input on and there is no
    // separate output to patch.
    EXPECT_FALSE(evaluateIncrementallyOn(*even, before, before, listed({1})).handled)
        << "every strand already at its count";
    // A null change list carries no record of what changed, so the run cannot be incremental.
    EXPECT_FALSE(evaluateIncrementallyOn(*resample("even", 4), before,
                                         evaluateOn(*resample("even", 4), before), nullptr)
                     .handled);
}

TEST(ConcurrentResampleOp, ARepeatedIndexIsResampledOnce) {
    const optest::ThreadCountScope threads(4);
    const auto op = resample("curvature", 16);
    auto before = wavyStrands(500, 14);
    const auto previous = evaluateOn(*op, before);
    // Lists the even strands 0 to 398 twice, with the repeats 200 entries apart. Splitting the
    // list among threads could therefore give the same strand to two of them, which would then
    // write the same output points. As the input is unchanged, the result must hash like the
    // previous output.
    std::vector<uint32_t> changed;
    for (int round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < 200; ++i)
            changed.push_back(i * 2);
    const auto run = evaluateIncrementallyOn(*op, before, previous, listed(changed));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output->contentHash(), previous->contentHash());
}

} // namespace
} // namespace velloran
