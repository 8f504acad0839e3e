/*
 * Pins down the Noise operator by comparing whole evaluations, often a run along a shortcut
 * against a plain full run with the same settings. Two shortcuts get most of the attention: the
 * incremental run, which rewrites listed strands on top of a previous output, and the field of
 * sampled noise that an operator keeps after a viewport evaluation and reuses when amplitude,
 * profile or fraction change. Pointer equality shows that something was reused, and bit equality
 * with a freshly made operator shows that the reuse did not alter the result.
 */
#include "operators/NoiseOp.h"

#include "graph/EvalContext.h"

#include "graph/Graph.h"
#include "graph/ParamSpec.h"
#include "operatorFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::makeOperator;
using optest::wavyStrands;

// Each output strand's points by id.
std::map<uint64_t, std::vector<Vec3f>> pointsById(const StrandSet& strands) {
    // Keying by id lets two sets be compared whatever their strand order. A strand without points
    // still gets an entry, with an empty vector, and if an id occurred twice the later strand
    // would replace the earlier one.
    std::map<uint64_t, std::vector<Vec3f>> byId;
    for (uint64_t i = 0; i < strands.strandCount(); ++i)
        byId[strands.ids.get()[i]].assign(strands.strandPoints(i),
                                          strands.strandPoints(i) + strands.strandPointCount(i));
    return byId;
}

TEST(NoiseOp, DeclaresItsParameterTable) {
    // The default profile is 0 at the root and 1 at the tip, which is why roots stay put in tests
    // that leave the profile alone.
    Ramp rootToTip;
    rootToTip.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    // The literals' types are part of the table: 2LL is an integer default, 3.0 a double, and
    // std::string keeps a text default from being a bare char pointer. The unit rule ties
    // frequency's perLength unit to world space; in strand space the value counts features per
    // strand, so 3.0 means three along it however long the strand is.
    optest::expectParamSpecs(
        "Noise",
        {{.name = "amplitude",
          .defaultValue = 0.2,
          .description = "Displacement size, scene units (mappable, per point)",
          .unit = "length",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "frequency",
          .defaultValue = 3.0,
          .description = "Features per scene unit (world) or per strand length (strand)",
          .unit = "perLength",
          .softMin = 0.0,
          .softMax = 20.0,
          .unitRule = {"space", {"world"}}},
         {.name = "octaves",
          .defaultValue = 2LL,
          .description = "Fractal octaves",
          .hardMin = 1.0,
          .hardMax = 8.0,
          .advanced = true},
         {.name = "profile",
          .defaultValue = rootToTip,
          .description = "Amplitude along the length, root to tip"},
         {.name = "space",
          .defaultValue = std::string("strand"),
          .description = "strand: independent per strand; world: coherent across strands",
          .choices = {"strand", "world"}},
         {.name = "fraction",
          .defaultValue = 1.0,
          .description = "Share of the strands that get it, 0-1 (mappable): a few, at a high "
                         "frequency, for frizz",
          .unit = "fraction",
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "seed",
          .defaultValue = 0LL,
          .description = "Random seed",
          .advanced = true,
          .animatable = false},
         {.name = "mode",
          .defaultValue = std::string("smooth"),
          .description = "smooth: waves; kinky: sharp kinks, straight between random offsets "
                         "frequency apart (scraggle, frizz)",
          .choices = {"smooth", "kinky"}}});
}

// The counts include a strand with a root alone and one with no points at all, neither of which
// has anything to displace. The default fraction of 1 selects the rest, so any point past a root
// that stays put is a failure.
TEST(NoiseOp, MovesEveryPointButTheRootAndNothingElse) {
    const auto input = wavyStrands({6, 1, 0, 9});
    input->addStrandChannel("tone", 0.25f);
    auto op = makeOperator("Noise");
    const auto out = evaluateOn(*op, input);
    ASSERT_NE(out, input);
    for (uint64_t i = 0; i < input->strandCount(); ++i) {
        const uint64_t n = input->strandPointCount(i);
        for (uint64_t j = 0; j < n; ++j) {
            const bool moved = !(out->strandPoints(i)[j] == input->strandPoints(i)[j]);
            EXPECT_EQ(moved, j > 0) << "strand " << i << " point " << j;
        }
    }
    // Equal data pointers, not equal values, are required: the output shares the arrays that noise
    // leaves alone rather than copying them.
    EXPECT_EQ(out->ids.get().data(), input->ids.get().data());
    EXPECT_EQ(out->widths.get().data(), input->widths.get().data());
    EXPECT_EQ(out->strandChannel("tone")->data(), input->strandChannel("tone")->data());
}

// Builds a second set in which the tested strands sit at other indices among strangers, then
// matches results by id. A result that drew on the index, the strand count or a neighbour would
// differ between the two sets.
TEST(NoiseOp, AStrandsResultFollowsItsIdAndPointsAloneInBothSpaces) {
    for (const char* space : {"strand", "world"}) {
        auto op = makeOperator("Noise");
        op->params().set("space", std::string(space));
        op->params().set("fraction", 0.5);
        const auto few = wavyStrands(40, 7);
        // The same strands reversed, with others before and between them.
        auto many = std::make_shared<StrandSet>();
        for (uint64_t k = 0; k < 80; ++k) {
            // Two consecutive k share one source strand, counted down: k = 0 and 1 give 39, k = 78
            // and 79 give 0. The even k adds a stranger with the same points and a new id, the odd
            // k the strand under its own id, so strand 39 lands at index 1 and strand 0 at index
            // 79.
            const uint64_t i = 39 - k / 2;
            if (k % 2 == 0)
                many->addStrand(900000 + k, {few->strandPoints(i), few->strandPoints(i) + 7}, {},
                                {});
            else
                many->addStrand(few->ids.get()[i], {few->strandPoints(i), few->strandPoints(i) + 7},
                                {}, {});
        }
        const auto a = pointsById(*evaluateOn(*op, few));
        const auto b = pointsById(*evaluateOn(*op, many));
        int displaced = 0;
        for (const auto& [id, points] : a) {
            // The comparison is exact, since both runs must do the same arithmetic for a strand;
            // at() throws if the id got lost.
            EXPECT_EQ(b.at(id), points) << space << " id " << id;
            displaced += pointsById(*few).at(id) == points ? 0 : 1;
        }
        // With fraction 0.5 about 20 of the 40 strands are expected. The wide bounds, 9 to 31,
        // allow for the spread of a random pick, yet rule out a selection of none or all, which
        // would make the comparison above say little.
        EXPECT_GT(displaced, 8) << space << ": about half the strands take noise";
        EXPECT_LT(displaced, 32) << space;
    }
}

// A run that displaces nothing still returns a set of its own, so a different pointer does not
// mean different points; the content hash tells.
TEST(NoiseOp, FractionZeroGivesANewSetEqualToTheInput) {
    const auto input = wavyStrands(5, 9);
    auto op = makeOperator("Noise");
    op->params().set("fraction", 0.0);
    const auto out = evaluateOn(*op, input);
    EXPECT_NE(out, input);
    EXPECT_EQ(out->contentHash(), input->contentHash());
}

// Uses a straight line of 31 points 0.1 apart. At the default frequency of 3 per strand length a
// feature spans 30 / 3 = 10 segments, so the knots inside the strand fall on points 10 and 20.
TEST(NoiseOp, KinkyNoiseIsStraightBetweenKnotsAFeatureApart) {
    const auto input = std::make_shared<StrandSet>();
    std::vector<Vec3f> line;
    for (int j = 0; j < 31; ++j)
        line.push_back({0.0f, 0.1f * static_cast<float>(j), 0.0f});
    input->addStrand(77, line, {}, {});
    auto op = makeOperator("Noise");
    op->params().set("mode", std::string("kinky"));
    // A constant profile leaves the offsets piecewise linear. The default ramp would multiply them
    // by the position along the strand and bend the stretches between knots.
    op->params().set("profile", Ramp(1.0f));
    const auto out = evaluateOn(*op, input);
    std::vector<Vec3f> offset(31);
    for (int j = 0; j < 31; ++j)
        offset[j] = out->strandPoints(0)[j] - line[j];
    // The second difference of the offsets is zero where they run straight. Each step reads j - 1
    // to j + 1, so 2 to 29 covers the strand without reading the root's own offset or going past
    // point 30.
    for (int j = 2; j < 30; ++j) {
        const float bend = length(offset[j + 1] - 2.0f * offset[j] + offset[j - 1]);
        if (j % 10 == 0) {
            EXPECT_GT(bend, 1e-4f) << "a kink at knot " << j;
        } else {
            EXPECT_LT(bend, 1e-6f) << "straight at point " << j;
        }
    }
}

TEST(NoiseOp, WorldNoiseMovesEqualPointsAlikeWhateverTheirIds) {
    const auto one = wavyStrands(1, 6);
    auto twins = std::make_shared<StrandSet>();
    const std::vector<Vec3f> points(one->strandPoints(0), one->strandPoints(0) + 6);
    twins->addStrand(3, points, {}, {});
    twins->addStrand(123456789, points, {}, {});
    auto op = makeOperator("Noise");
    op->params().set("space", std::string("world"));
    const auto out = evaluateOn(*op, twins);
    // Swapping the two strands in the subset sets one twin against the other at index 0. The check
    // after it makes sure that they moved, since two untouched twins would match as well.
    EXPECT_TRUE(optest::samePoints(*out, out->subset({1, 0}), 0));
    EXPECT_FALSE(optest::samePoints(*out, *twins, 0));
}

// A strand of 25 points has 24 segments, so 30 features per strand are more than its segments can
// draw, while 20 are not. Each other case changes one thing from the first: space, mode, point
// counts or frequency.
TEST(NoiseOp, WarnsOfAFadingFrequencyOnlyOnFullStrandSmoothRunsOfOneCount) {
    const std::string message =
        "frequency 30.000000 is finer than the strands' 24 segments draw: the noise fades out; "
        "raise Resample's segments or lower the frequency";
    struct Case {
        const char* what;
        const char* space;
        const char* mode;
        double frequency;
        std::vector<uint64_t> counts;
        bool warns;
    };
    const Case cases[] = {
        {"strand smooth", "strand", "smooth", 30.0, {25, 25}, true},
        {"world", "world", "smooth", 30.0, {25, 25}, false},
        {"kinky", "strand", "kinky", 30.0, {25, 25}, false},
        {"counts differ", "strand", "smooth", 30.0, {25, 24}, false},
        {"coarse enough", "strand", "smooth", 20.0, {25, 25}, false},
    };
    for (const Case& c : cases) {
        auto op = makeOperator("Noise");
        op->params().set("space", std::string(c.space));
        op->params().set("mode", std::string(c.mode));
        op->params().set("frequency", c.frequency);
        EvalContext context;
        // The scope collects the messages sent through this context, so it has to exist before the
        // evaluation.
        MessageScope scope(context);
        evaluateOn(*op, wavyStrands(c.counts), &context);
        const std::vector<std::string> warnings = scope.messages();
        EXPECT_EQ(warnings,
                  c.warns ? std::vector<std::string>{message} : std::vector<std::string>{})
            << c.what;
    }
    // Not on an incremental run.
    auto op = makeOperator("Noise");
    // Same frequency and point count as the case that warns. The full run that makes the previous
    // output is not given the context, so its own warning does not land in this scope.
    op->params().set("frequency", 30.0);
    const auto input = wavyStrands(2, 25);
    EvalContext context;
    MessageScope scope(context);
    const auto run =
        evaluateIncrementallyOn(*op, input, evaluateOn(*op, input), listed({1}), false, &context);
    EXPECT_TRUE(run.handled);
    EXPECT_TRUE(scope.messages().empty());
}

TEST(NoiseOp, AnIncrementalRunEqualsAFullOneOnTheListedStrands) {
    for (const char* mode : {"smooth", "kinky"}) {
        auto op = makeOperator("Noise");
        op->params().set("mode", std::string(mode));
        op->params().set("fraction", 0.7);
        const auto before = wavyStrands(600, 9);
        const auto previous = evaluateOn(*op, before);
        // Out of order, with 3 listed twice and 599 the last of the 600 strands, so the run may
        // rely neither on sorted nor on unique indices.
        const std::vector<uint32_t> changed = {310, 3, 599, 3, 42};
        const auto after = optest::movedStrands(*before, changed, {0.3f, -0.2f, 0.1f});
        const auto full = evaluateOn(*op, after);
        const auto changes = listed(changed);
        const auto run = evaluateIncrementallyOn(*op, after, previous, changes);
        ASSERT_TRUE(run.handled) << mode;
        // An empty string means that no disagreement was found between the run, the full result,
        // the previous output and the reported changes.
        EXPECT_EQ(Graph::verifyIncremental(PortValue{run.output}, PortValue{full},
                                           PortValue{previous}, run.changes),
                  "")
            << mode;
        // Compared in order and with the repeated 3, so the record is passed through as it came,
        // neither sorted nor thinned out.
        EXPECT_EQ(run.changes.strands, changed) << mode << ": the input's record, handed on";
    }
}

TEST(NoiseOp, AnEmptyListHandsThePreviousOutputOnAndHandedOverPointsAreTaken) {
    auto op = makeOperator("Noise");
    const auto input = wavyStrands(300, 5);
    const auto previous = evaluateOn(*op, input);
    // With nothing listed there is nothing to rewrite, so the previous output itself comes back
    // and no new set is made.
    const auto nothing = evaluateIncrementallyOn(*op, input, previous, noStrandChanges());
    ASSERT_TRUE(nothing.handled);
    EXPECT_EQ(nothing.output, previous);
    EXPECT_TRUE(nothing.changes.nothingChanged());

    // A second evaluation makes a set to give away, leaving previous for the last comparison. The
    // raw pointer has to be read before the move gives up owned; afterwards it serves as an
    // address to compare. The input has not changed, so rewriting strand 4 must reproduce its
    // points.
    std::shared_ptr<const StrandSet> owned = evaluateOn(*op, input);
    const Vec3f* points = owned->points.get().data();
    const auto run = evaluateIncrementallyOn(*op, input, std::move(owned), listed({4}), true);
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output->points.get().data(), points) << "the previous array, not a copy";
    EXPECT_TRUE(optest::samePoints(*run.output, *previous, 4));
}

// Each row breaks a precondition of an incremental run, and the operator has to decline with
// handled false rather than return a wrong set. A default StrandChanges stands for all strands
// changed, index 6 is one past the last of six strands, and a previous set with 4 points per
// strand cannot be patched for input with 5.
TEST(NoiseOp, RefusesIncrementalRunsItCannotVouchFor) {
    const auto input = wavyStrands(6, 5);
    std::shared_ptr<const StrandSet> previous = evaluateOn(*makeOperator("Noise"), input);
    struct Case {
        const char* what;
        std::shared_ptr<const StrandChanges> changes;
        std::shared_ptr<const StrandSet> previous;
        bool localAmplitude;
        bool localFraction;
    };
    // A field that reads other strands can change its value on strands that are not listed, so
    // redoing the listed ones is not enough. The last row has to be refused even with an empty
    // list: the locality of the fields counts before the shortcut for no changes.
    const Case cases[] = {
        {"no change record", nullptr, previous, true, true},
        {"every strand changed", std::make_shared<const StrandChanges>(), previous, true, true},
        {"another point count", listed({1}), wavyStrands(6, 4), true, true},
        {"a strand past the end", listed({6}), previous, true, true},
        {"amplitude reads every strand", listed({1}), previous, false, true},
        {"fraction reads every strand, nothing changed", noStrandChanges(), previous, true, false},
    };
    for (const Case& c : cases) {
        auto op = makeOperator("Noise");
        op->params().setField("amplitude",
                              std::make_shared<optest::IndexField>(10.0f, true, c.localAmplitude));
        op->params().setField("fraction",
                              std::make_shared<optest::IndexField>(10.0f, false, c.localFraction));
        EXPECT_FALSE(evaluateIncrementallyOn(*op, input, c.previous, c.changes).handled) << c.what;
    }
}

TEST(NoiseOp, PerPointAmplitudeScalesEachPoint) {
    const auto input = wavyStrands(3, 6);
    auto uniform = makeOperator("Noise");
    uniform->params().set("profile", Ramp(1.0f));
    uniform->params().set("amplitude", 1.0);
    auto varying = makeOperator("Noise");
    varying->params().set("profile", Ramp(1.0f));
    varying->params().set("amplitude", 1.0);
    varying->params().setField("amplitude", std::make_shared<optest::IndexField>(4.0f, true, true));
    // At amplitude 1 the displacement is the bare noise offset. Displacement is linear in
    // amplitude, so the varying run must give this offset times the field's value at each point.
    const auto unit = evaluateOn(*uniform, input);
    const auto scaled = evaluateOn(*varying, input);
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 1; j < 6; ++j) {
            // The field's value depends on both indices, for example 0.5 + 2 / 4 + 3 / 100 = 1.03
            // at strand 2, point 3, so reading it for the wrong strand or point would show.
            const float a = 0.5f + static_cast<float>(i) / 4.0f + static_cast<float>(j) / 100.0f;
            const Vec3f expected = a * (unit->strandPoints(i)[j] - input->strandPoints(i)[j]);
            const Vec3f got = scaled->strandPoints(i)[j] - input->strandPoints(i)[j];
            EXPECT_NEAR(length(got - expected), 0.0f, 1e-5f) << "strand " << i << " point " << j;
        }
}

TEST(NoiseOp, ChangingTheSeedReshufflesSelectionAndOffsets) {
    const auto input = wavyStrands(200, 9);
    auto a = makeOperator("Noise");
    a->params().set("fraction", 0.5);
    auto b = makeOperator("Noise");
    b->params().set("fraction", 0.5);
    b->params().set("seed", 9LL);
    const auto x = evaluateOn(*a, input);
    const auto y = evaluateOn(*b, input);
    int sameSelection = 0, bothMovedAlike = 0;
    for (uint64_t i = 0; i < 200; ++i) {
        const bool movedX = !optest::samePoints(*x, *input, i);
        const bool movedY = !optest::samePoints(*y, *input, i);
        sameSelection += movedX == movedY ? 1 : 0;
        // Strands that both runs leave alone are equal too, so a match counts only when both moved
        // the strand.
        bothMovedAlike += movedX && movedY && optest::samePoints(*x, *y, i) ? 1 : 0;
    }
    // Two unrelated picks of half the strands agree on a strand about half the time, near 100 of
    // 200, whereas an ignored seed would give 200.
    EXPECT_LT(sameSelection, 150);
    EXPECT_EQ(bothMovedAlike, 0);
}

// Whether both sets hold the same points bit for bit.
bool samePointBits(const StrandSet& a, const StrandSet& b) {
    const std::vector<Vec3f>& x = a.points.get();
    const std::vector<Vec3f>& y = b.points.get();
    // memcmp is stricter than ==, which takes 0.0 and -0.0 as equal. The sizes are compared first,
    // since the byte count comes from x alone.
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(Vec3f)) == 0;
}

// The viewport flag is what makes the operator keep its noise field; the reference runs below go
// without it and are expected to keep none.
EvalContext viewportContext() {
    EvalContext context;
    context.viewport = true;
    return context;
}

// A profile that is 0 over the first half, so that a full run samples only the outer points.
Ramp outerHalf() {
    Ramp ramp;
    // The key at 0.5 holds the ramp at 0 up to the middle; without it the profile would rise from
    // the root on.
    ramp.keys = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}};
    return ramp;
}

// A drag's second step against a fresh full run (no kept field) with the same settings.
struct DragCase {
    const char* what;
    // In each case both lists set the same parameter, so the dragged operator ends up with the
    // settings of the fresh one, which gets the second list alone.
    std::vector<optest::Setting> before;
    std::vector<optest::Setting> after;
};

TEST(NoiseOp, AViewportRunScalingItsKeptFieldEqualsAFreshFullRunAtAnyThreadCount) {
    // A start at amplitude 0 or with a zero half must still leave a field that serves the next
    // step, although the first step's noise was scaled to nothing there.
    const std::vector<DragCase> cases = {
        {"amplitude", {{"amplitude", 0.2}}, {{"amplitude", 0.7}}},
        {"amplitude from 0", {{"amplitude", 0.0}}, {{"amplitude", 0.45}}},
        {"profile with a zero half", {{"profile", Ramp(1.0f)}}, {{"profile", outerHalf()}}},
        {"profile to everywhere", {{"profile", outerHalf()}}, {{"profile", Ramp(1.0f)}}},
        {"fraction", {{"fraction", 0.3}}, {{"fraction", 0.8}}},
    };
    // Includes a strand with no points and one with a root alone, next to lengths up to 30, so the
    // work divides unevenly between threads.
    const auto input = wavyStrands({7, 1, 0, 12, 5, 9, 2, 30});
    for (const char* space : {"strand", "world"})
        for (const char* mode : {"smooth", "kinky"})
            for (const std::size_t threads : {1u, 2u, 8u})
                for (const DragCase& drag : cases) {
                    const optest::ThreadCountScope scope(threads);
                    const std::string what = std::string(drag.what) + ", " + space + ", " + mode +
                                             ", " + std::to_string(threads) + " threads";
                    const std::vector<optest::Setting> common = {{"space", std::string(space)},
                                                                 {"mode", std::string(mode)},
                                                                 {"frequency", 2.5}};
                    auto dragged = makeOperator("Noise", common);
                    for (const optest::Setting& setting : drag.before)
                        dragged->params().set(setting.name, setting.value);
                    EvalContext viewport = viewportContext();
                    evaluateOn(*dragged, input, &viewport);
                    // Holding the shared pointer keeps the field alive, so a newly sampled one
                    // cannot turn up at the same address and pass for a reuse.
                    const auto kept = static_cast<const NoiseOp&>(*dragged).keptField();
                    ASSERT_NE(kept, nullptr) << what;
                    for (const optest::Setting& setting : drag.after)
                        dragged->params().set(setting.name, setting.value);
                    const auto fast = evaluateOn(*dragged, input, &viewport);
                    EXPECT_EQ(static_cast<const NoiseOp&>(*dragged).keptField(), kept)
                        << what << ": the field is reused";

                    auto fresh = makeOperator("Noise", common);
                    for (const optest::Setting& setting : drag.after)
                        fresh->params().set(setting.name, setting.value);
                    // Evaluated without a viewport context, so this reference neither uses nor
                    // keeps a field.
                    const auto full = evaluateOn(*fresh, input);
                    EXPECT_EQ(static_cast<const NoiseOp&>(*fresh).keptField(), nullptr) << what;
                    EXPECT_TRUE(samePointBits(*fast, *full)) << what;
                    // Guards against the two runs agreeing because neither moved anything.
                    EXPECT_FALSE(samePointBits(*fast, *input)) << what;
                }
}

TEST(NoiseOp, AViewportRunOverMovedStrandsEqualsAFreshFullRunAtAnyThreadCount) {
    const auto before = wavyStrands(300, 9);
    const std::vector<uint32_t> changed = {3, 42, 299, 150};
    const auto after = optest::movedStrands(*before, changed, {0.3f, -0.2f, 0.1f});
    for (const char* space : {"strand", "world"})
        for (const char* mode : {"smooth", "kinky"})
            for (const std::size_t threads : {1u, 2u, 8u}) {
                const optest::ThreadCountScope scope(threads);
                const std::string what =
                    std::string(space) + ", " + mode + ", " + std::to_string(threads);
                const std::vector<optest::Setting> common = {
                    {"space", std::string(space)}, {"mode", std::string(mode)}, {"fraction", 0.7}};
                auto op = makeOperator("Noise", common);
                EvalContext viewport = viewportContext();
                const auto previous = evaluateOn(*op, before, &viewport);
                const auto kept = static_cast<const NoiseOp&>(*op).keptField();
                const auto run = evaluateIncrementallyOn(*op, after, previous, listed(changed),
                                                         false, &viewport);
                ASSERT_TRUE(run.handled) << what;
                // The incremental run leaves the kept pointer as it was in both spaces. In world
                // space a full run over moved points replaces the field, as the next test expects,
                // so this equality does not show that its samples fit the moved strands; the bit
                // comparison below covers the result.
                EXPECT_EQ(static_cast<const NoiseOp&>(*op).keptField(), kept) << what;
                EXPECT_TRUE(
                    samePointBits(*run.output, *evaluateOn(*makeOperator("Noise", common), after)))
                    << what;
            }
}

TEST(NoiseOp, AKeptFieldServesOnlyTheStrandsAndNoiseItWasSampledFor) {
    struct Change {
        const char* what;
        const char* space;
        bool moved;
        std::vector<optest::Setting> settings;
        bool reused;
    };
    // Strand space noise does not depend on where the strands lie in the scene, so moved ones can
    // go on using the field; in world space the position is what gets sampled. The remaining rows
    // change a parameter that shapes the noise itself, unlike amplitude, profile and fraction,
    // which scale or select it afterwards.
    const std::vector<Change> changes = {
        {"points moved upstream, strand space", "strand", true, {}, true},
        {"points moved upstream, world space", "world", true, {}, false},
        {"frequency", "strand", false, {{"frequency", 4.0}}, false},
        {"octaves", "strand", false, {{"octaves", 3LL}}, false},
        {"seed", "strand", false, {{"seed", 5LL}}, false},
        {"mode", "strand", false, {{"mode", std::string("kinky")}}, false},
        {"space", "strand", false, {{"space", std::string("world")}}, false},
    };
    const auto input = wavyStrands(20, 8);
    const auto moved = optest::movedStrands(*input, {1, 4, 9}, {0.0f, 0.5f, 0.25f});
    for (const Change& change : changes) {
        auto dragged = makeOperator("Noise", {{"space", std::string(change.space)}});
        EvalContext viewport = viewportContext();
        evaluateOn(*dragged, input, &viewport);
        const auto kept = static_cast<const NoiseOp&>(*dragged).keptField();
        for (const optest::Setting& setting : change.settings)
            dragged->params().set(setting.name, setting.value);
        const auto next = change.moved ? moved : input;
        const auto fast = evaluateOn(*dragged, next, &viewport);
        // This works both ways: a field dropped without need fails as much as a stale one kept.
        EXPECT_EQ(static_cast<const NoiseOp&>(*dragged).keptField() == kept, change.reused)
            << change.what;

        auto fresh = makeOperator("Noise", {{"space", std::string(change.space)}});
        for (const optest::Setting& setting : change.settings)
            fresh->params().set(setting.name, setting.value);
        EXPECT_TRUE(samePointBits(*fast, *evaluateOn(*fresh, next))) << change.what;
    }

    // Other strands: a strand fewer, then the same count with other ids.
    auto dragged = makeOperator("Noise");
    EvalContext viewport = viewportContext();
    evaluateOn(*dragged, input, &viewport);
    // The second set has 20 strands like the input but 9 points in the last, 161 points against
    // 160, so the strand count alone would not tell them apart.
    for (const auto& other : {wavyStrands(19, 8), wavyStrands({8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                               8, 8, 8, 8, 8, 8, 8, 8, 8, 9})}) {
        const auto fast = evaluateOn(*dragged, other, &viewport);
        auto fresh = makeOperator("Noise");
        EXPECT_TRUE(samePointBits(*fast, *evaluateOn(*fresh, other)))
            << other->strandCount() << " strands";
    }
    // The same points with each id raised by 1000. Strand space noise follows the id, so samples
    // kept for the old ids would give wrong offsets.
    auto renumbered = std::make_shared<StrandSet>(*input);
    for (uint64_t& id : renumbered->ids.mutate(renumbered->arrayMutex))
        id += 1000;
    auto fresh = makeOperator("Noise");
    EXPECT_TRUE(samePointBits(*evaluateOn(*dragged, renumbered, &viewport),
                              *evaluateOn(*fresh, renumbered)));
}

// Hands the same strands on at every evaluation.
class FixedStrandsOp final : public Operator {
public:
    explicit FixedStrandsOp(std::shared_ptr<const StrandSet> strands)
        : strands_(std::move(strands)) {}
    std::string typeName() const override { return "FixedStrands"; }
    std::vector<Port> inputs() const override { return {}; }
    // Returning the same pointer each time lets graphs built from one set feed their Noise nodes
    // identical strands, so a field can carry over from graph to graph.
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        return PortValue{strands_};
    }

private:
    std::shared_ptr<const StrandSet> strands_;
};

// A two-node graph in which the source feeds port 0 of a Noise node. The amplitude is fixed at
// construction, so a new value means another graph; both nodes carry the same names in each one.
struct NoiseGraph {
    std::unique_ptr<Graph> graph = std::make_unique<Graph>();
    uint32_t noise = 0;

    NoiseGraph(std::shared_ptr<const StrandSet> strands, double amplitude) {
        const uint32_t source = graph->addNode(std::make_unique<FixedStrandsOp>(strands));
        noise = graph->addNode(makeOperator("Noise", {{"amplitude", amplitude}}));
        graph->connect(source, noise, 0);
        graph->setNodeName(source, "strands");
        graph->setNodeName(noise, "noise");
    }
    std::shared_ptr<const NoiseField> field() const {
        // The cast relies on the constructor having put a Noise operator at this node.
        return static_cast<const NoiseOp&>(graph->nodeOperatorConst(noise)).keptField();
    }
};

TEST(NoiseOp, EachStepOfADragThroughReplacedGraphsEqualsAFreshFullEvaluation) {
    const auto input = wavyStrands({9, 4, 0, 16, 7, 1, 12});
    for (const std::size_t threads : {1u, 2u, 8u}) {
        const optest::ThreadCountScope scope(threads);
        EvalContext viewport = viewportContext();
        std::unique_ptr<NoiseGraph> step;
        // Going through 0.0 checks that the field outlives a step that displaces nothing, since
        // 0.9 has to find it again.
        for (const double amplitude : {0.2, 0.55, 0.0, 0.9}) {
            auto next = std::make_unique<NoiseGraph>(input, amplitude);
            // The cache has to be adopted before evaluating; otherwise the new graph's operator
            // would sample a field of its own. The first step has no predecessor to adopt from.
            if (step)
                next->graph->adoptCache(*step->graph);
            const auto fast = sharedInput<StrandSet>(next->graph->evaluate(next->noise, viewport));
            if (step) {
                // Equal pointers at each step mean that one field, sampled at 0.2, serves the
                // entire drag.
                EXPECT_EQ(next->field(), step->field()) << amplitude << ", " << threads;
            }
            NoiseGraph fresh(input, amplitude);
            const auto full = sharedInput<StrandSet>(fresh.graph->evaluate(fresh.noise, {}));
            EXPECT_EQ(fresh.field(), nullptr);
            ASSERT_NE(fast, nullptr);
            EXPECT_TRUE(samePointBits(*fast, *full)) << amplitude << ", " << threads << " threads";
            // Destroys the previous graph, so a field handed on has to be shared with the new one
            // and not borrowed from the old.
            step = std::move(next);
        }
    }
}

TEST(ConcurrentNoiseOp, ARepeatedIndexIsRewrittenOnce) {
    const optest::ThreadCountScope threads(4);
    auto op = makeOperator("Noise");
    const auto before = wavyStrands(400, 6);
    const auto previous = evaluateOn(*op, before);
    std::vector<uint32_t> changed;
    // Lists the even indices 0 to 298 twice, 300 entries for 150 strands. The repeats lie 150
    // entries apart, so two of the 4 threads could write the same strand at once if the list were
    // split up as it stands.
    for (int round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < 150; ++i)
            changed.push_back(i * 2);
    const auto after = optest::movedStrands(*before, changed, {0.0f, 0.5f, 0.0f});
    const auto run = evaluateIncrementallyOn(*op, after, previous, listed(changed));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output->contentHash(), evaluateOn(*op, after)->contentHash());
}

} // namespace
} // namespace velloran
