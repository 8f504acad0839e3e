/*
 * Checks how RestoreLength gives deformed strands back the lengths of a reference. Segments mode
 * sets each segment's length while following the deformed shape, scale mode enlarges the strand
 * about its root, and even mode respaces a strand along itself without a reference. The reference
 * may be a strand set or a guide set, matched by id; a strand without a match keeps its points.
 * Later tests hold incremental runs against full ones, with changes listed separately for the
 * strands and the reference, and pin the cases that must be declined.
 */
#include "operators/RestoreLengthOp.h"

#include "deformFixtures.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluatePairIncrementallyOn;
using optest::evaluatePairOn;
using optest::listed;
using optest::makeOperator;

std::unique_ptr<Operator> restore(const std::string& mode) {
    return makeOperator("RestoreLength", {{"mode", mode}});
}

// A zigzag of n points along +y, each point x-offset by `wobble`, id `id`.
std::shared_ptr<StrandSet> zigzag(uint64_t n, float step, float wobble, uint64_t id = 1) {
    auto set = std::make_shared<StrandSet>();
    std::vector<Vec3f> points;
    for (uint64_t j = 0; j < n; ++j)
        points.push_back({j % 2 == 0 ? 0.0f : wobble, step * static_cast<float>(j), 0.0f});
    set->addStrand(id, points, {}, {});
    return set;
}

// Takes the reference as a port value so that guides can be passed as well as strands. The order
// is fixed: strands first, reference second.
PortValue evaluateWith(Operator& op, std::shared_ptr<const StrandSet> strands,
                       PortValue reference) {
    EvalContext context;
    return op.evaluate(context, {PortValue{std::move(strands)}, std::move(reference)});
}

TEST(RestoreLengthOp, DeclaresItsParameterTable) {
    optest::expectParamSpecs(
        "RestoreLength",
        {{.name = "mode",
          .defaultValue = std::string("segments"),
          .description = "segments: each segment's length from the reference, along the "
                         "deformed directions; scale: the whole strand scaled about its root to "
                         "the reference's length; even: the strand's own points respaced evenly "
                         "(no reference needed)",
          .choices = {"segments", "scale", "even"}}});
}

TEST(RestoreLengthOp, RefusesAnUnknownModeEvenWithoutStrands) {
    // The empty strand set shows that the mode is checked before the strands are looked at.
    for (const std::string mode : {"bogus", ""})
        for (const auto& input : {optest::deformFixture(), std::make_shared<StrandSet>()})
            EXPECT_EQ(
                optest::thrownMessage([&] { evaluatePairOn(*restore(mode), input, nullptr); }),
                "RestoreLength: mode must be segments, scale or even")
                << "'" << mode << "'";
    // No inputs at all, as opposed to an empty strand set, is an error even in the mode that needs
    // no reference.
    EXPECT_EQ(optest::thrownMessage([] {
                  EvalContext context;
                  restore("even")->evaluate(context, {});
              }),
              "RestoreLength: strands input not connected");
}

TEST(RestoreLengthOp, EvenRespacesAStrandAlongItsOwnShape) {
    auto uneven = std::make_shared<StrandSet>();
    // The strand is 1 long with four points, so even spacing puts them at thirds: the point at 0.1
    // moves to 1/3 and the one at 0.9 to 2/3.
    uneven->addStrand(1, {{0, 0, 0}, {0, 0.1f, 0}, {0, 0.9f, 0}, {0, 1, 0}}, {}, {});
    const auto out = evaluatePairOn(*restore("even"), uneven, nullptr);
    const float expected[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (uint64_t k = 0; k < 4; ++k)
        EXPECT_NEAR(out->strandPoints(0)[k].y, expected[k], 1e-6f) << k;
    // This strand is evenly spaced already and must come out where it was.
    const auto straight = optest::straightStrand({1, 2, 3}, {0, 0, 1}, 6, 0.2f, -1);
    const auto same = evaluatePairOn(*restore("even"), straight, nullptr);
    for (uint64_t k = 0; k < 6; ++k)
        EXPECT_NEAR(same->strandPoints(0)[k].z, straight->strandPoints(0)[k].z, 1e-6f) << k;
}

TEST(RestoreLengthOp, SegmentsTakeTheLengthsOfTheResampledReference) {
    // Three points 1 apart make a reference 2 long. The deformed strand has five points, so the
    // reference is first brought to four segments of 0.5 each. The zigzag's own segments are about
    // 0.36 long.
    const auto reference = optest::straightStrand({0, 0, 0}, {0, 1, 0}, 3, 1.0f, -1);
    const auto deformed = zigzag(5, 0.3f, 0.2f);
    const auto out = evaluatePairOn(*restore("segments"), deformed, reference);
    // The root is the fixed start from which the other points are laid out, so it must match
    // exactly.
    EXPECT_EQ(out->strandPoints(0)[0], deformed->strandPoints(0)[0]);
    for (const float length : optest::segmentLengths(*out, 0))
        EXPECT_NEAR(length, 0.5f, 1e-6f);
    // Each segment keeps the deformed direction from the restored previous point.
    const Vec3f d = normalized(deformed->strandPoints(0)[1] - deformed->strandPoints(0)[0]);
    const Vec3f e = normalized(out->strandPoints(0)[1] - out->strandPoints(0)[0]);
    EXPECT_NEAR(dot(d, e), 1.0f, 1e-6f);
}

TEST(RestoreLengthOp, SegmentsUndoADisplace) {
    const auto reference = optest::deformFixture();
    optest::ScalpContext scalp(optest::uvSquare());
    const auto displaced = optest::evaluateOn(*makeOperator("Displace", {{"distance", 0.3}}),
                                              reference, &scalp.context);
    const auto out = evaluatePairOn(*restore("segments"), displaced, reference);
    for (uint64_t s = 0; s < reference->strandCount(); ++s) {
        const auto want = optest::segmentLengths(*reference, s);
        const auto got = optest::segmentLengths(*out, s);
        // The tolerance grows with the segment, so short segments are held to the same relative
        // accuracy as long ones.
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-5f * want[k]) << s << " " << k;
    }
    // Only positions are rewritten; ids and widths share storage with the input, as the equal
    // addresses show.
    EXPECT_EQ(out->ids.get().data(), displaced->ids.get().data());
    EXPECT_EQ(out->widths.get().data(), displaced->widths.get().data());
}

TEST(RestoreLengthOp, ScaleStretchesOffsetsFromTheRoot) {
    const auto strand = zigzag(5, 0.25f, 0.1f);
    auto reference = std::make_shared<StrandSet>();
    std::vector<Vec3f> doubled;
    for (uint64_t k = 0; k < 5; ++k)
        doubled.push_back(strand->strandPoints(0)[k] * 2.0f);
    // The reference is twice as long, so the scale factor is 2. With the root at the origin,
    // doubling the offset from the root is the same as doubling the point.
    reference->addStrand(1, doubled, {}, {});
    const auto out = evaluatePairOn(*restore("scale"), strand, reference);
    for (uint64_t k = 0; k < 5; ++k) {
        const Vec3f want = strand->strandPoints(0)[k] * 2.0f;
        EXPECT_NEAR(out->strandPoints(0)[k].x, want.x, 1e-6f) << k;
        EXPECT_NEAR(out->strandPoints(0)[k].y, want.y, 1e-6f) << k;
    }
}

TEST(RestoreLengthOp, APointOnTheRestoredPreviousKeepsThePreviousDirection) {
    auto strand = std::make_shared<StrandSet>();
    // Point 1 lies on the root, point 2 on where point 1 is restored to.
    strand->addStrand(1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}, {1, 0, 0.5f}}, {}, {});
    // The reference starts elsewhere, at (5, 5, 5), to show that its position has no influence;
    // just its segment lengths and directions do.
    const auto reference = optest::straightStrand({5, 5, 5}, {0, 0, 1}, 4, 0.5f, -1);
    const auto out = evaluatePairOn(*restore("segments"), strand, reference);
    const Vec3f* p = out->strandPoints(0);
    // Points 0 and 1 coincide, so the strand has no first direction. It is taken from the
    // reference, along z, and point 1 lands at z = 0.5.
    EXPECT_NEAR(p[1].z, 0.5f, 1e-6f) << "the reference's first segment";
    // Point 2 of the deformed strand is exactly where point 1 now lies, which again leaves no
    // direction to normalise. Reusing the previous one puts it at z = 1.
    EXPECT_NEAR(p[2].z, 1.0f, 1e-6f) << "the previous segment";
    EXPECT_NEAR(length(p[3] - p[2]), 0.5f, 1e-6f);
}

TEST(RestoreLengthOp, MatchesGuidesByIdAndPassesOnWithoutAReference) {
    const auto strands = zigzag(5, 0.3f, 0.2f, 77);
    auto guides = std::make_shared<GuideSet>();
    // A guide of another id and length 9 comes first, so matching by position would give 9 instead
    // of 2.
    guides->addGuide(5, {{0, 0, 0}, {0, 9, 0}});
    guides->addGuide(77, {{0, 0, 0}, {0, 2, 0}});
    const auto out = sharedInput<StrandSet>(evaluateWith(
        *restore("segments"), strands, PortValue{std::shared_ptr<const GuideSet>(guides)}));
    EXPECT_NEAR(polylineLength(out->strandPoints(0), 5), 2.0f, 1e-5f);
    // Without a reference there is nothing to restore, and the input pointer itself is passed on.
    EXPECT_EQ(evaluatePairOn(*restore("segments"), strands, nullptr), strands);
    // The reference has id 8 alone, and the strand has id 77.
    const auto unmatched = evaluatePairOn(*restore("scale"), strands, zigzag(5, 1, 0, 8));
    EXPECT_TRUE(optest::samePoints(*unmatched, *strands, 0));
    EXPECT_EQ(
        evaluatePairOn(*restore("even"), std::make_shared<StrandSet>(), nullptr)->strandCount(),
        0u);
}

TEST(RestoreLengthOp, IncrementalRunsRedoBothInputsChangesOrDecline) {
    const auto reference = optest::wavyStrands(320, 6);
    // Moves no strand: it yields a separate set with the reference's shape, to be edited below.
    const auto before = optest::movedStrands(*reference, {}, {});
    auto op = restore("segments");
    const auto previous = evaluatePairOn(*op, before, reference);
    const auto moved = optest::movedStrands(*before, {5, 200}, {0.0f, 0.05f, 0.01f});
    auto bentReference = std::make_shared<StrandSet>(*reference);
    // Bends one reference strand whose deformed counterpart stays put, so strand 9 has to be
    // redone on account of the reference alone.
    bentReference->mutableStrandPoints(9)[2].x += 0.2f;
    const auto run = evaluatePairIncrementallyOn(*op, moved, bentReference, previous,
                                                 listed({200, 5, 5}), listed({9}));
    ASSERT_TRUE(run.handled);
    // The result is the union of both lists, sorted and with the repeated 5 dropped.
    EXPECT_EQ(run.changes.strands, (std::vector<uint32_t>{5, 9, 200}));
    EXPECT_FALSE(run.changes.attributesOnly);
    const auto fresh = evaluatePairOn(*op, moved, bentReference);
    EXPECT_EQ(run.output->contentHash(), fresh->contentHash());

    // Two empty lists, unlike missing ones, state that nothing changed, so the previous output is
    // returned as it is.
    const auto unchanged =
        evaluatePairIncrementallyOn(*op, before, reference, previous, listed({}), listed({}));
    ASSERT_TRUE(unchanged.handled);
    EXPECT_EQ(unchanged.output, previous);

    // Ids out of order while the reference changed; a missing reference record; every strand.
    auto shuffled = std::make_shared<StrandSet>(*reference);
    std::vector<uint64_t>& ids = shuffled->ids.mutate(shuffled->arrayMutex);
    // Swapping two ids breaks the match by index, so a strand index listed for the reference no
    // longer names the same strand in the deformed set.
    std::swap(ids[0], ids[1]);
    EXPECT_FALSE(
        evaluatePairIncrementallyOn(*op, moved, shuffled, previous, listed({5}), listed({9}))
            .handled);
    EXPECT_FALSE(
        evaluatePairIncrementallyOn(*op, moved, reference, previous, listed({5}), nullptr).handled);
    // A default-constructed StrandChanges stands for every strand, which leaves nothing to keep
    // from the previous output.
    EXPECT_FALSE(evaluatePairIncrementallyOn(*op, moved, reference, previous,
                                             std::make_shared<StrandChanges>(), listed({}))
                     .handled);
}

TEST(RestoreLengthOp, GuidesListedAsChangedDeclineTheIncrementalRun) {
    const auto strands = zigzag(5, 0.3f, 0.2f, 77);
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(77, {{0, 0, 0}, {0, 2, 0}});
    auto op = restore("segments");
    const PortValue reference{std::shared_ptr<const GuideSet>(guides)};
    const auto previous = sharedInput<StrandSet>(evaluateWith(*op, strands, reference));
    EvalContext context;
    IncrementalInput record;
    record.previous = PortValue{previous};
    // One list per input, in port order. The second entry of this list is about the guides, whose
    // change is not traced to strands here, so the run is declined even though strand 0 is listed
    // as well.
    record.inputChanges = {listed({0}), listed({0})};
    PortValue output;
    StrandChanges changes;
    EXPECT_FALSE(
        op->evaluateIncremental(context, {PortValue{strands}, reference}, record, output, changes));
    // With the guides unchanged, the same strand change is handled: a guide reference does not by
    // itself rule out an incremental run.
    record.inputChanges = {listed({0}), listed({})};
    EXPECT_TRUE(
        op->evaluateIncremental(context, {PortValue{strands}, reference}, record, output, changes));
}

} // namespace
} // namespace velloran
