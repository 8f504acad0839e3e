/*
 * Follows a parameter value through a drag: offered to the preview hook, held as pending, then
 * landed in the graph and the session by a record, a commit, a declined preview or a change to
 * another parameter. The last argument of setParam tells a drag (false) from a commit (true), and
 * a drag by itself makes no undo step. recordParamChange ends a drag and adds the step, using the
 * earlier value the caller kept. Counting hooks stand in for the preview, so tests can tell a
 * previewed value from a written one. Kind checks and refused values are covered too, as both must
 * leave the graph as it was.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace velloran::app {
namespace {

using namespace documenttest;

// Hooks that count their calls; the preview takes what `take` says.
struct FakeHooks {
    int previews = 0;
    int commits = 0;
    bool take = true;

    // Both hooks capture this object's address, so it must not be moved or copied elsewhere while
    // the document may call them. The preview reads `take` at each call, which lets a test change
    // the answer in the middle of a drag.
    void install(GroomDocument& document) {
        document.previewHook = [this](const std::string&, const std::string&,
                                      const nlohmann::json&) {
            ++previews;
            return take;
        };
        document.commitHook = [this] { ++commits; };
    }
};

TEST(GroomDocumentParams, ADragThePreviewTakesWritesNothingUntilItLands) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    std::string sessionText = sessionGraph(*document);
    nlohmann::json graph = document->graphJson;
    // Read before the drag starts, because param answers with the dragged value from then on and
    // the old one is needed for the undo step.
    const nlohmann::json beforeDrag = document->param("clump", "strength");
    ASSERT_FALSE(document->modified);

    for (double value : {0.2, 0.3, 0.4})
        ASSERT_EQ(document->setParam("clump", "strength", value, false), "");
    EXPECT_EQ(hooks.previews, 3);
    // The three dragged values reached the hook but neither the graph nor the session; param still
    // answers 0.4 because it looks at the pending value first.
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(sessionGraph(*document), sessionText);
    EXPECT_EQ(document->param("clump", "strength"), 0.4);
    // A pending drag already counts as an unsaved change, although the graph is untouched.
    EXPECT_TRUE(document->modified);

    // Lands the pending 0.4: graph and session are written, the commit hook runs once and one step
    // is recorded.
    ASSERT_EQ(document->recordParamChange("clump", "strength", beforeDrag, 0.4), "");
    EXPECT_EQ(hooks.commits, 1);
    EXPECT_FALSE(document->pendingParam().active);
    EXPECT_EQ(document->param("clump", "strength"), 0.4);
    // The arguments match the defaults of dump: one line, with non-ASCII characters left
    // unescaped. The comparison is by text, so formatting and key order count too.
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    ASSERT_EQ(document->undoSteps().size(), 1u);
    // The step starts at the value before the whole drag, not at 0.3, so one undo takes back all
    // three moves.
    EXPECT_EQ(document->undoSteps()[0].before, beforeDrag);

    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->param("clump", "strength"), beforeDrag);
    EXPECT_EQ(document->redoText(), "Redo clump.strength");
}

TEST(GroomDocumentParams, ADeclinedValueEndsThePreviewAndIsWritten) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    ASSERT_EQ(document->setParam("clump", "strength", 0.2, false), "");
    // The drag is active with 0.2 when the preview starts to decline.
    hooks.take = false;
    ASSERT_EQ(document->setParam("clump", "strength", 0.3, false), "");
    EXPECT_FALSE(document->pendingParam().active);
    // Ending the preview runs the commit hook even though the change came in as a drag; 0.3 goes
    // straight to the graph, without a step.
    EXPECT_EQ(hooks.commits, 1);
    EXPECT_EQ(document->param("clump", "strength"), 0.3);
    EXPECT_TRUE(document->undoSteps().empty());
}

TEST(GroomDocumentParams, ACommitAfterADragWritesTheDragFirstAndRecordsOnlyAChange) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    // The committed value is the last dragged one: written, and nothing to record.
    ASSERT_EQ(document->setParam("clump", "strength", 0.3, false), "");
    ASSERT_EQ(document->setParam("clump", "strength", 0.3, true), "");
    EXPECT_EQ(hooks.commits, 1);
    EXPECT_FALSE(document->pendingParam().active);
    EXPECT_EQ(document->param("clump", "strength"), 0.3);
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    // The drag lands first, so the commit compares 0.3 with 0.3 and finds no change.
    EXPECT_TRUE(document->undoSteps().empty());

    // Another value: recorded from the last dragged one.
    ASSERT_EQ(document->setParam("clump", "strength", 0.4, false), "");
    ASSERT_EQ(document->setParam("clump", "strength", 0.6, true), "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    // The pending 0.4 was written before 0.6 was compared with it, so undoing would lead to 0.4
    // and not to the 0.3 from before this drag. A caller that wants the whole drag in one step
    // uses recordParamChange.
    EXPECT_EQ(document->undoSteps()[0].before, 0.4);
    EXPECT_EQ(document->undoSteps()[0].after, 0.6);
    EXPECT_EQ(document->param("clump", "strength"), 0.6);
}

TEST(GroomDocumentParams, BooleansAndTextsAreNeverPreviewed) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    ASSERT_EQ(document->setParam("clump", "centersFrom", "inputPoints", false), "");
    // A text skips the hook and is written at once, but as an uncommitted change it still makes no
    // step.
    EXPECT_EQ(hooks.previews, 0);
    EXPECT_EQ(document->param("clump", "centersFrom"), "inputPoints");
    EXPECT_TRUE(document->undoSteps().empty());
    // Committed: one step; the same value again: none.
    ASSERT_EQ(document->setParam("clump", "centersFrom", "pick", true), "");
    // Cleared by hand so that the repeated commit can be seen to leave the flag alone.
    document->modified = false;
    ASSERT_EQ(document->setParam("clump", "centersFrom", "pick", true), "");
    EXPECT_EQ(document->undoSteps().size(), 1u);
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentParams, TouchingAnotherParameterLandsTheDrag) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    ASSERT_EQ(document->setParam("clump", "strength", 0.5, false), "");
    ASSERT_EQ(document->setParam("noise", "amplitude", 0.1, false), "");
    // The commit comes from landing clump.strength; noise.amplitude has become the pending drag.
    // Landing writes the old drag but records nothing for it.
    EXPECT_EQ(hooks.commits, 1);
    EXPECT_EQ(document->param("clump", "strength"), 0.5);
    EXPECT_TRUE(document->pendingParam().active);
    EXPECT_EQ(document->pendingParam().node, "noise");
    EXPECT_TRUE(document->undoSteps().empty());
}

TEST(GroomDocumentParams, KindChecksNameTheParameterAndKeepTheDrag) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    // Starts a drag on another node, which the rejected values below must not land.
    ASSERT_EQ(document->setParam("clump", "strength", 0.5, false), "");
    struct Case {
        const char* param;
        nlohmann::json value;
        const char* expected;
    };
    // An object in place of a number, the form a map takes. "level" and "steps" accept it, "count"
    // and "flag" do not.
    const nlohmann::json map = {{"colorSet", "density"}};
    // The JSON type decides, not the numeric value: 2.0 is refused for an int although it is
    // whole, while whole numbers pass in a vec3. 1e999 overflows to infinity, which is refused as
    // a float just like NaN, since JSON has no way to write either.
    const Case cases[] = {
        {"level", "much", "probe.level takes a float or a map"},
        {"level", std::strtod("1e999", nullptr), "probe.level takes a float or a map"},
        {"level", std::nan(""), "probe.level takes a float or a map"},
        {"steps", 2.0, "probe.steps takes a int or a map"},
        {"count", 2.0, "probe.count takes a int"},
        {"count", map, "probe.count takes a int"},
        {"flag", map, "probe.flag takes a bool"},
        {"label", 1, "probe.label takes a string"},
        {"offset", nlohmann::json::array({1, 2}), "probe.offset takes a vec3"},
        {"offset", nlohmann::json::array({1.0, std::nan(""), 0.0}), "probe.offset takes a vec3"},
        {"level", map, ""},
        {"steps", map, ""},
        {"count", 4, ""},
        {"offset", nlohmann::json::array({1, 2, 3}), ""},
        {"curve", {{"keys", {{0.0, 0.0}, {1.0, 1.0}}}, {"linear", true}}, ""},
    };
    for (const Case& c : cases) {
        // Copied anew for each row, because accepted rows change the graph.
        nlohmann::json graph = document->graphJson;
        EXPECT_EQ(document->setParam("probe", c.param, c.value, true), c.expected)
            << c.param << " " << c.value.dump();
        // Tests the first character: an empty expected message means that the value is accepted.
        if (*c.expected) {
            EXPECT_EQ(document->graphJson, graph) << c.param;
            // The failing cases come first: the drag of another parameter stays pending.
            EXPECT_TRUE(document->pendingParam().active) << c.param;
        } else {
            EXPECT_EQ(document->param("probe", c.param), c.value) << c.param;
        }
    }
    EXPECT_EQ(document->setParam("nobody", "strength", 1, true), "no node 'nobody'");
}

TEST(GroomDocumentParams, ARefusedValueIsAnsweredAndRecordsNothing) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    FakeHooks hooks;
    hooks.install(*document);
    nlohmann::json graph = document->graphJson;
    // Put back and handed over again: the session holds the document's graph.
    const std::string session = graph.dump(-1, ' ', false);
    // Committed: refused.
    EXPECT_EQ(document->setParam("probe", "level", 5.0, true), refusalMessage);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(sessionGraph(*document), session);
    EXPECT_TRUE(document->undoSteps().empty());

    // Dragged, and landed by the record: the refusal comes back and no step is made.
    ASSERT_EQ(document->setParam("probe", "level", 5.0, false), "");
    EXPECT_EQ(document->recordParamChange("probe", "level", 0.5, 5.0), refusalMessage);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(sessionGraph(*document), session);
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_FALSE(document->pendingParam().active);

    // Landed by another command, the refused value is dropped and the command goes on.
    ASSERT_EQ(document->setParam("probe", "level", 5.0, false), "");
    // The message belongs to the clump command alone, so the refusal of the dropped drag is not
    // reported here.
    EXPECT_EQ(document->setParam("clump", "strength", 0.2, true), "");
    // With the drag gone, param answers from the graph again, which still holds 0.5.
    EXPECT_EQ(document->param("probe", "level"), 0.5);
    EXPECT_EQ(document->param("clump", "strength"), 0.2);
    EXPECT_EQ(document->undoSteps().size(), 1u);
}

TEST(GroomDocumentParams, WithoutAPreviewEveryValueIsWrittenAtOnce) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const nlohmann::json beforeDrag = document->param("clump", "strength");
    // No hooks are installed, so nothing becomes pending and each value reaches the graph and the
    // session directly.
    ASSERT_EQ(document->setParam("clump", "strength", 0.1, false), "");
    ASSERT_EQ(document->setParam("clump", "strength", 0.2, false), "");
    EXPECT_EQ(document->param("clump", "strength"), 0.2);
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    EXPECT_TRUE(document->undoSteps().empty());
    // The value is already written; the record just adds the step, from the value the caller kept
    // to 0.2.
    ASSERT_EQ(document->recordParamChange("clump", "strength", beforeDrag, 0.2), "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoSteps()[0].before, beforeDrag);
    // Equal values before and after make no step, so the count stays at one.
    ASSERT_EQ(document->recordParamChange("clump", "strength", 0.2, 0.2), "");
    EXPECT_EQ(document->undoSteps().size(), 1u);
}

} // namespace
} // namespace velloran::app
