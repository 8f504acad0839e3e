/*
 * Tests the Reference operator from its ports and parameters to its errors, caching, nesting and
 * binding. Most tests write small groom files into a temporary-style GroomFolder, evaluate them
 * through evaluateReference and look at the strands on output 0 or the guides on output 1. The
 * caching tests watch either the probe's evaluation counter, always as a difference, or the
 * identity of shared objects. The loaded grooms are shared between evaluations, so the tests use
 * folders and files of their own.
 */
#include "operators/reference/ReferenceOp.h"

#include "file/readGroomFile.h"
#include "file/writeGroomFile.h"
#include "graph/GraphInputs.h"
#include "graph/OperatorRegistry.h"
#include "graph/PathResolver.h"
#include "guides/GuideSet.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"
#include "operators/reference/LoadedGroom.h"
#include "operators/tests/bindingFixtures.h"
#include "operators/tests/operatorFixtures.h"
#include "referenceFixtures.h"
#include "strands/StrandSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velloran {
namespace {

using optest::evaluateReference;
using optest::GroomFolder;
using optest::makeOperator;
using optest::probeEvaluations;
using optest::thrownMessage;
using testing::HasSubstr;

// Port 0 carries the strands; at() throws when the operator returned no outputs.
std::shared_ptr<const StrandSet> strandsOf(const std::vector<PortValue>& outputs) {
    return sharedInput<StrandSet>(outputs.at(0));
}

TEST(ReferenceOp, RegistrationPortsAndParams) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Reference");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->label, "Linked Groom");
    EXPECT_EQ(info->category, "source");
    EXPECT_EQ(info->keywords, "reference library instance groom file link");
    EXPECT_FALSE(info->hidden);
    const auto op = makeOperator("Reference");
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "scalp");
    EXPECT_EQ(op->inputs()[0].type, PortType::Mesh);
    EXPECT_TRUE(op->inputs()[0].optional);
    ASSERT_EQ(op->outputs().size(), 2u);
    EXPECT_EQ(op->outputs()[0].name, "strands");
    EXPECT_EQ(op->outputs()[1].type, PortType::Guides);
    const std::vector<ParamSpec> specs = op->paramSpecs();
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].name, "path");
    EXPECT_EQ(specs[1].name, "bind");
    EXPECT_EQ(specs[1].choices, (std::vector<std::string>{"world", "closestPoint", "uv"}));
    EXPECT_EQ(op->role(), "source");
    EXPECT_TRUE(op->graphInputsRead().empty()) << "world never reads the scalp";
    // The scalp counts as read only once the bind mode needs it, so the same operator gives a
    // different answer after the parameter changes.
    op->params().set("bind", std::string("uv"));
    EXPECT_EQ(op->graphInputsRead(), (std::vector<std::string>{"scalp"}));
}

// The two outputs differ when nothing is referenced: the strands are a set with zero strands, not
// null, while the guides are null.
TEST(ReferenceOp, EmptyPathGivesNothingAndSaysSo) {
    const auto op = makeOperator("Reference");
    EvalContext context;
    const std::vector<PortValue> out = op->evaluateAll(context, {});
    ASSERT_EQ(out.size(), 2u);
    ASSERT_NE(strandsOf(out), nullptr);
    EXPECT_EQ(strandsOf(out)->strandCount(), 0u);
    EXPECT_EQ(sharedInput<GuideSet>(out[1]), nullptr);
    EXPECT_EQ(op->statusNote(context), "No groom file set: nothing referenced");
    EXPECT_EQ(op->stateHash(), 0u);
}

TEST(ReferenceOp, FailureMessages) {
    GroomFolder folder;
    const std::string plain = folder.writeProbe("plain.groom");
    const std::string bare = folder.writeProbe("bare.groom", std::make_shared<ScalpMesh>());
    std::ofstream(folder.path("junk.groom")) << "not a groom";
    // A copy of a scalp that has UVs, with its corner UVs taken away: the uv case then finds a
    // scalp, but one it cannot bind by.
    const auto uvLess = std::make_shared<ScalpMesh>(*optest::flatUvScalp(2, 0.0f, true));
    uvLess->setCornerUvs({});
    // The context keeps only a pointer to these inputs, so they are declared in the test's own
    // scope and live until the last case has run.
    GraphInputs withoutUvs;
    withoutUvs.set("scalp", PortValue{std::shared_ptr<const ScalpMesh>(uvLess)}, 1);
    EvalContext uvLessContext;
    uvLessContext.inputs = &withoutUvs;
    struct Case {
        std::string path;
        std::string bind;
        const EvalContext* context;
        std::string message;
    };
    const EvalContext none;
    // Each message is matched as a substring. The junk case stops at the opening parenthesis
    // because the reader's own reason follows there. A bind name that is not known still asks for
    // a scalp, and the message repeats the name as given. In the last case the file's scalp is an
    // empty mesh, so neither side has UVs.
    const std::vector<Case> cases = {
        {"x.groom", "world", &none, "Reference: no groom file at 'x.groom'"},
        {folder.path("junk.groom"), "world", &none,
         "Reference: '" + folder.path("junk.groom") + "' does not read as a groom file ("},
        {plain, "closestPoint", &none, "Reference: bind closestPoint needs this groom's scalp"},
        {plain, "anything", &none, "Reference: bind anything needs this groom's scalp"},
        {bare, "uv", &uvLessContext,
         "Reference: bind uv needs UVs on both scalps (this groom's and the file's)"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(thrownMessage([&] { evaluateReference(c.path, c.bind, *c.context); }),
                    HasSubstr(c.message))
            << c.path << " " << c.bind;
}

// The same file first evaluates at the default time and then fails at time 2. The strands
// remembered from the first call must not be handed out for the second, and the message has to
// carry both the file's path and the probe's own reason.
TEST(ReferenceOp, AFileFailingAtALaterTimeFailsThereAndGivesNoEarlierStrands) {
    GroomFolder folder;
    const std::string failing = folder.writeFailingProbe("failing.groom", 2.0);
    EXPECT_NE(strandsOf(evaluateReference(failing, "world")), nullptr);
    EvalContext later;
    later.time = 2.0;
    EXPECT_THAT(thrownMessage([&] { evaluateReference(failing, "world", later); }),
                testing::AllOf(HasSubstr("Reference '" + failing + "': "),
                               HasSubstr("the probe fails from this time on")));
}

TEST(ReferenceOp, WorldKeepsThePointsAndClearsTheRoots) {
    GroomFolder folder;
    const std::string path = folder.writeProbe("look.groom", optest::flatUvScalp(2, 0.0f, true));
    const auto strands = strandsOf(evaluateReference(path, "world"));
    ASSERT_EQ(strands->strandCount(), 2u);
    for (uint64_t i = 0; i < 2; ++i) {
        // A face of -1 means a root on no triangle. World binding has no scalp to root on, so it
        // clears the roots although the file brings a scalp along.
        EXPECT_EQ(strands->roots.get()[i].face, -1);
        EXPECT_EQ(strands->strandPointCount(i), 3u);
    }
    EXPECT_EQ(strands->ids.get(), (std::vector<uint64_t>{10, 11}));
}

TEST(ReferenceOp, GuidesComeFromTheFilesGuideSectionOrAreNull) {
    GroomFolder folder;
    const std::string bare = folder.writeProbe("bare.groom");
    EXPECT_EQ(sharedInput<GuideSet>(evaluateReference(bare, "world").at(1)), nullptr);

    const std::string path = folder.writeProbe("guided.groom");
    // The probe file is read back, given a guide section and written over itself. The guide gets a
    // root on face 0, so that the -1 expected below can only come from the clearing.
    GroomFile groom = readGroomFile(path);
    groom.guides = std::make_shared<GuideSet>();
    groom.guides->addGuide(7, {{0, 0, 0}, {0, 1, 0}}).root = {0, 0.5f, 0.25f};
    writeGroomFile(path, groom);
    const auto guides = sharedInput<GuideSet>(evaluateReference(path, "world").at(1));
    ASSERT_NE(guides, nullptr);
    ASSERT_EQ(guides->guides.size(), 1u);
    EXPECT_EQ(guides->guides[0].id, 7u);
    EXPECT_EQ(guides->guides[0].points.size(), 2u);
    EXPECT_EQ(guides->guides[0].root.face, -1) << "world clears the roots";
}

// Checks what makes a remembered result count as the same. Density, point budget and the viewport
// flag each force a new evaluation, while time does so only for a file that reads it.
TEST(ReferenceOp, TheMemoAnswersTheSameSettingsOnce) {
    GroomFolder folder;
    const std::string still = folder.writeProbe("still.groom");
    const std::string timed = folder.writeProbe("timed.groom", {}, true);
    EvalContext base;
    const auto first = strandsOf(evaluateReference(still, "world", base));
    const int runs = probeEvaluations();
    // The same address shows that the first result itself came back; the counter then confirms
    // that the probe did not run.
    EXPECT_EQ(strandsOf(evaluateReference(still, "world", base))->points.get().data(),
              first->points.get().data());
    EXPECT_EQ(probeEvaluations(), runs) << "the same settings: the memo";

    EvalContext later = base;
    later.time = 2.0;
    evaluateReference(still, "world", later);
    EXPECT_EQ(probeEvaluations(), runs) << "the file does not read time";

    struct Change {
        const char* what;
        void (*apply)(EvalContext&);
    };
    const std::vector<Change> changes = {
        {"density", [](EvalContext& c) { c.density = 0.5f; }},
        {"budget", [](EvalContext& c) { c.pointBudget = 1000.0; }},
        {"viewport", [](EvalContext& c) { c.viewport = true; }},
    };
    // Each change starts again from the base settings, so the settings differ from base in one
    // field at a time. The counter is read anew in each round, as the round before has added one
    // run.
    for (const Change& change : changes) {
        EvalContext changed = base;
        change.apply(changed);
        const int before = probeEvaluations();
        evaluateReference(still, "world", changed);
        EXPECT_EQ(probeEvaluations(), before + 1) << change.what;
    }

    evaluateReference(timed, "world", base);
    // Read after the evaluation at the base time, so that only the run at the later time is
    // counted.
    const int timedRuns = probeEvaluations();
    evaluateReference(timed, "world", later);
    EXPECT_EQ(probeEvaluations(), timedRuns + 1) << "the file reads time";
    const auto op = makeOperator("Reference", {{"path", timed}});
    // The context hash has to follow the same rule as the memo: it changes with time for the file
    // that reads time and stays equal for the one that does not.
    EXPECT_NE(op->contextHash(base), op->contextHash(later));
    const auto stillOp = makeOperator("Reference", {{"path", still}});
    EXPECT_EQ(stillOp->contextHash(base), stillOp->contextHash(later));
}

TEST(ReferenceOp, ATouchedFileIsReadAgainAndItsOldEntryDropped) {
    GroomFolder folder;
    const std::string path = folder.writeProbe("look.groom");
    const auto op = makeOperator("Reference", {{"path", path}});
    const uint64_t before = op->stateHash();
    // Held weakly on purpose. The returned shared pointer dies with this statement, so from then
    // on the test does not keep the entry alive, and expired() tells whether the cache has let go
    // of it.
    std::weak_ptr<LoadedGroom> firstEntry = loadedGroom(path, textureHash(resolvePath(path)), path);
    evaluateReference(path, "world");
    // The rewrite adds a scalp, so the content changes as well, and the state hash has to differ
    // although the operator's parameters are the same.
    folder.writeProbe("look.groom", optest::flatUvScalp(1, 0.0f, true));
    EXPECT_NE(op->stateHash(), before);
    const int runs = probeEvaluations();
    evaluateReference(path, "world");
    EXPECT_EQ(probeEvaluations(), runs + 1);
    EXPECT_TRUE(firstEntry.expired()) << "the older entry of the path left the cache";
}

TEST(ReferenceOp, TheCacheHoldsEightGroomsLeastRecentlyUsedOut) {
    GroomFolder folder;
    // Keeping all nine alive is what makes the pointer comparisons below mean something: a groom
    // loaded again cannot land at the address of one that was dropped.
    std::vector<std::shared_ptr<LoadedGroom>> loaded;
    for (int i = 0; i < 9; ++i) {
        const std::string path = folder.writeProbe("g" + std::to_string(i) + ".groom");
        loaded.push_back(loadedGroom(path, 100 + static_cast<uint64_t>(i), path));
    }
    // g0 went out when g8 came in; g1 is still held.
    EXPECT_EQ(loadedGroom(folder.path("g1.groom"), 101, "g1"), loaded[1]);
    // After the loop the cache holds g1 to g8, and the lookup above made g1 the most recent.
    // Loading g0 again therefore pushes out g2, not g1, and g8 is still there for the next line.
    EXPECT_NE(loadedGroom(folder.path("g0.groom"), 100, "g0"), loaded[0]);
    EXPECT_EQ(loadedGroom(folder.path("g8.groom"), 108, "g8"), loaded[8]);
    clearReferencedGrooms();
    // After the clear the same path and hash give a new object, though the old one is still alive
    // in loaded.
    EXPECT_NE(loadedGroom(folder.path("g8.groom"), 108, "g8"), loaded[8]);
}

// Covers a file naming itself, a cycle through two files (b to c to b) and a chain without a cycle
// that is merely too long.
TEST(ReferenceOp, SelfReferencesFailAndNestingStopsAtSixteen) {
    GroomFolder folder;
    const std::string direct = folder.writeReference("a.groom", "a.groom");
    folder.writeReference("b.groom", "c.groom");
    folder.writeReference("c.groom", "b.groom");
    EXPECT_THAT(thrownMessage([&] { evaluateReference(direct, "world"); }),
                HasSubstr("'a.groom' references itself"));
    EXPECT_THAT(thrownMessage([&] { evaluateReference(folder.path("b.groom"), "world"); }),
                HasSubstr("references itself"));

    // A chain of 16 references, the outer one included, evaluates; one more is too deep. A
    // leaked stack entry from the failures above would make the first too deep as well.
    for (int i = 1; i < 16; ++i)
        folder.writeReference("p" + std::to_string(i) + ".groom",
                              "p" + std::to_string(i + 1) + ".groom");
    folder.writeProbe("p16.groom");
    // The operator made here refers to p1, and p1 to p15 each refer to the next file: 1 + 15 = 16
    // references, ending at the probe in p16.
    EXPECT_EQ(strandsOf(evaluateReference(folder.path("p1.groom"), "world"))->strandCount(), 2u);
    // Turning p16 into a reference makes 17. The text of p1 has not changed, so its strands
    // remembered from the call above must not answer; the change further down the chain has to be
    // noticed.
    folder.writeReference("p16.groom", "p17.groom");
    folder.writeProbe("p17.groom");
    EXPECT_THAT(thrownMessage([&] { evaluateReference(folder.path("p1.groom"), "world"); }),
                HasSubstr("Reference: 'p17.groom': references nested too deep"));
}

// Two sides of one rule: names that differ only in case must not be taken for a cycle, while a
// symbolic link or a "./" spelling of the same file must be.
TEST(ReferenceOp, CaseNamesAnotherFileAndASymlinkTheSameOne) {
    GroomFolder folder;
    const std::string upper = folder.writeReference("Fur.groom", "fur.groom");
    folder.writeProbe("fur.groom");
    // Where case is folded, the second write has replaced the first file, both names lead to one
    // file, and the question does not arise.
    if (std::filesystem::equivalent(upper, folder.path("fur.groom")))
        GTEST_SKIP() << "this file system folds letter case";
    EXPECT_EQ(strandsOf(evaluateReference(upper, "world"))->strandCount(), 2u);

    // The reference is written before its target exists. The link then points alias.groom back to
    // real.groom, which closes the cycle under another name.
    const std::string aliased = folder.writeReference("real.groom", "alias.groom");
    std::error_code error;
    std::filesystem::create_symlink(aliased, folder.path("alias.groom"), error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    EXPECT_THAT(thrownMessage([&] { evaluateReference(aliased, "world"); }),
                HasSubstr("references itself"));
    // The same cycle entered through a third spelling, which has to reduce to the same key.
    EXPECT_THAT(thrownMessage([&] { evaluateReference(folder.path("./real.groom"), "world"); }),
                HasSubstr("references itself"));
}

// The file's scalp lies at height 0 and the target at height 2, both facing up. No turn is needed,
// so binding has to add exactly (0, 2, 0) to each point.
TEST(ReferenceOp, ClosestPointBindsOntoTheScalpInputOrTheGraphScalp) {
    GroomFolder folder;
    const std::string path = folder.writeProbe("look.groom", optest::flatUvScalp(2, 0.0f, true));
    const auto raised = optest::flatUvScalp(2, 2.0f, true);
    const std::vector<PortValue> viaInput = evaluateReference(
        path, "closestPoint", {}, {PortValue{std::shared_ptr<const ScalpMesh>(raised)}});
    // Here the scalp input is left unconnected and the scalp comes from the context instead. The
    // inputs must outlive the context that points to them.
    GraphInputs inputs;
    inputs.set("scalp", PortValue{std::shared_ptr<const ScalpMesh>(raised)}, 1);
    EvalContext context;
    context.inputs = &inputs;
    // World binding leaves the points as the file has them, which makes this result the baseline
    // for the shift.
    const auto world = strandsOf(evaluateReference(path, "world"));
    for (const std::string bind : {"closestPoint", "uv"}) {
        // The result through the input port was made once, by closest point; the one through the
        // graph scalp is made in each of the two modes.
        for (const auto& bound :
             {strandsOf(viaInput), strandsOf(evaluateReference(path, bind, context))}) {
            ASSERT_EQ(bound->strandCount(), 2u) << bind;
            for (uint64_t i = 0; i < 2; ++i) {
                EXPECT_GE(bound->roots.get()[i].face, 0) << bind;
                for (uint64_t j = 0; j < 3; ++j)
                    optest::expectNear(bound->strandPoints(i)[j],
                                       world->strandPoints(i)[j] + Vec3f{0.0f, 2.0f, 0.0f},
                                       bind.c_str());
            }
        }
    }
}

} // namespace
} // namespace velloran
