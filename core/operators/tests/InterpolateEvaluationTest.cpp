/*
 * Runs whole Interpolate nodes on small rows of strands and compares the strands, the messages and
 * the bindings they leave behind. The helpers build guides whose roots and tips can be worked out
 * by hand. Tests of reuse evaluate one node twice, because the binding kept by the first run is
 * what the second must find, and a fresh node with the same settings supplies the expected hash.
 * The incremental tests likewise need a full run first and pass its output back as the previous
 * one. The last tests add tube guides and a scalp with a bump.
 */
#include "operators/interpolate/InterpolateOp.h"

#include "bumpScalp.h"
#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/StrandChanges.h"
#include "guides/GuideSet.h"
#include "operatorFixtures.h"
#include "operators/interpolate/Binding.h"
#include "operators/requireStrands.h"
#include "operators/stableStrandIds.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace velloran {
namespace {

using optest::makeOperator;
using optest::ThreadCountScope;
using optest::thrownMessage;
using optest::wavyStrands;

// Two bent guides: one at x = 0 leaning toward +x, one at x = 9 leaning toward +y, both moved
// by `at`.
std::shared_ptr<GuideSet> twoBentGuides(float lean = 0.5f, const Vec3f& at = {}) {
    // Only the last point depends on `lean`, so two sets with different leans and the same `at`
    // have equal roots and equal upright first segments. The length of either guide is 1 + sqrt(1
    // + lean * lean).
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(1, {at + Vec3f{0.0f, 0.0f, 0.0f}, at + Vec3f{0.0f, 0.0f, 1.0f},
                         at + Vec3f{lean, 0.0f, 2.0f}});
    guides->addGuide(2, {at + Vec3f{9.0f, 0.0f, 0.0f}, at + Vec3f{9.0f, 0.0f, 1.0f},
                         at + Vec3f{9.0f, lean, 2.0f}});
    return guides;
}

std::shared_ptr<const StrandSet> interpolate(Operator& op, std::shared_ptr<const StrandSet> strands,
                                             std::shared_ptr<const GuideSet> guides,
                                             EvalContext& context) {
    // The order of the inputs is fixed: strands first, guides second. A null guide set still takes
    // its place in the list and stands for guides that are not connected.
    const PortValue out = op.evaluate(context, {strandsValue(strands), PortValue{guides}});
    return sharedInput<StrandSet>(out);
}

TEST(InterpolateEvaluationTest, NearestGuideAloneIsMovedOntoEveryRoot) {
    const auto strands = wavyStrands(10, 16);
    // With one neighbor, no smoothing and no length keeping, the guide's own shape should come
    // out, so the tip can be compared with plain numbers.
    auto op = makeOperator(
        "Interpolate", {{"neighbors", 1LL}, {"smoothGuides", false}, {"preserveLength", false}});
    EvalContext context;
    const auto out = interpolate(*op, strands, twoBentGuides(), context);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->strandCount(), 10u);
    // A unit upright segment, then one that goes 0.5 sideways and 1 up: sqrt(0.25 + 1).
    const float guideLength = 1.0f + std::sqrt(1.25f);
    for (uint64_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Vec3f root = strands->strandPoints(i)[0];
        // Strand i is rooted at x = i. Root 4 is 4 away from the guide at 0 and 5 from the one at
        // 9, root 5 the other way round, so the nearest guide changes at 5 and no root has a tie.
        const Vec3f lean = i < 5 ? Vec3f{0.5f, 0.0f, 2.0f} : Vec3f{0.0f, 0.5f, 2.0f};
        const Vec3f* p = out->strandPoints(i);
        ASSERT_EQ(out->strandPointCount(i), 16u);
        EXPECT_NEAR(length(p[0] - root), 0.0f, 1e-6f);
        EXPECT_NEAR(length(p[15] - (root + lean)), 0.0f, 1e-4f);
        // Evenly spaced points cut the corner of the bend a little.
        EXPECT_NEAR(polylineLength(p, 16), guideLength, 5e-3f);
    }
}

TEST(InterpolateEvaluationTest, OutputDoesNotDependOnTheThreadCount) {
    const auto strands = wavyStrands(3000, 12);
    const auto guides = std::make_shared<GuideSet>();
    // Forty guides 75 apart reach from x = 0 to 2925. The modulo terms vary their shapes, and a
    // thickness per guide gives the run a guide channel to blend as well as points.
    for (int g = 0; g < 40; ++g) {
        const float x = float(g) * 75.0f;
        Guide& guide = guides->addGuide(100 + g, {{x, 0.0f, 0.0f},
                                                  {x + 0.1f * float(g % 3), 0.2f, 1.0f},
                                                  {x, 0.1f * float(g % 5), 2.0f}});
        guide.attributes["thickness"] = float(g);
    }
    uint64_t hashes[2] = {};
    const std::size_t threads[2] = {1, 0};
    for (int t = 0; t < 2; ++t) {
        // The scope has to stay alive across the evaluation. The node is made anew in each pass,
        // so a binding built under the first thread count cannot serve the second and hide a
        // difference.
        ThreadCountScope scope(threads[t]);
        auto op = makeOperator("Interpolate");
        EvalContext context;
        const auto out = interpolate(*op, strands, guides, context);
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->strandChannel("thickness"));
        hashes[t] = out->contentHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Off the origin, the smoothed guides' first samples round differently for each lean: the
// binding must not follow them.
TEST(InterpolateEvaluationTest, ReshapedGuidesReuseTheKeptBindingAndMatchAFreshNode) {
    for (const Vec3f& at : {Vec3f{}, Vec3f{1.3f, 2.7f, 0.9f}}) {
        SCOPED_TRACE(at.x);
        // Every strand is listed, so strands and guides both move by `at` and keep their places
        // relative to each other, apart from rounding.
        std::vector<uint32_t> all(600);
        std::iota(all.begin(), all.end(), 0u);
        const auto strands = optest::movedStrands(*wavyStrands(600, 10), all, at);
        auto op = makeOperator("Interpolate");
        auto& interpolateOp = dynamic_cast<InterpolateOp&>(*op);
        EvalContext context;
        ASSERT_TRUE(interpolate(*op, strands, twoBentGuides(0.5f, at), context));
        const auto kept = interpolateOp.recentBindingsCopy();
        ASSERT_EQ(kept.size(), 1u);
        // The lean goes from 0.5 to -0.25, which moves the tip of both guides and leaves their
        // roots equal to those of the first run.
        const auto reshaped = interpolate(*op, strands, twoBentGuides(-0.25f, at), context);
        ASSERT_TRUE(reshaped);
        const auto after = interpolateOp.recentBindingsCopy();
        ASSERT_EQ(after.size(), 1u) << "same roots: the kept binding is found, not rebuilt";
        // These compare pointers: the list and the memo must both hold the very object of the
        // first run, not an equal one built again.
        EXPECT_EQ(after[0].binding, kept[0].binding);
        EXPECT_EQ(interpolateOp.memoCopy().binding, kept[0].binding);

        // A node without history has to build its own binding, so equal hashes show that reuse did
        // not change the strands.
        auto fresh = makeOperator("Interpolate");
        EXPECT_EQ(interpolate(*fresh, strands, twoBentGuides(-0.25f, at), context)->contentHash(),
                  reshaped->contentHash());
    }
}

TEST(InterpolateEvaluationTest, MissingOrUnusableGuidesPassTheStrandsThrough) {
    const auto strands = wavyStrands(4, 5);
    struct Case {
        const char* name;
        std::shared_ptr<GuideSet> guides;
        std::vector<std::string> messages;
    };
    // One point gives a guide a root but no shape. The set is not empty, so this case expects no
    // message, yet the strands still pass through.
    auto onePoint = std::make_shared<GuideSet>();
    onePoint->addGuide(7, {{0.0f, 0.0f, 0.0f}});
    const std::string noGuides =
        "no guides: place some with the guide tools; the strands keep their incoming shape";
    const Case cases[] = {
        {"not connected", nullptr, {noGuides}},
        {"empty", std::make_shared<GuideSet>(), {noGuides}},
        {"one point each", onePoint, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = makeOperator("Interpolate");
        EvalContext context;
        // The scope must be open before the node runs to collect what it reports. The messages are
        // compared before the second node uses the same context.
        MessageScope scope(context);
        // Pointer equality: the incoming strands themselves come back, not a copy.
        EXPECT_EQ(interpolate(*op, strands, c.guides, context), strands);
        EXPECT_EQ(scope.messages(), c.messages);

        // A distance limit makes the node write guideInfluence, so the result is a copy that can
        // carry the channel. With no usable guide it holds 0 for each of the four strands, and no
        // binding is remembered.
        auto limited = makeOperator("Interpolate", {{"limitDistance", 2.0}});
        const auto copy = interpolate(*limited, strands, c.guides, context);
        ASSERT_TRUE(copy->strandChannel("guideInfluence"));
        EXPECT_EQ(*copy->strandChannel("guideInfluence"), std::vector<float>(4, 0.0f));
        EXPECT_FALSE(dynamic_cast<InterpolateOp&>(*limited).memoCopy().binding);
    }
}

TEST(InterpolateEvaluationTest, BadInputsThrowTheirMessages) {
    EvalContext context;
    auto op = makeOperator("Interpolate");
    EXPECT_EQ(thrownMessage([&] { op->evaluate(context, {}); }),
              "Interpolate: strands input not connected");
    // Strands and guides are both valid here, which leaves the value of `take` as the reason for
    // the throw.
    auto bad = makeOperator("Interpolate", {{"take", std::string("curl")}});
    EXPECT_EQ(
        thrownMessage([&] { interpolate(*bad, wavyStrands(2, 4), twoBentGuides(), context); }),
        "Interpolate: take must be shape or length");
}

// Eight guides along the strands' row; `tipShift` moves the tip of guide `shifted` sideways.
std::shared_ptr<GuideSet> guideRow(int shifted = -1, float tipShift = 0.0f) {
    auto guides = std::make_shared<GuideSet>();
    for (int g = 0; g < 8; ++g) {
        const float x = float(g) * 80.0f;
        // The default of -1 matches no guide, so guideRow() is the plain row. A shift moves the
        // last point only; the roots stay, and with them the binding. Guide 3 with a shift of 0.75
        // keeps its root at x = 240 and gets its tip at 240.75.
        const float tip = g == shifted ? tipShift : 0.0f;
        Guide& guide = guides->addGuide(
            10 + g, {{x, 0.0f, 0.0f}, {x, 0.1f * float(g), 1.0f}, {x + tip, 0.0f, 2.0f}});
        guide.attributes["thickness"] = float(g);
        guide.pointAttributes["tone"] = {0.0f, 0.5f * float(g), 1.0f};
    }
    return guides;
}

// The strands with an entry on guide g, ascending.
std::vector<uint32_t> strandsBoundTo(const Binding& binding, uint32_t g) {
    // Reads the binding directly, so the incremental run is checked against the data it works
    // from. Walking the roots in order yields an ascending list, and the break enters a strand
    // once however many entries it has.
    std::vector<uint32_t> strands;
    for (uint64_t i = 0; i < binding.rootCount; ++i) {
        // 256 must equal the binding's chunk size. Root 300 is slot 44 of chunk 1, and its entries
        // run from offsets[44] up to, but not including, offsets[45]. A slot whose `bound` is 0 is
        // left out even if it has entries.
        const BindingChunk& chunk = *binding.chunks[i / 256];
        const std::size_t slot = i % 256;
        for (uint32_t e = chunk.offsets[slot]; e < chunk.offsets[slot + 1]; ++e)
            if (chunk.bound[slot] != 0 && chunk.guideAt(e) == g) {
                strands.push_back(uint32_t(i));
                break;
            }
    }
    return strands;
}

optest::IncrementalRun incrementally(Operator& op, std::shared_ptr<const StrandSet> strands,
                                     std::shared_ptr<const GuideSet> guides,
                                     std::shared_ptr<const StrandSet> previous) {
    // The operator must have evaluated before, as the incremental run builds on what that left in
    // the node; `previous` is the output of that run. Check `handled` before using the output or
    // the changes, since a refusal need not fill them.
    EvalContext context;
    IncrementalInput record;
    record.previous = strandsValue(previous);
    optest::IncrementalRun result;
    PortValue out;
    result.handled = op.evaluateIncremental(context, {strandsValue(strands), PortValue{guides}},
                                            record, out, result.changes);
    result.output = sharedInput<StrandSet>(out);
    return result;
}

TEST(InterpolateEvaluationTest, ReshapingOneGuideReshapesExactlyItsStrandsAsAFullRunWould) {
    const auto strands = wavyStrands(1200, 10);
    for (const bool limited : {false, true}) {
        SCOPED_TRACE(limited ? "limitDistance 100" : "no limit");
        // Guides are 80 apart, so a root between two of them is at most 40 from the nearest. A
        // limit of 100 therefore matters only for the strands beyond the last guide at x = 560.
        const std::vector<optest::Setting> settings = {{"limitDistance", limited ? 100.0 : 0.0}};
        auto op = makeOperator("Interpolate", settings);
        EvalContext context;
        const auto first = interpolate(*op, strands, guideRow(), context);
        // Taken before the reshape, so the expected strands come from the full run and not from
        // the incremental one under test.
        const auto binding = dynamic_cast<InterpolateOp&>(*op).memoCopy().binding;
        ASSERT_TRUE(binding);

        const auto reshaped = guideRow(3, 0.75f);
        const optest::IncrementalRun run = incrementally(*op, strands, reshaped, first);
        ASSERT_TRUE(run.handled);
        ASSERT_TRUE(run.output);
        EXPECT_FALSE(run.changes.all);
        const std::vector<uint32_t> bound = strandsBoundTo(*binding, 3);
        // Without this, two empty lists would satisfy the comparison below and prove nothing.
        ASSERT_FALSE(bound.empty());
        // The lists must match exactly: a missing strand would keep its old shape, and an extra
        // one would be reported as changed for nothing.
        EXPECT_EQ(run.changes.strands, bound);
        auto fresh = makeOperator("Interpolate", settings);
        EXPECT_EQ(run.output->contentHash(),
                  interpolate(*fresh, strands, reshaped, context)->contentHash());

        // The same guides again, now with the incremental output as the previous one. This holds
        // only if the incremental run also brought the node's own record up to date.
        const optest::IncrementalRun same = incrementally(*op, strands, reshaped, run.output);
        ASSERT_TRUE(same.handled);
        EXPECT_EQ(same.output, run.output) << "nothing changed: the previous output";
        EXPECT_FALSE(same.changes.all);
        EXPECT_TRUE(same.changes.strands.empty());
    }
}

TEST(InterpolateEvaluationTest, LayoutChangesRefuseTheIncrementalRun) {
    const auto strands = wavyStrands(300, 10);
    // Nine guides instead of eight: the guide indices in the kept binding belong to the old set.
    auto added = guideRow();
    added->addGuide(99, {{5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 1.0f}});
    auto renamed = guideRow();
    // The value moves to a new name and must be copied before the erase. Count, roots and shapes
    // stay the same, so only the set of channel names differs.
    for (Guide& guide : renamed->guides) {
        guide.attributes["weight"] = guide.attributes["thickness"];
        guide.attributes.erase("thickness");
    }
    struct Case {
        const char* name;
        std::shared_ptr<GuideSet> guides;
        bool fillTubes;
    };
    // The fillTubes case reshapes guide 3 just as the previous test does, where the run is
    // accepted, so the refusal there comes from the tubes.
    const Case cases[] = {
        {"a guide added", added, false},
        {"a guide value renamed", renamed, false},
        {"fillTubes on", guideRow(3, 0.5f), true},
        {"no guides", std::make_shared<GuideSet>(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = makeOperator("Interpolate", {{"fillTubes", c.fillTubes}});
        EvalContext context;
        const auto first = interpolate(*op, strands, guideRow(), context);
        // Copied before the refused run, because afterwards there would be nothing to compare the
        // node's memo with.
        const auto memo = dynamic_cast<InterpolateOp&>(*op).memoCopy();
        EXPECT_FALSE(incrementally(*op, strands, c.guides, first).handled);
        EXPECT_EQ(dynamic_cast<InterpolateOp&>(*op).memoCopy().binding, memo.binding)
            << "a refusal changes no cache";
    }
}

} // namespace
} // namespace velloran

namespace velloran {
namespace {

// twoGuides with a round tube guide of half-width 1 among the related guides, standing up z at
// x = 2 and leaning toward +y.
std::shared_ptr<GuideSet> guidesWithATube() {
    auto guides = twoBentGuides();
    // The tube goes into the related guides and not among the ordinary ones. Strand 4 shows the
    // difference: it is 2 from the tube's root and 4 from guide 1, yet the test below expects
    // guide 1's lean.
    auto related = std::make_shared<std::vector<Guide>>();
    Guide tube;
    tube.id = 77;
    tube.points = {{2, 0, 0}, {2, 0, 1}, {2, 1, 2}};
    tube.hasTube = true;
    tube.tube.width = {1.0f, 1.0f};
    related->push_back(tube);
    guides->relatedGuides = related;
    return guides;
}

TEST(InterpolateEvaluationTest, FilledTubesGiveTheirStrandsTheTubesShapeAndNumber) {
    // Strands 0 to 3 are rooted at x = 0 to 3, so 1, 2 and 3 lie in the tube.
    const auto strands = wavyStrands(8, 6);
    // With no blend and one neighbor a strand follows either the tube or its nearest guide, so the
    // expected leans are whole values and not mixtures.
    auto op =
        makeOperator("Interpolate", {{"fillTubes", true}, {"tubeBlend", 0.0}, {"neighbors", 1LL}});
    EvalContext context;
    const auto out = interpolate(*op, strands, guidesWithATube(), context);
    ASSERT_TRUE(out);
    const std::vector<float>* ids = out->strandChannel("tubeId");
    ASSERT_TRUE(ids);
    ASSERT_TRUE(out->strandChannel("tubeU"));
    // The channel holds the id after stableStrandIds, so the expected value goes through the same
    // function instead of being written as 77.
    const float tube = stableStrandIds({77})[0];
    for (uint64_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The tube is centred on x = 2 with half-width 1, and its edge counts as inside: roots 1
        // and 3 lie exactly on it.
        const bool inside = i >= 1 && i <= 3;
        EXPECT_EQ((*ids)[i], inside ? tube : -1.0f);
        const Vec3f* p = out->strandPoints(i);
        EXPECT_EQ(p[0], strands->strandPoints(i)[0]);
        // Inside, the tube's lean; outside, the nearest guide's.
        const float lean = inside ? 1.0f : i < 5 ? 0.0f : 0.5f;
        // Only y is compared. Guide 1 leans along x and adds 0 here, guide 2 adds 0.5, and the
        // tube 1, so the three sources can be told apart.
        EXPECT_NEAR(p[5].y - p[0].y, lean, 1e-4f);
    }
    // Root 3 is one half-width from the centre, so u * u + v * v must be 1 whichever way the two
    // axes point.
    EXPECT_NEAR((*out->strandChannel("tubeU"))[3] * (*out->strandChannel("tubeU"))[3] +
                    (*out->strandChannel("tubeV"))[3] * (*out->strandChannel("tubeV"))[3],
                1.0f, 1e-5f)
        << "strand 3 is rooted on the outline";

    auto byLength =
        makeOperator("Interpolate", {{"fillTubes", true}, {"take", std::string("length")}});
    const auto lengths = interpolate(*byLength, strands, guidesWithATube(), context);
    EXPECT_FALSE(lengths->strandChannel("tubeId")) << "take length never fills tubes";
}

} // namespace
} // namespace velloran

namespace velloran {
namespace {

// Strands rooted on bumpScalp's flat ground at x = -3 (the last one with no root location) and
// one guide there running across the bump at height 0.3, through its skin.
struct OverTheBump {
    std::shared_ptr<const ScalpMesh> scalp = optest::bumpScalp();
    std::shared_ptr<StrandSet> strands = std::make_shared<StrandSet>();
    std::shared_ptr<GuideSet> guides = std::make_shared<GuideSet>();

    OverTheBump() {
        // y runs 0, 0.05, 0.1 and then 0 again, so strand 3 stands exactly where strand 0 does.
        // The missing location is all that sets their roots apart.
        for (int i = 0; i < 4; ++i) {
            const float y = 0.05f * float(i % 3);
            const Vec3f root{-3.0f, y, optest::bumpHeight(-3.0f, y)};
            std::vector<Vec3f> points(16, root);
            for (int k = 1; k < 16; ++k)
                points[k].z += 0.05f * float(k);
            const StrandRoot location =
                i < 3 ? scalp->closestPoint(root, 1.0f).location : StrandRoot{};
            strands->addStrand(i, points, {}, location);
        }
        std::vector<Vec3f> guide;
        // Sixteen points in steps of 0.4 go from x = -3 to 3. The first lies at height 0 and the
        // others at 0.3, so the path is level where the bump rises through it.
        for (int k = 0; k < 16; ++k)
            guide.push_back({-3.0f + 0.4f * float(k), 0.0f, k == 0 ? 0.0f : 0.3f});
        guides->addGuide(1, guide).root = scalp->closestPoint(guide[0], 1.0f).location;
    }

    std::shared_ptr<const StrandSet> run(bool keepClearance, const std::string& take = "shape") {
        // Each call makes its own node, so runs with different settings share no binding. One
        // unsmoothed neighbor brings the guide's path to the strands as it is, and the scalp goes
        // in as the third input.
        auto op = makeOperator("Interpolate", {{"neighbors", 1LL},
                                               {"smoothGuides", false},
                                               {"keepClearance", keepClearance},
                                               {"take", take}});
        EvalContext context;
        return sharedInput<StrandSet>(
            op->evaluate(context, {strandsValue(strands), PortValue{guides}, PortValue{scalp}}));
    }
};

TEST(InterpolateEvaluationTest, KeepClearanceLiftsStrandsWithARootNormalOutOfTheSkin) {
    OverTheBump bump;
    const auto kept = bump.run(true);
    const auto through = bump.run(false);
    ASSERT_TRUE(kept && through);
    for (uint64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The range i to i + 1 measures one strand at a time, so a strand that stays buried cannot
        // hide behind its neighbours.
        EXPECT_LT(optest::lowestHeight(*bump.scalp, *through, i, i + 1), -0.3f)
            << "the guide cuts the bump";
        EXPECT_GT(optest::lowestHeight(*bump.scalp, *kept, i, i + 1), 0.0f);
    }
    // std::equal reads as many points from b as a has, so both sets need the same point count on
    // the strand. The two runs start from the same strands.
    const auto same = [](const StrandSet& a, const StrandSet& b, uint64_t i) {
        return std::equal(a.strandPoints(i), a.strandPoints(i) + a.strandPointCount(i),
                          b.strandPoints(i));
    };
    // Strand 3 must be equal point for point, not merely close: clearance has to leave it alone,
    // although strand 0 at the same place is lifted.
    EXPECT_TRUE(same(*kept, *through, 3)) << "no root location, no root normal: no march";
    const auto lengths = bump.run(true, "length");
    EXPECT_EQ(lengths->contentHash(), bump.run(false, "length")->contentHash())
        << "take length keeps no clearance";
}

} // namespace
} // namespace velloran
