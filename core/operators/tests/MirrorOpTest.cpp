/*
 * Runs the Mirror operator on short strands with known roots and checks which strands are kept,
 * which are mirrored, and what ids, groups and roots the mirrors get. Kept strands come first in
 * the output and their mirrors follow, which is how the tests find them by index. Most tests turn
 * reattach off so that the mirrored positions stay as computed; those about roots and the rest
 * pose supply a scalp through the evaluation context.
 */
#include "operators/MirrorOp.h"

#include "deformFixtures.h"
#include "graph/OperatorRegistry.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace velloran {
namespace {

using optest::makeOperator;

// Strands of two points rooted at these x (y = 0.5, z = 0.5), rising along +y; ids 1, 2, ...
std::shared_ptr<StrandSet> rootedAt(const std::vector<float>& xs) {
    auto strands = std::make_shared<StrandSet>();
    uint64_t id = 1;
    for (const float x : xs)
        strands->addStrand(id++, {{x, 0.5f, 0.5f}, {x + 0.1f, 1.0f, 0.5f}}, {}, {});
    return strands;
}

std::shared_ptr<const StrandSet> mirror(const std::vector<optest::Setting>& settings,
                                        std::shared_ptr<const StrandSet> input,
                                        std::shared_ptr<const ScalpMesh> scalp = nullptr) {
    // The context is a local that lives through the whole evaluation, as the operator receives a
    // pointer into it.
    optest::ScalpContext context(std::move(scalp));
    return optest::evaluateOn(*makeOperator("Mirror", settings), std::move(input),
                              &context.context);
}

std::vector<float> rootXs(const StrandSet& strands) {
    std::vector<float> xs;
    for (uint64_t s = 0; s < strands.strandCount(); ++s)
        xs.push_back(strands.strandPoints(s)[0].x);
    return xs;
}

TEST(MirrorOp, KeepsOneSideAndMirrorsItOrAddsEveryMirror) {
    // The root at 0.000001 counts as lying on the plane: it is kept whichever side is chosen and
    // gets no mirror. With offset 1 the plane is x = 1, so the strand at 2 maps to 2 * 1 - 2 = 0
    // and the three below 1 are dropped.
    const auto input = rootedAt({0.5f, -0.25f, 0.000001f, 2.0f});
    const struct {
        const char* what;
        std::vector<optest::Setting> settings;
        std::vector<float> xs;
    } cases[] = {
        {"replace positive", {{"reattach", false}}, {0.5f, 0.000001f, 2.0f, -0.5f, -2.0f}},
        {"replace negative",
         {{"reattach", false}, {"side", std::string("negative")}},
         {-0.25f, 0.000001f, 0.25f}},
        {"add",
         {{"reattach", false}, {"mode", std::string("add")}},
         {0.5f, -0.25f, 0.000001f, 2.0f, -0.5f, 0.25f, -2.0f}},
        {"offset 1", {{"reattach", false}, {"offset", 1.0}}, {2.0f, 0.0f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rootXs(*mirror(c.settings, input)), c.xs) << c.what;
}

TEST(MirrorOp, LeavesAnInputOnThePlaneAsItIs) {
    // Both roots count as on the plane, so even the replacing mode drops nothing and adds nothing.
    const auto input = rootedAt({0.0f, 0.000001f});
    const auto out = mirror({{"reattach", false}}, input);
    EXPECT_EQ(out->ids.get(), input->ids.get());
    EXPECT_EQ(out->points.get(), input->points.get());
    EXPECT_EQ(mirror({}, std::make_shared<StrandSet>())->strandCount(), 0u);
}

TEST(MirrorOp, GivesMirrorsNewStableIdsThatDifferPerAxis) {
    auto input = rootedAt({0.5f, 0.7f, 0.9f});
    const std::set<uint64_t> inputIds(input->ids.get().begin(), input->ids.get().end());
    // Collects ids over all three axes, so the nine mirrors must differ from one another and not
    // just within one run.
    std::set<uint64_t> seen;
    for (const char* axis : {"x", "y", "z"}) {
        const std::vector<optest::Setting> settings = {
            {"reattach", false}, {"mode", std::string("add")}, {"axis", std::string(axis)}};
        const auto out = mirror(settings, input);
        ASSERT_EQ(out->strandCount(), 6u) << axis;
        EXPECT_EQ(mirror(settings, input)->ids.get(), out->ids.get()) << "stable, " << axis;
        // In add mode the three inputs stay at 0 to 2, so the mirrors are strands 3 to 5.
        for (uint64_t s = 3; s < 6; ++s) {
            const uint64_t id = out->ids.get()[s];
            EXPECT_EQ(inputIds.count(id), 0u) << axis;
            EXPECT_TRUE(seen.insert(id).second) << "unique across strands and axes, " << axis;
        }
    }
    // A first guess that collides with an input id moves on.
    auto clash = rootedAt({0.5f, 0.7f});
    // Gives the second strand the very id that the first strand's mirror would take on the x axis,
    // where axis 0 is the default.
    clash->ids.mutate(clash->arrayMutex)[1] = mirroredId(1, 0);
    const auto out = mirror({{"reattach", false}, {"mode", std::string("add")}}, clash);
    EXPECT_NE(out->ids.get()[2], mirroredId(1, 0));
}

TEST(MirrorOp, RootsMirrorsAgainOnTheScalpWhenAsked) {
    const auto scalp = optest::uvSquare();
    auto input = std::make_shared<StrandSet>();
    // The strand has no place on the scalp to begin with. Mirrored at x = 0.5, its root moves from
    // 0.75 to 0.25 before it is attached.
    input->addStrand(1, {{0.75f, 0.2f, 0.5f}, {0.75f, 1.0f, 0.5f}}, {}, StrandRoot{});
    const auto reattached = mirror({{"offset", 0.5}}, input, scalp);
    ASSERT_EQ(reattached->strandCount(), 2u);
    const Vec3f first = reattached->strandPoints(1)[0];
    // The radius of 1e30 puts no practical limit on the search. The mirrored root must equal the
    // closest point exactly, as it is set onto the surface and not just near it.
    const SurfacePoint closest = scalp->closestPoint(first, 1e30f);
    EXPECT_EQ(first, closest.position);
    EXPECT_EQ(reattached->roots.get()[1].face, closest.location.face);
    // Without this check the comparison above would also hold if both faces were -1, meaning that
    // nothing was found.
    EXPECT_GE(closest.location.face, 0);
    const auto loose = mirror({{"offset", 0.5}, {"reattach", false}}, input, scalp);
    EXPECT_EQ(loose->roots.get()[1].face, -1);

    // A registry node holds the described default (on); a bare parameter set falls back to off.
    auto bare = OperatorRegistry::instance().create("Mirror");
    bare->params() = ParamSet();
    bare->params().set("offset", 0.5);
    optest::ScalpContext context(scalp);
    EXPECT_EQ(optest::evaluateOn(*bare, input, &context.context)->roots.get()[1].face, -1);
}

TEST(MirrorOp, DecidesSidesOnTheRestPose) {
    auto moved = std::make_shared<ScalpMesh>(*optest::uvSquare());
    std::vector<Vec3f> points = moved->points();
    for (Vec3f& p : points)
        p.x -= 5.0f;
    // Gives the scalp a pose shifted by -5 in x while its rest pose stays where it was.
    auto posed = std::make_shared<ScalpMesh>(moved->withPoints(points));
    auto input = std::make_shared<StrandSet>();
    // The strand is posed at x = -4.5 but rooted on face 0. Judged by its posed points it would be
    // on the negative side and dropped; judged by its rest root it is kept and mirrored, which
    // makes two strands.
    input->addStrand(1, {{-4.5f, 0.0f, 0.5f}, {-4.5f, 1.0f, 0.5f}}, {}, StrandRoot{0, 0.3f, 0.3f});
    EXPECT_EQ(mirror({{"reattach", false}}, input, posed)->strandCount(), 2u)
        << "the rest root lies at x > 0";
}

TEST(MirrorOp, RaisesTheMirrorsGroupIdsAboveTheKeptOnes) {
    auto input = rootedAt({0.5f, 0.7f});
    std::vector<float>& clumps = input->addStrandChannel("clumpId", -1.0f);
    clumps = {5.0f, -1.0f};
    const auto out = mirror({{"reattach", false}}, input);
    const std::vector<float>& ids = *out->strandChannel("clumpId");
    // The mirror's group becomes 5 + 4194304 = 4194309, clear of the kept 5, while -1 stays
    // without a group.
    EXPECT_EQ(ids, (std::vector<float>{5.0f, -1.0f, 5.0f + 4194304.0f, -1.0f}));
}

TEST(MirrorOp, RefusesAMissingInput) {
    EXPECT_EQ(optest::thrownMessage([] { mirror({}, nullptr); }),
              "Mirror: strands input not connected");
}

} // namespace
} // namespace velloran
