/*
 * Checks the Jiggle operator, which bends strands by the scalp's recent motion without stepping a
 * simulation. Strands come in through its port, while the scalp and its earlier poses come in
 * through the context's graph inputs, which MovedScalp sets up for one motion. The tests tell
 * apart the input set handed back, a new set with equal points and a set that has moved, so many
 * comparisons are of pointers. They also cover the remembered last result, updates of listed
 * strands alone, and different thread counts.
 */
#include "simulation/JiggleOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "operators/tests/operatorFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::evaluateIncrementallyOn;
using optest::evaluateOn;
using optest::listed;
using optest::samePoints;

// Seconds between two poses of the history, at the same 24 frames per second as the context in
// MovedScalp.
constexpr double frameStep = 1.0 / 24.0;

// One triangle per strand with integer corners, so that moving it by halves is exact.
std::shared_ptr<const ScalpMesh> stripScalp(int triangles) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> faces;
    for (int i = 0; i < triangles; ++i) {
        // Triangles stand 2 apart and share no corners, so each strand of straightStrands has a
        // triangle of its own.
        const auto x = static_cast<float>(2 * i);
        points.insert(points.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}});
        faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(faces));
}

// Straight strands of `points` points rising along y from their roots on stripScalp.
std::shared_ptr<StrandSet> straightStrands(int count, int points) {
    auto strands = std::make_shared<StrandSet>();
    for (int i = 0; i < count; ++i) {
        // The same place as the StrandRoot below describes: corner (2i, 0, 0) plus 0.25 of the
        // edge along x and 0.5 of the edge along z. Change one and the other has to follow, or the
        // strand no longer starts on its triangle.
        const Vec3f root{static_cast<float>(2 * i) + 0.25f, 0.0f, 0.5f};
        std::vector<Vec3f> line;
        for (int k = 0; k < points; ++k)
            line.push_back(root + Vec3f{0.0f, 0.1f * static_cast<float>(k), 0.0f});
        strands->addStrand(100 + i, line, {}, StrandRoot{i, 0.25f, 0.5f});
    }
    return strands;
}

// Works on a copy, so the present points stay as they are and can serve as the first pose of the
// history.
std::vector<Vec3f> moved(const std::vector<Vec3f>& points, Vec3f by) {
    std::vector<Vec3f> out = points;
    for (Vec3f& p : out)
        p += by;
    return out;
}

// A scalp that stood `by` away two frames ago and has stood still since, at frame 10.
struct MovedScalp {
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpHistory> history;
    // The context keeps a pointer to this member, so a MovedScalp has to stay where it was built:
    // the context of a copy would still point at the first object's inputs.
    GraphInputs inputs;
    EvalContext context;

    MovedScalp(int triangles, Vec3f by) : scalp(stripScalp(triangles)) {
        // Poses run backwards in time: the first, one frame ago, equals the present one, and the
        // second is displaced by `by`.
        history = makeScalpHistory(frameStep, {scalp->points(), moved(scalp->points(), by)}, {});
        inputs.set("scalp", scalp, 1);
        inputs.set("scalpHistory", history, 2);
        context.inputs = &inputs;
        // Time is in seconds: 10 / 24 at 24 frames per second is frame 10.
        context.time = 10.0 / 24.0;
        context.framesPerSecond = 24.0;
    }
};

// Makes a new operator on each call, so a test that looks at remembered state has to hold on to
// one.
std::unique_ptr<Operator> jiggle(const std::vector<optest::Setting>& settings = {}) {
    return optest::makeOperator("Jiggle", settings);
}

TEST(JiggleOp, IsRegisteredWithItsPortsInputsAndParameters) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Jiggle");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "motion");
    EXPECT_EQ(info->description,
              "Strands lag behind the scalp's motion, overshoot and settle: no simulation cache.");
    EXPECT_EQ(info->keywords, "secondary lag overshoot follow");
    EXPECT_EQ(info->label, "");
    const auto op = jiggle();
    EXPECT_EQ(op->typeName(), "Jiggle");
    EXPECT_EQ(op->role(), "motion");
    // The operator has a single port, for strands; the scalp and its history reach it under these
    // names, which MovedScalp sets.
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"scalp", "scalpHistory"}));
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "strands");
    EXPECT_EQ(op->inputs()[0].type, PortType::Curves);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Curves);
    EXPECT_EQ(op->contextHash(EvalContext{}), 0u);
    EXPECT_EQ(op->stateHash(), 0u);
    // Ties loopStart and loopEnd to the loop switch: they are shown only while it is true.
    const ParamRule whenLooping{"loop", {"true"}};
    Ramp rootToTip;
    // From 0 at the root to 1 at the tip, which is why strands bend by default instead of turning
    // as a whole.
    rootToTip.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    // The default loop from 1 to 49 repeats every 48 frames, because frame 49 holds the pose of
    // frame 1 again.
    optest::expectParamSpecs(
        "Jiggle",
        {{.name = "strength",
          .defaultValue = 1.0,
          .description = "How much of the lag and overshoot the strands take (mappable); 0: none",
          .softMin = 0.0,
          .softMax = 2.0},
         {.name = "frequency",
          .defaultValue = 2.0,
          .description = "How fast the hair springs back: its swing's frequency in cycles per "
                         "second (Hz)",
          .hardMin = 0.001,
          .softMin = 0.1,
          .softMax = 10.0},
         {.name = "damping",
          .defaultValue = 0.3,
          .description =
              "How quickly the swinging dies out: 0 swings on, 1 settles without overshoot",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 1.0},
         {.name = "history",
          .defaultValue = 12LL,
          .description =
              "Earlier frames of the scalp's motion it reacts to (more: a longer memory)",
          .hardMin = 1.0,
          .hardMax = 48.0,
          .softMin = 1.0,
          .softMax = 24.0},
         {.name = "profile",
          .defaultValue = rootToTip,
          .description = "How much each part lags, root to tip (tips lag more)"},
         {.name = "loop",
          .defaultValue = false,
          .description = "Read the frames before loopStart from the end of the range, so a "
                         "scalp animation that loops from loopStart to loopEnd jiggles "
                         "seamlessly: a looping animation",
          .animatable = false},
         {.name = "loopStart",
          .defaultValue = 1LL,
          .description = "The frame the scalp's loop starts at",
          .animatable = false,
          .showRule = whenLooping},
         {.name = "loopEnd",
          .defaultValue = 49LL,
          .description = "The frame the scalp's loop ends at (its pose there loopStart's; after "
                         "loopStart, else no loop)",
          .animatable = false,
          .showRule = whenLooping}});
}

TEST(JiggleOp, PassesTheStrandsThroughWithoutMotion) {
    const auto strands = straightStrands(3, 5);
    const auto op = jiggle();
    EvalContext bare;
    // Without graph inputs the very set that came in is handed back, and the status note tells the
    // user why.
    EXPECT_EQ(evaluateOn(*op, strands, &bare), strands);
    EXPECT_EQ(op->statusNote(bare),
              "no scalp motion history here: the strands pass through (Maya samples the "
              "scalp's earlier frames; a groom file needs an animated scalp cache)");

    // Here a history exists, but its poses equal the present one. The same set comes back again,
    // this time with an empty note.
    MovedScalp still(3, {0, 0, 0});
    EXPECT_EQ(evaluateOn(*op, strands, &still.context), strands) << "frames equal to now";
    EXPECT_EQ(op->statusNote(still.context), "");
    // The incremental path declines when there is no motion and leaves the work to a full
    // evaluation, which hands on the input itself.
    const optest::IncrementalRun run =
        evaluateIncrementallyOn(*op, strands, strands, listed({1}), false, &still.context);
    EXPECT_FALSE(run.handled);
}

TEST(JiggleOp, LeavesStrandsWithoutALagAcrossTheirChord) {
    const auto strands = straightStrands(3, 5);
    // This motion does make strands lag, so points left in place are due to the strength of 0 and
    // not to a missing lag.
    MovedScalp across(3, {-0.5f, 0, 0});
    const auto none = evaluateOn(*jiggle({{"strength", 0.0}}), strands, &across.context);
    EXPECT_NE(none, strands) << "strength 0 still makes a new set";
    // The strands rise along y and so does this motion. A lag parallel to the line from root to
    // tip leaves nothing to turn.
    MovedScalp along(3, {0, -0.5f, 0});
    const auto chord = evaluateOn(*jiggle(), strands, &along.context);
    EXPECT_NE(chord, strands);
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        EXPECT_TRUE(samePoints(*none, *strands, i)) << "strength 0, strand " << i;
        EXPECT_TRUE(samePoints(*chord, *strands, i)) << "lag along the chord, strand " << i;
    }
}

TEST(JiggleOp, TiltsTheStrandTowardTheMotionKeepingItsRootAndLengths) {
    const auto strands = straightStrands(2, 6);
    // The scalp went from x = -0.5 to 0, and the tips are expected to lean further towards +x.
    MovedScalp scene(2, {-0.5f, 0, 0});
    // A constant profile turns the strand rigidly about its root.
    const auto rigid = evaluateOn(*jiggle({{"profile", Ramp(1.0f)}}), strands, &scene.context);
    const auto bent = evaluateOn(*jiggle(), strands, &scene.context);
    for (uint64_t i = 0; i < strands->strandCount(); ++i) {
        const Vec3f* in = strands->strandPoints(i);
        const Vec3f* r = rigid->strandPoints(i);
        const Vec3f* b = bent->strandPoints(i);
        EXPECT_EQ(r[0], in[0]);
        EXPECT_EQ(b[0], in[0]);
        EXPECT_GT(r[5].x, in[5].x + 0.01f) << "the tip trails the scalp's earlier motion";
        // A profile of 1 gives the full turn to the whole strand, while the default reaches it
        // only at the tip, so the bent tip moves less.
        EXPECT_GT(r[5].x - in[5].x, b[5].x - in[5].x) << "the default profile bends less";
        const Vec3f direction = normalized(r[5] - r[0]);
        // Bending may change directions but not the segment length of 0.1. In the rigid strand
        // each point also has to lie in the same direction from the root.
        for (int k = 1; k < 6; ++k) {
            EXPECT_NEAR(length(r[k] - r[k - 1]), 0.1f, 1e-6f);
            EXPECT_NEAR(length(b[k] - b[k - 1]), 0.1f, 1e-6f);
            EXPECT_NEAR(length(normalized(r[k] - r[0]) - direction), 0.0f, 1e-5f)
                << "a rigid turn keeps the strand straight";
        }
    }
}

TEST(JiggleOp, RemembersTheSetThatFlowsOnAfterTheAffectBlend) {
    const auto strands = straightStrands(2, 4);
    MovedScalp scene(2, {-0.5f, 0, 0});
    const auto op = jiggle();
    const auto own = evaluateOn(*op, strands, &scene.context);
    JiggleState state;
    // The state is looked up by the set the operator returned, and holds the scalp, history, frame
    // and rate that set was made with.
    ASSERT_TRUE(jiggleCachedState(*op, own, state));
    EXPECT_EQ(state.scalp, scene.scalp);
    EXPECT_EQ(state.history, scene.history);
    // The frame is worked out from time and rate, so this comparison allows for rounding, unlike
    // the one for the rate.
    EXPECT_DOUBLE_EQ(state.frame, 10.0);
    EXPECT_EQ(state.fps, 24.0);

    // Equal in content but a different object, so only the pointer tells it from `own`.
    // afterAffect hands the memory over to the set that flows on; from then on `own` is no longer
    // recognised.
    const auto blended = std::make_shared<const StrandSet>(*own);
    op->afterAffect(own, blended);
    JiggleState after;
    EXPECT_TRUE(jiggleCachedState(*op, blended, after));
    EXPECT_FALSE(jiggleCachedState(*op, own, after));
    EXPECT_FALSE(jiggleCachedState(*op, strands, after));
    // An operator of another type has no such state, even when asked about a set that Jiggle
    // knows.
    EXPECT_FALSE(jiggleCachedState(*optest::makeOperator("Smooth"), blended, after));
}

TEST(JiggleOp, IncrementalRunsEqualFullOnesOnTheListedStrands) {
    const auto strands = optest::wavyStrands(40, 8);
    MovedScalp scene(40, {-0.5f, 0.5f, 0});
    const auto op = jiggle();
    const auto before = evaluateOn(*op, strands, &scene.context);
    // Just these two strands differ from the first run, so the others can be taken over from its
    // result.
    const auto changed = optest::movedStrands(*strands, {3, 17}, {0.0f, 0.0f, 0.25f});
    const auto full = evaluateOn(*op, changed, &scene.context);
    for (const bool owns : {false, true}) {
        // A fresh copy for each turn: if a run that owns its previous set writes into it, `before`
        // has to stay intact for the next turn.
        const auto previous = std::make_shared<const StrandSet>(*before);
        // The list is unsorted and names strand 17 twice, which must not affect the result. The
        // loop below compares the unlisted strands too.
        const optest::IncrementalRun run = evaluateIncrementallyOn(
            *op, changed, previous, listed({17, 3, 17}), owns, &scene.context);
        ASSERT_TRUE(run.handled);
        for (uint64_t i = 0; i < changed->strandCount(); ++i)
            EXPECT_TRUE(samePoints(*run.output, *full, i)) << "strand " << i << " owns " << owns;
    }
    // With nothing listed, the previous set itself comes back and no new one is made.
    const optest::IncrementalRun unchanged =
        evaluateIncrementallyOn(*op, changed, full, listed({}), false, &scene.context);
    ASSERT_TRUE(unchanged.handled);
    EXPECT_EQ(unchanged.output, full);

    const auto nonLocal = jiggle();
    // With a field that is not local, a strand's strength may depend on more than that strand.
    // Redoing the listed strands is then not enough, so the run has to decline.
    nonLocal->params().setField("strength",
                                std::make_shared<optest::IndexField>(40.0f, false, false));
    const auto nonLocalFull = evaluateOn(*nonLocal, strands, &scene.context);
    EXPECT_FALSE(evaluateIncrementallyOn(*nonLocal, changed, nonLocalFull, listed({3}), false,
                                         &scene.context)
                     .handled);
}

TEST(ConcurrentJiggleOp, GivesTheSameStrandsAtOneAndAllThreads) {
    const auto strands = optest::wavyStrands(3000, 12);
    MovedScalp scene(3000, {-0.5f, 0.5f, 0.5f});
    std::shared_ptr<const StrandSet> one, all;
    {
        optest::ThreadCountScope threads(1);
        one = evaluateOn(*jiggle(), strands, &scene.context);
    }
    {
        optest::ThreadCountScope threads(0);
        all = evaluateOn(*jiggle(), strands, &scene.context);
    }
    // Points are compared exactly, without a tolerance: how the strands are divided among threads
    // must not change the result.
    EXPECT_EQ(one->points.get(), all->points.get());
}

} // namespace
} // namespace velloran
