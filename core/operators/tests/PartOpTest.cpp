/*
 * Tests how Part leans strands away from part lines, on a flat scalp where distances can be read
 * off the grid. Cell indices give the roots from which both the part line and the strands are
 * made, and PartContext passes scalp and lines to the operator through the graph inputs. The tests
 * then cover the pass-through cases, the lean itself, the state kept for automatically found
 * parts, and an incremental run against a full one.
 */
#include "operators/PartOp.h"

#include "graph/GraphInputs.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/tests/cageFixtures.h"
#include "operatorFixtures.h"
#include "operators/ProfileTable.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::makeOperator;

// A flat 20 x 20 scalp in z = 0 facing +z; the root (u = v = 0) of cell (i, j) lies at (i, j).
std::shared_ptr<const ScalpMesh> flatScalp() {
    return std::make_shared<const ScalpMesh>(testkit::quadGrid(20, 20, false));
}

// A grid cell holds two triangles, hence the factor 2: cell (10, 2) gives triangle 2 * (2 * 20 +
// 10) = 100. Both indices must stay within 0 to 19.
StrandRoot cellRoot(int i, int j) { return StrandRoot{2 * (j * 20 + i), 0.0f, 0.0f}; }

// A part named "middle" along x = 10 from y = 2 to y = 18.
std::shared_ptr<const PartLines> middlePart(const ScalpMesh& scalp) {
    PartSet parts;
    PartSet::Part part{"middle", {}};
    for (int j = 2; j <= 18; ++j)
        part.points.push_back(cellRoot(10, j));
    parts.parts.push_back(part);
    return std::make_shared<const PartLines>(parts, scalp);
}

// Straight strands of 5 points rising along +z from the roots of these cells.
std::shared_ptr<StrandSet> strandsAt(const std::vector<std::pair<int, int>>& cells) {
    auto strands = std::make_shared<StrandSet>();
    // Ids start at 1 while strand indices start at 0, so the first cell's strand has index 0 and
    // id 1.
    uint64_t id = 1;
    for (const auto& [i, j] : cells) {
        std::vector<Vec3f> points;
        for (int k = 0; k < 5; ++k)
            points.push_back(Vec3f{static_cast<float>(i), static_cast<float>(j), 0.25f * k});
        strands->addStrand(id++, points, {}, cellRoot(i, j));
    }
    return strands;
}

// A context whose graph inputs hold the scalp and, when given, the part lines.
struct PartContext {
    PartContext(std::shared_ptr<const ScalpMesh> scalp, std::shared_ptr<const PartLines> parts) {
        if (scalp)
            inputs.set("scalp", PortValue{std::move(scalp)}, 1);
        if (parts)
            inputs.set("parts", PortValue{std::move(parts)}, 1);
        // The context points at this object's own members, so a copied PartContext would still
        // refer to the original's inputs and sink.
        context.inputs = &inputs;
        context.messages = &sink;
    }
    GraphInputs inputs;
    MessageSink sink;
    EvalContext context;
};

TEST(PartOp, WarnsAndPassesThroughWithoutParts) {
    const auto scalp = flatScalp();
    const auto input = strandsAt({{9, 10}, {11, 10}});
    {
        PartContext painted(scalp, nullptr);
        auto op = makeOperator("Part");
        EXPECT_EQ(optest::evaluateOn(*op, input, &painted.context), input);
        EXPECT_EQ(painted.sink.texts(),
                  std::vector<std::string>{"no parts drawn: draw some with the Part tool; the "
                                           "strands pass through"});
        std::shared_ptr<const PartLines> lines;
        EXPECT_FALSE(partCachedState(*op, input, lines)) << "painted nodes keep no lines";
    }
    {
        // Without a scalp the automatic mode passes the strands through and stays silent, unlike
        // the painted case above, which has a scalp and warns.
        PartContext noScalp(nullptr, nullptr);
        auto op = makeOperator("Part", {{"partsFrom", std::string("auto")}});
        EXPECT_EQ(optest::evaluateOn(*op, input, &noScalp.context), input);
        EXPECT_TRUE(noScalp.sink.texts().empty());
        EXPECT_FALSE(optest::evaluateIncrementallyOn(*op, input, input, optest::listed({0}), false,
                                                     &noScalp.context)
                         .handled)
            << "automatic parts are always found by a full run";
    }
    EXPECT_EQ(optest::thrownMessage([] { optest::evaluateOn(*makeOperator("Part"), nullptr); }),
              "Part: strands input not connected");
}

TEST(PartOp, LeansStrandsNearALineAwayFromIt) {
    const auto scalp = flatScalp();
    PartContext context(scalp, middlePart(*scalp));
    // Width 2: at x = 9 and 11 strands lean by a quarter, at 12 (the width) not at all.
    const auto input = strandsAt({{9, 10}, {11, 10}, {12, 10}, {11, 1}});
    const auto out = optest::evaluateOn(
        *makeOperator("Part", {{"width", 2.0}, {"profile", Ramp(1.0f)}}), input, &context.context);
    ASSERT_EQ(out->strandCount(), 4u);
    const struct {
        uint64_t strand;
        // A quarter lean mixes 0.25 sideways with 0.75 upwards and normalises: 0.25 / 0.7906 is
        // about 0.316, negative at x = 9 because that root lies on the lower side of the line. The
        // constant profile lets the first segment show the full lean.
        float lean; // x of the first segment's unit direction
    } cases[] = {{0, -0.25f / std::sqrt(0.25f * 0.25f + 0.75f * 0.75f)},
                 {1, 0.25f / std::sqrt(0.25f * 0.25f + 0.75f * 0.75f)},
                 {2, 0.0f},
                 {3, 0.0f}};
    for (const auto& c : cases) {
        const Vec3f* p = out->strandPoints(c.strand);
        EXPECT_NEAR(((p[1] - p[0]) / length(p[1] - p[0])).x, c.lean, 1e-5f) << c.strand;
        for (uint64_t k = 1; k < 5; ++k)
            EXPECT_NEAR(length(p[k] - p[k - 1]), 0.25f, 1e-5f) << c.strand << " " << k;
    }
    EXPECT_TRUE(optest::samePoints(*out, *input, 2)) << "a root at the width stays";
    EXPECT_TRUE(optest::samePoints(*out, *input, 3)) << "a root past the line's end stays";

    PartContext warnings(scalp, middlePart(*scalp));
    const auto filtered =
        optest::evaluateOn(*makeOperator("Part", {{"width", 2.0}, {"part", std::string("nope")}}),
                           input, &warnings.context);
    EXPECT_EQ(filtered->points.get(), input->points.get());
    EXPECT_TRUE(warnings.sink.texts().empty());
}

TEST(PartOp, LeanKeepsSegmentsAndTurnsEachByItsShare) {
    std::vector<Vec3f> points = {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 2}};
    const Ramp ramp = linearRamp(0.0f, 1.0f);
    StrandSet four;
    four.addStrand(1, points, {}, {});
    leanStrand(points.data(), 4, Vec3f{1, 0, 0}, 1.0f, ProfileTable(ramp, four));
    // The repeated point makes a segment without a direction, which cannot be normalised. The last
    // segment, (0, 1, 1), has length sqrt(2); with a share of 1 it ends up wholly along x, so its
    // x extent equals its length.
    EXPECT_EQ(points[2], points[1]) << "a zero segment stays zero";
    EXPECT_NEAR(length(points[1] - points[0]), 1.0f, 1e-6f);
    EXPECT_NEAR(length(points[3] - points[2]), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(points[3].x - points[2].x, std::sqrt(2.0f), 1e-5f) << "the tip turns fully";
}

TEST(PartOp, KeepsAutomaticStateForItsFinalResultOnly) {
    const auto scalp = flatScalp();
    const auto input = strandsAt({{9, 10}, {11, 10}});
    auto op = makeOperator("Part", {{"partsFrom", std::string("auto")}});
    PartContext context(scalp, nullptr);
    const auto out = optest::evaluateOn(*op, input, &context.context);
    EXPECT_EQ(context.sink.texts(),
              std::vector<std::string>{"no parts found: the hair it takes splits nowhere by "
                                       "splitAngle over minLength; the strands pass through"});
    // Starts out non-null so that the nullptr afterwards proves the call wrote it. True with null
    // lines means that state exists and that no parts were found.
    std::shared_ptr<const PartLines> lines = middlePart(*scalp);
    EXPECT_TRUE(partCachedState(*op, out, lines));
    EXPECT_EQ(lines, nullptr) << "none were found";
    const auto blended = std::make_shared<const StrandSet>(*out);
    // The copy has equal points but another address, so the state is tied to the set's identity.
    // afterAffect moves it to the blended set, and the earlier output no longer matches.
    op->afterAffect(out, blended);
    EXPECT_TRUE(partCachedState(*op, blended, lines));
    EXPECT_FALSE(partCachedState(*op, out, lines));

    auto painted = makeOperator("Part", {{"width", 2.0}});
    PartContext drawn(scalp, middlePart(*scalp));
    const auto leaned = optest::evaluateOn(*painted, input, &drawn.context);
    EXPECT_FALSE(partCachedState(*painted, leaned, lines));
}

TEST(PartOp, RedoesEachListedStrandOnceIncrementally) {
    const auto scalp = flatScalp();
    PartContext context(scalp, middlePart(*scalp));
    const auto base = strandsAt({{9, 10}, {11, 10}, {9, 12}, {11, 12}});
    auto op = makeOperator("Part", {{"width", 2.0}});
    const auto previous = optest::evaluateOn(*op, base, &context.context);
    // A zero offset leaves strands 1 and 3 where they are; the one real change is the tip of
    // strand 3, made below. Strand 1 is thus listed without having changed.
    const auto moved = optest::movedStrands(*base, {1, 3}, Vec3f{0.0f, 0.0f, 0.0f});
    auto bent = std::make_shared<StrandSet>(*moved);
    bent->mutableStrandPoints(3)[4] += Vec3f{0.0f, 0.3f, 0.0f};
    // Strand 3 is listed twice; leaning it again on top of its first lean would turn it too far
    // and break the exact match with the fresh run.
    const auto run = optest::evaluateIncrementallyOn(*op, bent, previous, optest::listed({3, 1, 3}),
                                                     false, &context.context);
    ASSERT_TRUE(run.handled);
    const auto fresh =
        optest::evaluateOn(*makeOperator("Part", {{"width", 2.0}}), bent, &context.context);
    EXPECT_EQ(run.output->points.get(), fresh->points.get());
}

} // namespace
} // namespace velloran
