/*
 * Checks that an incremental run of Clump either equals a full run or is refused, and that the
 * node keeps, reuses and hands on its plan as it should. Most tests start from a Remembered, which
 * holds one full run and its plan, then change some strands, pass them in with a record of the
 * changed indices and compare content hashes with a full run of a new node. The node's memory
 * belongs to one particular output object, so the previous output passed in has to be the one it
 * last returned or the one given to afterAffect. plansMade tells a reused plan from a new one.
 */
#include "clumpFixtures.h"
#include "graph/ParamSet.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "operatorFixtures.h"
#include "operators/clump/ClumpOp.h"
#include "operators/clump/ClumpPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velloran {
namespace {

using optest::clumpWith;
using Settings = std::vector<std::pair<std::string, ParamValue>>;

// The strands with every point but the root of the listed ones moved, as a brush does.
std::shared_ptr<const StrandSet> brushed(const StrandSet& strands,
                                         const std::vector<uint32_t>& listed) {
    auto out = std::make_shared<StrandSet>(strands);
    for (const uint32_t i : listed) {
        Vec3f* p = out->mutableStrandPoints(i);
        // Starts at 1 because a moved root would call for another plan. The shift grows along the
        // strand: point 3 moves by 0.12.
        for (uint64_t k = 1; k < out->strandPointCount(i); ++k)
            p[k] += Vec3f{0.04f * static_cast<float>(k), 0.0f, 0.0f};
    }
    return out;
}

// A Clump evaluated once in full on strands of a flat scalp.
struct Remembered {
    // Members are initialised in the order declared, so scalp has to come before strands and
    // scalpContext, which are made from it.
    std::shared_ptr<const ScalpMesh> scalp = optest::flatSquaresScalp(16, 1.0f);
    std::shared_ptr<const StrandSet> strands;
    optest::ScalpContext scalpContext{scalp};
    // Refers into this object's own scalpContext, so a Remembered has to stay where it was built.
    EvalContext& context = scalpContext.context;
    std::unique_ptr<Operator> op;
    std::shared_ptr<const StrandSet> output;
    ClumpPlan plan;

    // A null input means a new set of strands on the flat scalp; a set passed in should have its
    // roots on that same kind of scalp.
    explicit Remembered(const Settings& settings = {},
                        std::shared_ptr<const StrandSet> input = nullptr)
        : strands(input ? std::move(input) : optest::scalpStrands(*scalp, 4, 8)),
          op(clumpWith(settings)) {
        output = optest::run(*op, context, strands);
        // The lookup's answer is not checked here, as the refusal cases build a Remembered too and
        // never read plan.
        cachedClumpPlan(*op, output, plan);
    }

    // Uses whatever output holds at the time, so a test can put another value there first. The
    // false says that the previous output is not handed over, as this object still holds it.
    optest::IncrementalRun again(std::shared_ptr<const StrandSet> input,
                                 std::shared_ptr<const StrandChanges> changes) {
        return optest::evaluateIncrementallyOn(*op, std::move(input), output, std::move(changes),
                                               false, &context);
    }

    // What a new node gives in full on these strands.
    std::shared_ptr<const StrandSet> fresh(const std::shared_ptr<const StrandSet>& input,
                                           const Settings& settings = {}) {
        // A new operator has no plan or memory to fall back on, so a stale one in op shows up as a
        // different hash. Settings other than the defaults have to be passed again.
        auto other = clumpWith(settings);
        return optest::run(*other, context, input);
    }

    // center is a position in the plan's lists, such as centerStrands, and not a strand index; the
    // assignment stores that same position for each strand.
    std::vector<uint32_t> membersOf(uint32_t center) const {
        std::vector<uint32_t> members;
        for (uint32_t i = 0; i < plan.assignment->size(); ++i)
            if ((*plan.assignment)[i] == center)
                members.push_back(i);
        return members;
    }
};

bool isCenter(const ClumpPlan& plan, uint64_t strand) {
    return std::find(plan.centerStrands.begin(), plan.centerStrands.end(), strand) !=
           plan.centerStrands.end();
}

TEST(ClumpIncremental, RedoesOnlyBrushedStrandsThatAreNoCentres) {
    Remembered r;
    ASSERT_FALSE(r.plan.completeCenters.empty()) << "a complete plan";
    std::vector<uint32_t> listed;
    // Centres are left out because brushing one redoes its whole clump. The indices come out
    // ascending, which the binary search below needs.
    for (uint32_t i = 3; listed.size() < 40; i += 37)
        if (!isCenter(r.plan, i))
            listed.push_back(i);
    const auto input = brushed(*r.strands, listed);
    // Listed out of order and with a repeat.
    std::vector<uint32_t> record = listed;
    std::reverse(record.begin(), record.end());
    record.push_back(listed[3]);
    const optest::IncrementalRun run = r.again(input, optest::listed(record));
    ASSERT_TRUE(run.handled);
    // The reported strands are ascending and appear once each, whatever the order and repeats in
    // the record.
    EXPECT_EQ(run.changes.strands, listed);
    EXPECT_EQ(run.output->contentHash(), r.fresh(input)->contentHash());
    // Goes through every strand, so it shows both that the listed ones really changed and that no
    // other one was touched.
    for (uint64_t i = 0; i < input->strandCount(); ++i)
        EXPECT_EQ(optest::samePoints(*run.output, *r.output, i),
                  !std::binary_search(listed.begin(), listed.end(), i))
            << "strand " << i;
}

TEST(ClumpIncremental, RedoesTheWholeClumpOfABrushedCentre) {
    Remembered r;
    const auto center = static_cast<uint32_t>(r.plan.centerStrands[7]);
    const std::vector<uint32_t> members = r.membersOf(7);
    ASSERT_GT(members.size(), 3u);
    const auto input = brushed(*r.strands, {center});
    const optest::IncrementalRun run = r.again(input, optest::listed({center}));
    ASSERT_TRUE(run.handled);
    // The centre is added in case its own entry in the assignment names another clump, and a
    // duplicate is then dropped: members 4 and 9 with centre 9 give 4 and 9.
    std::vector<uint32_t> expected = members;
    expected.push_back(center);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(run.changes.strands, expected);
    EXPECT_EQ(run.output->contentHash(), r.fresh(input)->contentHash());
}

TEST(ClumpIncremental, HandsBackThePreviousOutputWhenNothingChanged) {
    Remembered r;
    // An empty list means that no strand changed, whereas a default StrandChanges stands for a
    // change to every strand. The outputs are compared as pointers, so the very same object has to
    // come back and not an equal copy.
    const optest::IncrementalRun run = r.again(r.strands, optest::listed({}));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output, r.output);
    EXPECT_TRUE(run.changes.nothingChanged());
}

TEST(ClumpIncremental, TakesOverThePreviousPointsWhenHandedThem) {
    Remembered r;
    const auto input = brushed(*r.strands, {5});
    // Taken before the move below, which leaves r.output null. The address is only compared, never
    // read through: an equal one shows that the buffer was written in place.
    const Vec3f* previousPoints = r.output->points.get().data();
    // Nothing but the record holds the previous output.
    const optest::IncrementalRun run = optest::evaluateIncrementallyOn(
        *r.op, input, std::move(r.output), optest::listed({5}), true, &r.context);
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output->points.get().data(), previousPoints);
}

TEST(ClumpIncremental, LooksItsPlanUpAnewOnceAListedRootMoves) {
    Remembered r;
    const auto moved = optest::movedStrands(*r.strands, {5}, {0.01f, 0.0f, 0.0f});
    EXPECT_FALSE(r.again(moved, optest::listed({5})).handled) << "a plan of other roots";
    // The count goes from 1 to 2 although the run is refused, since looking the plan up for the
    // moved root has already made a new one.
    EXPECT_EQ(dynamic_cast<ClumpOp&>(*r.op).plansMade(), 2u);
}

TEST(ClumpIncremental, RunsOnFromTheValueKeptAfterTheAffectBlend) {
    Remembered r;
    // A blend may round the roots of the value kept.
    auto kept = std::make_shared<StrandSet>(*r.output);
    kept->mutableStrandPoints(9)[0].x += 1e-6f;
    // Shifts the node's memory from its raw output to kept. r.output has to follow, as again
    // passes it on as the previous output and a set the node does not remember is refused.
    r.op->afterAffect(r.output, kept);
    r.output = kept;
    const auto input = brushed(*r.strands, {9, 40});
    const optest::IncrementalRun run = r.again(input, optest::listed({9, 40}));
    ASSERT_TRUE(run.handled);
    EXPECT_EQ(run.output->contentHash(), r.fresh(input)->contentHash());
    // Strand 9's root differs between the input and kept, but the input's root is still the one
    // the plan was made from, so that plan must go on serving.
    EXPECT_EQ(dynamic_cast<ClumpOp&>(*r.op).plansMade(), 1u);

    // Strands whose root moved onto the kept value's: the plan is looked up anew.
    auto moved = std::make_shared<StrandSet>(*r.strands);
    // Compared with kept alone, strand 9 would seem not to have moved; the roots the plan was made
    // from are what counts.
    moved->mutableStrandPoints(9)[0] = kept->strandPoints(9)[0];
    r.output = run.output;
    // The incremental run has made run.output the remembered value, so kept has to be announced
    // again before it can serve as the previous output.
    r.op->afterAffect(run.output, kept);
    r.output = kept;
    EXPECT_FALSE(r.again(moved, optest::listed({9})).handled);
    EXPECT_EQ(dynamic_cast<ClumpOp&>(*r.op).plansMade(), 2u);
}

TEST(ClumpIncremental, RefusesWhatItCannotVouchFor) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    auto feathers = optest::scalpStrands(*scalp, 4, 8);
    feathers->addStrandChannel("featherId", 1.0f);
    feathers->addStrandChannel("side", 1.0f);
    auto tubes = optest::scalpStrands(*scalp, 4, 8);
    tubes->addStrandChannel("tubeId", 0.0f);
    tubes->addStrandChannel("tubeU", 0.0f);
    tubes->addStrandChannel("tubeV", 0.0f);

    // A null strands takes Remembered's default set, and an empty bind leaves the parameters as
    // the settings made them.
    struct Case {
        std::string what;
        Settings settings;
        std::shared_ptr<const StrandSet> strands;
        std::function<void(Operator&)> bind;
    };
    // Returns a function that puts a field on the named parameter. strandLocal says whether a
    // strand's value depends on that strand alone; if it does not, redoing just the listed strands
    // could miss others whose value changed.
    const auto field = [](const char* name, bool strandLocal) {
        return [=](Operator& op) {
            op.params().setField(name,
                                 std::make_shared<optest::IndexField>(5000.0f, false, strandLocal));
        };
    };
    const Case cases[] = {
        {"feather barbs", {}, feathers, {}},
        {"tubes", {}, tubes, {}},
        {"a varying centre weight: no cached plan", {}, nullptr, field("centerWeight", true)},
        {"a strength that depends on other strands", {}, nullptr, field("strength", false)},
        {"a volumize that depends on other strands", {}, nullptr, field("volumize", false)},
        {"centres that are no complete plan", {{"centerWeight", 0.8}}, nullptr, {}},
    };
    for (const Case& c : cases) {
        Remembered r(c.settings, c.strands);
        if (c.bind) {
            // The field arrives after the constructor's run, so the strands are run once more.
            // Otherwise the previous output would come from other parameters, and the refusal
            // would say nothing about the field.
            c.bind(*r.op);
            r.output = optest::run(*r.op, r.context, r.strands);
        }
        EXPECT_FALSE(r.again(brushed(*r.strands, {2}), optest::listed({2})).handled) << c.what;
    }

    // From here the node and the strands are ordinary ones, and only the record or the previous
    // output is unfit.
    Remembered r;
    const auto input = brushed(*r.strands, {2});
    EXPECT_FALSE(r.again(input, nullptr).handled) << "no change record";
    EXPECT_FALSE(r.again(input, std::make_shared<const StrandChanges>()).handled)
        << "every strand changed";
    EXPECT_FALSE(r.again(input, optest::listed({100000})).handled) << "a strand past the end";
    // r.fresh gives the content of r.output in another object made by another node, so equal
    // content is not enough to be accepted as the previous output.
    EXPECT_FALSE(optest::evaluateIncrementallyOn(*r.op, input, r.fresh(r.strands),
                                                 optest::listed({2}), false, &r.context)
                     .handled)
        << "a previous output the node does not remember";
}

// A part line across the middle of the 16 x 16 flat scalp.
std::shared_ptr<const PartLines> middleLine(const ScalpMesh& scalp) {
    PartSet parts;
    // A square has two triangles, so square n starts at face 2 * n. The line runs from face 80,
    // square 8 of row 2, to face 464, square 8 of row 14. These numbers fit a grid 16 squares wide
    // and no other.
    parts.parts.push_back(
        {"middle",
         {StrandRoot{2 * (2 * 16 + 8), 0.0f, 0.0f}, StrandRoot{2 * (14 * 16 + 8), 0.0f, 0.0f}}});
    return std::make_shared<const PartLines>(parts, scalp);
}

TEST(ClumpIncremental, RefusesOnceThePartLinesChange) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    optest::ScalpContext withParts(scalp, middleLine(*scalp));
    Remembered r;
    // The strands and the previous output are the remembered ones and nothing is listed, so only
    // the other context can bring about the refusal.
    EXPECT_FALSE(optest::evaluateIncrementallyOn(*r.op, r.strands, r.output, optest::listed({}),
                                                 false, &withParts.context)
                     .handled);
}

// Strands brushed and then brushed back, beside a part line or without one: each step equals a
// full run, and the step back gives the first output again.
TEST(ClumpIncremental, BrushedAndBrushedBackStrandsJoinTheCentresOfAFullRun) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    optest::ScalpContext plain(scalp);
    optest::ScalpContext withParts(scalp, middleLine(*scalp));
    const auto strands = optest::scalpStrands(*scalp, 4, 8);
    std::vector<uint32_t> listed;
    // Centres are not left out here, so a listed strand may be one and have its whole clump
    // redone; the test therefore compares hashes and not the list of changes.
    for (uint32_t i = 2; i < strands->strandCount(); i += 23)
        listed.push_back(i);
    const auto input = brushed(*strands, listed);
    for (EvalContext* context : {&plain.context, &withParts.context}) {
        SCOPED_TRACE(context == &plain.context ? "without parts" : "beside a part line");
        auto op = clumpWith({});
        const auto first = optest::run(*op, *context, strands);
        const optest::IncrementalRun step = optest::evaluateIncrementallyOn(
            *op, input, first, optest::listed(listed), false, context);
        ASSERT_TRUE(step.handled);
        EXPECT_EQ(step.output->contentHash(),
                  optest::run(*clumpWith({}), *context, input)->contentHash());
        // Goes on from step.output, the last value this node made. The same strands are listed
        // because they are the ones that differ between input and strands.
        const optest::IncrementalRun back = optest::evaluateIncrementallyOn(
            *op, strands, step.output, optest::listed(listed), false, context);
        ASSERT_TRUE(back.handled);
        EXPECT_EQ(back.output->contentHash(), first->contentHash());
    }
}

// One incremental evaluation of a Clump with a centres input over the listed strands; null when
// it refuses.
std::shared_ptr<const StrandSet> againWithCenters(Operator& op, EvalContext& context,
                                                  std::shared_ptr<const StrandSet> input,
                                                  const PortValue& centers,
                                                  std::shared_ptr<const StrandSet> previous,
                                                  const std::vector<uint32_t>& listed) {
    IncrementalInput record;
    record.previous = std::move(previous);
    // One entry for each input, in the order of the ports: the brushed strands first, then the
    // centres, which stay as they were.
    record.inputChanges = {optest::listed(listed), noStrandChanges()};
    PortValue made;
    StrandChanges changes;
    if (!op.evaluateIncremental(context, {PortValue{std::move(input)}, centers}, record, made,
                                changes))
        return nullptr;
    // Holds only if listed is ascending, has no repeats and names no strand whose change reaches
    // others, so callers have to choose their strands accordingly.
    EXPECT_EQ(changes.strands, listed);
    return sharedInput<StrandSet>(made);
}

TEST(ClumpIncremental, UnderInputPointsRedoesBrushedStrandsButNotMovedRoots) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    const auto strands = optest::scalpStrands(*scalp, 4, 8);
    auto guides = std::make_shared<GuideSet>();
    // Guides of a single point each, with ids 800 to 829, on a slanting line from (0.5, 0) to (15,
    // 8.7).
    for (int g = 0; g < 30; ++g)
        guides->addGuide(800 + g, {{0.5f + 0.5f * g, 0.3f * g, 0.0f}});
    const PortValue centers{std::shared_ptr<const GuideSet>(guides)};
    optest::ScalpContext scalpContext(scalp);
    auto op = clumpWith({{"centersFrom", std::string("inputPoints")}, {"copyAmount", 0.3}});
    const auto output = optest::run(*op, scalpContext.context, strands, centers);
    ClumpPlan plan;
    ASSERT_TRUE(cachedClumpPlan(*op, output, plan));
    std::vector<uint32_t> listed;
    // Leaves out the plan's axisStrands, since a change to one of them could reach strands that
    // are not listed, and againWithCenters expects the listed ones alone.
    for (uint32_t i = 1; listed.size() < 20; i += 31)
        if (std::find(plan.axisStrands.begin(), plan.axisStrands.end(), i) ==
            plan.axisStrands.end())
            listed.push_back(i);
    const auto input = brushed(*strands, listed);
    const auto made = againWithCenters(*op, scalpContext.context, input, centers, output, listed);
    ASSERT_NE(made, nullptr);
    auto fresh = clumpWith({{"centersFrom", std::string("inputPoints")}, {"copyAmount", 0.3}});
    EXPECT_EQ(made->contentHash(),
              optest::run(*fresh, scalpContext.context, input, centers)->contentHash());

    const auto rooted = optest::movedStrands(*strands, {listed[0]}, {0.01f, 0.0f, 0.0f});
    EXPECT_EQ(againWithCenters(*op, scalpContext.context, rooted, centers, made, {listed[0]}),
              nullptr)
        << "a moved root";
}

// Under input curves a listed strand may move its root: it joins the centre a full run gives,
// while the brushed strands whose roots stayed keep theirs.
TEST(ClumpIncremental, UnderInputCurvesAMovedRootJoinsTheCentreOfAFullRun) {
    const auto scalp = optest::flatSquaresScalp(16, 1.0f);
    const auto strands = optest::scalpStrands(*scalp, 4, 8);
    auto guides = std::make_shared<GuideSet>();
    for (int g = 0; g < 30; ++g) {
        const Vec3f root{0.5f + 0.5f * float(g), 0.3f * float(g), 0.0f};
        // Two points, the root and one a unit above it, give each centre a curve to follow, where
        // input points needed one point.
        guides->addGuide(800 + g, {root, root + Vec3f{0.0f, 0.0f, 1.0f}});
    }
    const PortValue centers{std::shared_ptr<const GuideSet>(guides)};
    optest::ScalpContext scalpContext(scalp);
    const Settings settings{{"centersFrom", std::string("inputCurves")}};
    auto op = clumpWith(settings);
    const auto output = optest::run(*op, scalpContext.context, strands, centers);
    // Ascending, as the reported changes are compared with it. Strand 200 is shifted as a whole
    // below, root included, while 3 and 517 keep their roots and only have their later points
    // moved.
    const std::vector<uint32_t> listed{3, 200, 517};
    auto input = std::make_shared<StrandSet>(*brushed(*strands, listed));
    // Far across the centres, so that it joins another.
    for (uint64_t k = 0; k < input->strandPointCount(200); ++k)
        input->mutableStrandPoints(200)[k] += Vec3f{4.0f, 3.0f, 0.0f};
    const auto made = againWithCenters(*op, scalpContext.context, input, centers, output, listed);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(
        made->contentHash(),
        optest::run(*clumpWith(settings), scalpContext.context, input, centers)->contentHash());
}

TEST(ClumpMemory, FollowsTheKeptValueAfterTheAffectBlend) {
    Remembered r;
    ClumpPlan plan;
    ASSERT_TRUE(cachedClumpPlan(*r.op, r.output, plan));
    EXPECT_EQ(plan.assignment->size(), r.strands->strandCount());
    // The lists below run in parallel with one entry per centre, so a position taken from the
    // assignment fits each of them; only the assignment has one entry per strand.
    EXPECT_EQ(plan.axes.size(), plan.centerIds.size());
    EXPECT_EQ(plan.normals.size(), plan.centerIds.size());
    EXPECT_EQ(plan.anchors.size(), plan.centerIds.size());
    EXPECT_EQ(plan.guideIndices.size(), plan.centerIds.size());
    EXPECT_EQ(plan.centerStrands.size(), plan.centerIds.size());
    // The centres here are chosen among the strands, and a complete plan names all of them again
    // in completeCenters. No separate axis strands are needed, so that list is empty.
    EXPECT_EQ(plan.completeCenters, plan.centerStrands);
    EXPECT_TRUE(plan.axisStrands.empty());
    for (const Vec3f& normal : plan.normals)
        EXPECT_EQ(normal, (Vec3f{0.0f, 0.0f, 1.0f}));

    const auto kept = std::make_shared<const StrandSet>(*r.output);
    // kept is an equal copy but another object. Afterwards the plan is found through kept and no
    // longer through the raw output, so the memory moves and is not doubled.
    r.op->afterAffect(r.output, kept);
    ClumpPlan afterBlend;
    EXPECT_TRUE(cachedClumpPlan(*r.op, kept, afterBlend));
    EXPECT_EQ(afterBlend.centerStrands, plan.centerStrands);
    EXPECT_FALSE(cachedClumpPlan(*r.op, r.output, afterBlend)) << "the node's raw result";
    EXPECT_FALSE(cachedClumpPlan(*optest::makeOperator("Noise"), kept, afterBlend));
}

TEST(ClumpMemory, ReusesItsPlanWithAConstantWeightOnlyAndItsAssignment) {
    Remembered r;
    auto& clump = dynamic_cast<ClumpOp&>(*r.op);
    EXPECT_EQ(clump.plansMade(), 1u);
    const auto again = optest::run(*r.op, r.context, r.strands);
    EXPECT_EQ(clump.plansMade(), 1u) << "the cached plan";
    ClumpPlan plan;
    ASSERT_TRUE(cachedClumpPlan(*r.op, again, plan));
    // Compares the pointers, so the second run must share the first run's assignment and not work
    // out an equal one.
    EXPECT_EQ(plan.assignment, r.plan.assignment) << "the assignment is reused as it is";
    EXPECT_EQ(again->contentHash(), r.output->contentHash());

    // A count of 200 makes the second plan. Going back to 300 finds the first plan still kept, so
    // the total stays at 2.
    r.op->params().set("count", 200LL);
    optest::run(*r.op, r.context, r.strands);
    r.op->params().set("count", 300LL);
    optest::run(*r.op, r.context, r.strands);
    EXPECT_EQ(clump.plansMade(), 2u) << "two plans are kept";

    r.op->params().setField("centerWeight",
                            std::make_shared<optest::IndexField>(1e4f, false, true));
    // With a field on the weight each of these two runs makes its own plan, which takes the count
    // from 2 to 4.
    optest::run(*r.op, r.context, r.strands);
    optest::run(*r.op, r.context, r.strands);
    EXPECT_EQ(clump.plansMade(), 4u) << "a varying weight is never cached";
}

// A drag of the pull's settings clumps the very same strands again, and their key blocks are
// not hashed again; strands moved as a whole are new strands and get a plan of their own.
TEST(ClumpMemory, AFullRunOnTheSameStrandsReusesTheirKeyBlocksAndOnlyThere) {
    Remembered r;
    for (const double strength : {0.3, 0.9}) {
        // The setting outlives the loop, so the node still has a strength of 0.9 further down, and
        // the new node there is given 0.9 as well.
        r.op->params().set("strength", strength);
        EXPECT_EQ(optest::run(*r.op, r.context, r.strands)->contentHash(),
                  r.fresh(r.strands, {{"strength", strength}})->contentHash())
            << strength;
    }
    auto moved = std::make_shared<StrandSet>(*r.strands);
    for (Vec3f& p : moved->points.mutate(moved->arrayMutex))
        p += Vec3f{0.25f, 0.0f, 0.0f};
    // The points were written directly through mutate, so whatever the copy has cached from the
    // old ones must be dropped before it is run.
    moved->invalidateCaches();
    EXPECT_EQ(optest::run(*r.op, r.context, moved)->contentHash(),
              r.fresh(moved, {{"strength", 0.9}})->contentHash());
}

// The same strands on a scalp whose rest pose, where the roots are read, is stretched, without a
// scalp and back on the first: the root positions are read anew whenever the scalp is another,
// as a new node reads them.
TEST(ClumpMemory, ReadsTheRootsAnewOnAnotherScalp) {
    Remembered r;
    std::vector<Vec3f> stretched = r.scalp->points();
    for (Vec3f& p : stretched)
        p.x *= 1.3f;
    // Keeps the points and triangles of the first scalp and differs in its rest points alone,
    // whose x is 1.3 times as large.
    auto rest = std::make_shared<ScalpMesh>(r.scalp->points(), r.scalp->triangles());
    rest->setRestPoints(std::move(stretched));
    const std::shared_ptr<const ScalpMesh> wider = rest;
    // Each entry differs from the scalp of the run before it, and the last returns to the first.
    // The strands stay the same object throughout, so a node going by them alone would keep root
    // positions of the wrong scalp.
    const std::shared_ptr<const ScalpMesh> scalps[] = {wider, nullptr, r.scalp};
    const char* names[] = {"stretched rest pose", "no scalp", "the first scalp"};
    for (std::size_t k = 0; k < 3; ++k) {
        optest::ScalpContext other(scalps[k]);
        const auto again = optest::run(*r.op, other.context, r.strands);
        const auto fresh = optest::run(*clumpWith({}), other.context, r.strands);
        EXPECT_EQ(again->contentHash(), fresh->contentHash()) << names[k];
    }
}

TEST(ClumpMemory, HandsItsMemoryAndPlansToTheNodeThatReplacesIt) {
    Remembered r;
    auto next = optest::makeOperator("Clump");
    // next has not run yet and so takes over what r.op remembers. Its own count starts at 0 and
    // stays there only if the full run below finds the adopted plan.
    next->adoptState(*r.op);
    ClumpPlan plan;
    EXPECT_TRUE(cachedClumpPlan(*next, r.output, plan));
    optest::run(*next, r.context, r.strands);
    EXPECT_EQ(dynamic_cast<ClumpOp&>(*next).plansMade(), 0u) << "the adopted plan";

    // A node that remembers something keeps it.
    Remembered other;
    other.op->adoptState(*r.op);
    // The adoption must leave other as it was: r.output stays unknown to it, and its own output
    // still leads to its plan.
    EXPECT_FALSE(cachedClumpPlan(*other.op, r.output, plan));
    EXPECT_TRUE(cachedClumpPlan(*other.op, other.output, plan));
}

} // namespace
} // namespace velloran
