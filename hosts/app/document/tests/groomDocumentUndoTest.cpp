/*
 * Tests the undo history of a document: which changes become steps, how undo and redo write either
 * side of a step, and when the modified flag goes back to false. The steps lie in one list with a
 * position in it, and a new step cuts off those past the position. The saved state is a place in
 * that history: walking there clears the flag, and it gets out of reach when its steps are dropped
 * or when a change is made that no step holds. A memory limit drops the oldest steps. The
 * session's graph and the sculpt edits are checked alongside, as they have to move together with
 * the document's graph.
 */
#include "app/document/GroomDocument.h"

#include "app/document/undoStepBytes.h"
#include "documentFixtures.h"
#include "guides/SculptEdits.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace velloran::app {
namespace {

using namespace documenttest;

// An edit that sets the node's "ui" "x": every call a different graph.
std::string moveNode(GroomDocument& document, const std::string& node, double x) {
    // Goes through edit and so records a step with the graphs before and after, unlike
    // setNodePosition, which changes the groom without one. A name that matches no node leaves the
    // graph as it is.
    return document.edit("move " + node, [&](nlohmann::json& graph) {
        for (nlohmann::json& entry : graph["nodes"])
            if (entry["name"] == node)
                entry["ui"] = {{"x", x}, {"y", 0.0}};
    });
}

float nodeX(const GroomDocument& document, const std::string& node) {
    // Stays at -1 if nothing is written to it, a position no test here gives to a node.
    float x = -1.0f;
    float y = -1.0f;
    document.nodePosition(node, &x, &y);
    return x;
}

// The bytes the steps hold, each measured afresh.
uint64_t stepsBytes(const GroomDocument& document) {
    // Adds up the steps without relying on the total the document keeps, so the two can be checked
    // against each other.
    uint64_t bytes = 0;
    for (const UndoStep& step : document.undoSteps())
        bytes += undoStepBytes(step);
    return bytes;
}

// The graph of the groom file as a reopened document holds it.
nlohmann::json graphInFile(const std::string& path) { return GroomDocument::open(path)->graphJson; }

// Parsed rather than compared as text, so the tests compare the edits themselves and not how they
// are written down.
SculptData sculptOf(const GroomDocument& document) {
    return SculptEdits::fromJson(document.sectionText(StrokeSection::sculptData));
}

void removeSculptNode(nlohmann::json& graph) {
    nlohmann::json& nodes = graph["nodes"];
    // Goes by index and reads the size again at each pass, since an erase shortens the array and
    // would invalidate iterators into it.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]["name"] == "sculpt")
            nodes.erase(i);
}

TEST(GroomDocumentUndo, ANewStepAfterUndosDropsTheStepsThatCouldBeRedone) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(moveNode(*document, "noise", i), "");
    // Five steps less three undos leave position 2, with three steps ahead that could be redone.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->undoPosition(), 2u);
    EXPECT_EQ(document->redoText(), "Redo move noise");
    // The new step takes the place of those three: two kept plus one new make 3 steps, with the
    // position at the end.
    ASSERT_EQ(moveNode(*document, "noise", 9), "");
    EXPECT_EQ(document->undoSteps().size(), 3u);
    EXPECT_EQ(document->undoPosition(), 3u);
    // With nothing ahead, redo does nothing and still returns an empty text. The empty redoText is
    // what tells that the end is reached.
    EXPECT_EQ(document->redo(), "");
    EXPECT_EQ(document->redoText(), "");
    EXPECT_EQ(document->undoText(), "Undo move noise");
}

// The member of the node, or null; reads without adding anything to the graph.
nlohmann::json nodeMember(const GroomDocument& document, const std::string& node,
                          const std::string& key) {
    const nlohmann::json* found = document.node(node);
    return found && found->contains(key) ? found->at(key) : nlohmann::json();
}

TEST(GroomDocumentUndo, UndoAndRedoWriteEitherSideOfEveryStepKind) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    nlohmann::json opened = document->graphJson;
    // Graph step: a node without explicit params, as a command adds one.
    ASSERT_EQ(document->edit("add extra",
                             [](nlohmann::json& graph) {
                                 graph["nodes"].push_back({{"name", "extra"}, {"type", "Clump"}});
                             }),
              "");
    // Parameter step: "strength" had no explicit value, so undo erases the key.
    ASSERT_EQ(document->setParam("extra", "strength", 0.25, true), "");
    // pushUndo records a step without applying it, so both sides are filled in by hand. The graph
    // does not show the bypass yet; the undo and redo below are what write it.
    UndoStep bypass;
    bypass.node = "clump";
    bypass.param = "bypass";
    bypass.bypass = true;
    bypass.before = false;
    bypass.after = true;
    document->pushUndo(bypass);
    auto stroke = std::make_shared<StrokeEdit>();
    stroke->label = "part";
    // The first pair is the text after the stroke and the second the text before it, each with a
    // flag that it is set. Undo therefore gives the empty text and redo the one with "lines".
    stroke->section(StrokeSection::partData) = {true, "{\"lines\":[]}", true, ""};
    UndoStep strokeStep;
    strokeStep.label = "part";
    strokeStep.stroke = stroke;
    document->pushUndo(strokeStep);
    // The label of a pushed step is shown as it stands, without the word "stroke" added to it.
    EXPECT_EQ(document->undoText(), "Undo part");

    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->sectionText(StrokeSection::partData), "");
    EXPECT_EQ(document->undoText(), "Undo clump.bypass");
    ASSERT_EQ(document->undo(), "");
    // Undo writes the recorded false into the node instead of removing the member.
    EXPECT_EQ(nodeMember(*document, "clump", "bypass"), false);
    EXPECT_EQ(document->undoText(), "Undo extra.strength");
    ASSERT_EQ(document->undo(), "");
    // The node was added without "params". Undo erases the "strength" key but leaves the empty
    // object that setting it had created.
    EXPECT_EQ(nodeMember(*document, "extra", "params"), nlohmann::json::object());
    EXPECT_EQ(document->undoText(), "Undo add extra");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->node("extra"), nullptr);
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));

    // Cleared by hand to show that an undo at the start of the history, which has nothing to do,
    // does not touch the flag.
    document->modified = false;
    EXPECT_EQ(document->undo(), "");
    EXPECT_FALSE(document->modified);
    EXPECT_EQ(document->undoText(), "");

    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(document->redo(), "") << i;
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->param("extra", "strength"), 0.25);
    EXPECT_EQ(nodeMember(*document, "clump", "bypass"), true);
    EXPECT_EQ(document->sectionText(StrokeSection::partData), "{\"lines\":[]}");
    // Graph, parameter and bypass steps each change the graph the session works with, so its copy
    // is compared again once the four redos are through.
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    EXPECT_NE(document->graphJson, opened);
}

TEST(GroomDocumentUndo, AFailedChangeOrARefusedGraphLeavesEverythingAsItWas) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    nlohmann::json before = document->graphJson;

    // The nodes are cleared before the exception, so a change function let loose on the live graph
    // would leave it empty.
    EXPECT_EQ(document->edit("throw",
                             [](nlohmann::json& graph) {
                                 graph["nodes"].clear();
                                 throw std::runtime_error("the change failed");
                             }),
              "the change failed");
    EXPECT_EQ(document->graphJson, before);

    // Here the function succeeds and the refusal comes from the session, when it is handed the
    // graph with a probe level of 5.0.
    std::string refused = document->edit("refused", [](nlohmann::json& graph) {
        for (nlohmann::json& node : graph["nodes"])
            if (node["name"] == "probe")
                node["params"]["level"] = 5.0;
    });
    EXPECT_EQ(refused, refusalMessage);
    EXPECT_EQ(document->graphJson, before);
    // Handed over again: the session holds the document's graph.
    EXPECT_EQ(sessionGraph(*document), before.dump(-1, ' ', false));
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocumentUndo, RenamingASculptNodeCarriesItsEditsAndTheShotLayer) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // The shot layer refers to a node by name, so a rename has to carry it along or it would point
    // to a node that is gone.
    document->session().setShotLayer("sculpt");
    SculptData original = sculptOf(*document);
    nlohmann::json before = document->graphJson;

    // Empty when edit is called and filled while the change runs. It works because edit reads the
    // list after the change, through a reference and not a copy.
    GroomDocument::Renames renames;
    ASSERT_EQ(document->edit(
                  "rename sculpt",
                  [&](nlohmann::json& graph) {
                      for (nlohmann::json& node : graph["nodes"])
                          if (node["name"] == "sculpt")
                              node["name"] = "shape";
                      renames.emplace_back("sculpt", "shape");
                  },
                  renames),
              "");
    SculptData renamed = sculptOf(*document);
    EXPECT_EQ(renamed.count("sculpt"), 0u);
    // The key of the node itself and the nested key that starts with its name both move:
    // "sculpt/inner" becomes "shape/inner" with its edits untouched.
    EXPECT_EQ(renamed.at("shape"), original.at("sculpt"));
    EXPECT_EQ(renamed.at("shape/inner"), original.at("sculpt/inner"));
    EXPECT_EQ(document->session().shotLayer(), "shape");
    EXPECT_EQ(document->undoText(), "Undo rename sculpt");

    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(sculptOf(*document), original);
    EXPECT_EQ(document->graphJson, before);
    // The shot layer is no part of the step.
    EXPECT_EQ(document->session().shotLayer(), "shape");
}

TEST(GroomDocumentUndo, RemovingASculptNodeDropsItsEditsInTheSameStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    document->session().setShotLayer("sculpt");
    SculptData original = sculptOf(*document);
    ASSERT_EQ(document->edit("remove sculpt", removeSculptNode), "");
    EXPECT_TRUE(sculptOf(*document).empty());
    // The layer's node no longer exists, so the name is cleared together with it.
    EXPECT_EQ(document->session().shotLayer(), "");
    // Graph and sculpt edits share one step. Two steps would let a single undo bring back the node
    // without its edits.
    EXPECT_EQ(document->undoSteps().size(), 1u);
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(sculptOf(*document), original);
    ASSERT_EQ(document->redo(), "");
    EXPECT_TRUE(sculptOf(*document).empty());
}

TEST(GroomDocumentUndo, ModifiedFollowsWhetherUndoAndRedoReachTheSavedState) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // The file the document must equal whenever it counts as unmodified: first the opened one,
    // later the last one saved.
    std::string fileOfRecord = folder.file("test.groom");
    // Grows with each edit, so no two edits write the same position and a wrong state cannot pass
    // for the saved one.
    double x = 0;
    // The table below holds references to these functions, so they are named objects that outlive
    // it.
    const std::function<void()> editing = [&] { ASSERT_EQ(moveNode(*document, "clump", ++x), ""); };
    const std::function<void()> saving = [&] {
        fileOfRecord = folder.file("saved.groom");
        document->save(fileOfRecord);
    };
    const std::function<void()> undoing = [&] { ASSERT_EQ(document->undo(), ""); };
    const std::function<void()> redoing = [&] { ASSERT_EQ(document->redo(), ""); };
    // By position: the save is at 2, so the flag clears there and not at 0, 1 or 3. An edit made
    // from 1 then drops the old steps 2 and 3. The new position 2 is another state and stays
    // modified until it is saved itself.
    const struct {
        const char* what;
        const std::function<void()>& command;
        bool modified;
    } sitting[] = {
        {"edit 1", editing, true},
        {"undo back to the opened file", undoing, false},
        {"redo 1", redoing, true},
        {"edit 2", editing, true},
        {"save at 2", saving, false},
        {"edit 3", editing, true},
        {"undo back to the save", undoing, false},
        {"undo past the save", undoing, true},
        {"undo to the opened state, which the file no longer holds", undoing, true},
        {"redo 1", redoing, true},
        {"redo to the save", redoing, false},
        {"redo past the save", redoing, true},
        {"undo back to the save again", undoing, false},
        {"undo past the save again", undoing, true},
        {"an edit dropping the branch that holds the save", editing, true},
        {"undo", undoing, true},
        {"undo to the start", undoing, true},
        {"redo", redoing, true},
        {"redo to the new edit", redoing, true},
        {"save the new edit", saving, false},
        {"undo from it", undoing, true},
        {"redo to it", redoing, false},
    };
    for (const auto& step : sitting) {
        SCOPED_TRACE(step.what);
        step.command();
        EXPECT_EQ(document->modified, step.modified);
        // The flag alone could be wrong in both directions, so an unmodified document is also
        // compared with the graph read back from its file.
        if (!step.modified) {
            EXPECT_EQ(document->graphJson, graphInFile(fileOfRecord));
        }
    }
}

TEST(GroomDocumentUndo, AChangeNoStepHoldsLeavesTheSavedStateOutOfReach) {
    // These changes go into the groom without a step. Position 0 looks like the opened file in the
    // history but no longer has the same content.
    const struct {
        const char* what;
        std::function<void(GroomDocument&)> change;
    } cases[] = {
        {"node position", [](GroomDocument& d) { d.setNodePosition("clump", 5.0f, 5.0f); }},
        {"backdrop", [](GroomDocument& d) { d.setBackdropRect(0, 10.0, 10.0, 300.0, 200.0); }},
        {"scalp following",
         [](GroomDocument& d) { d.setFollowScalp(!d.session().groom().followScalp); }},
        {"scale mode",
         [](GroomDocument& d) {
             const ScaleMode mode = d.session().groom().scaleSource;
             // Chosen to differ from the current mode, because setting the same one again would be
             // no change.
             d.setScaleMode(mode == ScaleMode::off ? ScaleMode::area : ScaleMode::off);
         }},
        {"markers", [](GroomDocument& d) { d.setMarkers({}); }},
        {"references", [](GroomDocument& d) { d.setReferences(R"({"photos":[]})"); }},
        {"a drag the undo cuts short",
         [](GroomDocument& d) { ASSERT_EQ(d.setParam("clump", "randomness", 0.9, false), ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
        // Recorded before the other change, so that there is a step to undo and the history can
        // walk back to its start.
        ASSERT_EQ(document->setParam("clump", "strength", 0.3, true), "");
        c.change(*document);
        // Undo takes the strength back; the change stays, so the groom is not the file.
        ASSERT_EQ(document->undo(), "");
        EXPECT_TRUE(document->modified);
        // Reaching the start a second time must not clear the flag either.
        ASSERT_EQ(document->redo(), "");
        ASSERT_EQ(document->undo(), "");
        EXPECT_TRUE(document->modified);
    }

    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openCommandGroom(folder);
    // The text is the document's own graph, yet replacing it counts as a change and empties the
    // history. The undo after it has nothing to take back.
    ASSERT_EQ(document->replaceGraph(document->graphJson.dump()), "");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->undo(), "");
    EXPECT_TRUE(document->modified) << "the history went with the replaced graph";
}

TEST(GroomDocumentUndo, ADragRecordedAsOneStepUndoesBackToTheSavedState) {
    // Runs the same drag twice: once with each value written to the graph, once with a hook that
    // returns true and leaves it pending. The history has to come out the same.
    for (const bool previewed : {false, true}) {
        SCOPED_TRACE(previewed ? "previewed" : "written at each step");
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openTestGroom(folder);
        const nlohmann::json opened = document->graphJson;
        if (previewed)
            document->previewHook = [](const std::string&, const std::string&,
                                       const nlohmann::json&) { return true; };
        // Read before the drag begins, since it is the value undo has to write back and the
        // document could not supply it afterwards.
        const nlohmann::json before = document->param("clump", "strength");
        for (const double value : {0.4, 0.5, 0.6})
            ASSERT_EQ(document->setParam("clump", "strength", value, false), "");
        // The three unfinished values left no steps. This records the whole drag as one, from the
        // value before it to 0.6, so a single undo is enough.
        ASSERT_EQ(document->recordParamChange("clump", "strength", before, 0.6), "");
        EXPECT_TRUE(document->modified);
        ASSERT_EQ(document->undo(), "");
        EXPECT_FALSE(document->modified);
        EXPECT_EQ(document->graphJson, opened);
        ASSERT_EQ(document->redo(), "");
        EXPECT_TRUE(document->modified);
    }
}

TEST(GroomDocumentUndo, ALongSittingStaysUnderTheMemoryBoundAndUndoesTheStepsKept) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    // 256 shifted left by 20 bits is 268,435,456 bytes, or 256 MiB.
    EXPECT_EQ(document->undoMemoryLimit(), uint64_t{256} << 20);
    ASSERT_EQ(moveNode(*document, "noise", 1), "");
    // The size is measured on this second step, because the first one starts from the graph as
    // created, before moveNode has set a position.
    ASSERT_EQ(moveNode(*document, "noise", 2), "");
    // Every step past the first holds the same graphs but for one number.
    const uint64_t stepBytes = undoStepBytes(document->undoSteps().back());
    constexpr std::size_t fits = 20;
    // Room for 20 and a half steps. The half takes up small differences in size and is too little
    // for a 21st step.
    const uint64_t limit = fits * stepBytes + stepBytes / 2;
    document->setUndoMemoryLimit(limit);

    constexpr int edits = 300;
    uint64_t unbounded = 0;
    for (int i = 3; i <= edits; ++i) {
        ASSERT_EQ(moveNode(*document, "noise", i), "");
        unbounded += undoStepBytes(document->undoSteps().back());
        // Checked after each edit and not just at the end, so the history may not grow past the
        // limit even for a moment between two edits.
        ASSERT_LE(stepsBytes(*document), limit) << "after edit " << i;
    }
    // Makes sure the test means something: 298 edits would need about 298 steps' worth of memory,
    // against a limit of 20.5.
    ASSERT_GT(unbounded, 10 * limit);
    ASSERT_EQ(document->undoSteps().size(), fits);
    // The total the document keeps must still match the steps after nearly 300 were added and most
    // of them dropped.
    EXPECT_EQ(document->undoMemory(), stepsBytes(*document));
    // The measure holds at least both graphs' compact texts for every step.
    uint64_t texts = 0;
    for (const UndoStep& step : document->undoSteps())
        texts += step.graphBefore.dump().size() + step.graphAfter.dump().size();
    EXPECT_GE(document->undoMemory(), texts);

    // The oldest went first: the steps kept undo back to the edit before them.
    for (std::size_t i = 0; i < fits; ++i) {
        EXPECT_EQ(document->undoText(), "Undo move noise");
        ASSERT_EQ(document->undo(), "");
    }
    // 300 less 20 is 280, the position before the oldest step kept, which is edit 281.
    EXPECT_EQ(nodeX(*document, "noise"), float(edits - int(fits)));
    EXPECT_EQ(document->undoText(), "");
    EXPECT_TRUE(document->modified) << "the new groom's state went with the oldest steps";
    for (std::size_t i = 0; i < fits; ++i)
        ASSERT_EQ(document->redo(), "");
    // Going through the kept steps in both directions drops none of them, so redo gets back to
    // edit 300.
    EXPECT_EQ(nodeX(*document, "noise"), float(edits));
}

TEST(GroomDocumentUndo, TheSavedStateStaysReachableUntilTheBoundDropsIt) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string path = folder.file("saved.groom");
    // Six steps less two undos put the save at position 4. The two redos then lead to position 6,
    // two steps past it.
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(moveNode(*document, "clump", i), "");
    ASSERT_EQ(document->undo(), "");
    ASSERT_EQ(document->undo(), "");
    document->save(path);
    ASSERT_EQ(document->redo(), "");
    ASSERT_EQ(document->redo(), "");

    // Room for the two steps after the save: the four before it go, the saved state stays.
    const std::deque<UndoStep>& steps = document->undoSteps();
    // The sizes of the fifth and sixth step, measured while both are still in the list. Setting a
    // lower limit drops steps at once, without waiting for the next edit.
    document->setUndoMemoryLimit(undoStepBytes(steps[4]) + undoStepBytes(steps[5]));
    ASSERT_EQ(steps.size(), 2u);
    // Two undos lead from x = 6 to x = 4, the saved state, which is now the start of the history.
    ASSERT_EQ(document->undo(), "");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->undoText(), "");
    EXPECT_FALSE(document->modified);
    EXPECT_EQ(document->graphJson, graphInFile(path));

    // Room for one step: the saved state goes with the step after it.
    ASSERT_EQ(document->redo(), "");
    ASSERT_EQ(document->redo(), "");
    // The list was shortened, so index 1 is now the sixth step. Dropping the fifth also drops the
    // way back to the save, and undo ends at x = 5.
    document->setUndoMemoryLimit(undoStepBytes(steps[1]));
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(document->undo(), "");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(nodeX(*document, "clump"), 5.0f);

    // A step larger than the bound stays, so that the last change can be undone.
    document->setUndoMemoryLimit(1);
    // Any step is larger than one byte, so each new step pushes out the one before it but stays
    // itself. Undoing 8 therefore gives 7, and no further undo is left.
    ASSERT_EQ(moveNode(*document, "clump", 7), "");
    ASSERT_EQ(moveNode(*document, "clump", 8), "");
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(nodeX(*document, "clump"), 7.0f);
}

// Records one step on the test groom; afterwards the step is applied.
struct RecordedStep {
    const char* kind;
    std::function<void(GroomDocument&)> record;
};

TEST(GroomDocumentUndo, ARefusedUndoOrRedoChangesNothing) {
    const RecordedStep steps[] = {
        {"parameter",
         [](GroomDocument& document) {
             ASSERT_EQ(document.setParam("clump", "strength", 0.3, true), "");
         }},
        {"bypass",
         [](GroomDocument& document) {
             UndoStep bypass;
             bypass.node = "clump";
             bypass.param = "bypass";
             bypass.bypass = true;
             bypass.before = false;
             bypass.after = true;
             document.pushUndo(bypass);
             // The pushed step is recorded but not yet written to the graph. One undo and one redo
             // apply it, so that it starts out like the other kinds.
             ASSERT_EQ(document.undo(), "");
             ASSERT_EQ(document.redo(), "");
         }},
        {"graph", [](GroomDocument& document) { ASSERT_EQ(moveNode(document, "clump", 80), ""); }},
        {"graph with sculpt edits",
         [](GroomDocument& document) {
             // The one kind that changes a section as well as the graph. A refusal has to leave
             // the sculpt edits alone too.
             ASSERT_EQ(document.edit("remove sculpt", removeSculptNode), "");
         }},
    };
    for (const RecordedStep& step : steps) {
        SCOPED_TRACE(step.kind);
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openTestGroom(folder);
        step.record(*document);
        ASSERT_EQ(document->undoPosition(), 1u);
        nlohmann::json graphAfter = document->graphJson;
        SculptData sculptAfter = sculptOf(*document);
        // Cleared by hand, so that a refused undo which marks the document as modified would be
        // noticed.
        document->modified = false;

        {
            // The probe's level 0.5 is now refused: so is every graph holding it.
            ScopedRefusalLimit refusing(0.25);
            // The limit of 0.25 lies below the probe's 0.5 and holds until the end of this block.
            // The step itself does not touch the level; the refusal comes from handing over the
            // whole graph.
            EXPECT_EQ(document->undo(), refusalMessage);
        }
        EXPECT_EQ(document->graphJson, graphAfter);
        // The session was offered the other graph and refused it, so it must be holding the
        // document's current one again.
        EXPECT_EQ(sessionGraph(*document), graphAfter.dump(-1, ' ', false));
        EXPECT_EQ(sculptOf(*document), sculptAfter);
        EXPECT_EQ(document->undoPosition(), 1u);
        EXPECT_FALSE(document->modified);

        // The same undo succeeds with the limit lifted, so the refusal neither used up nor damaged
        // the step.
        ASSERT_EQ(document->undo(), "");
        nlohmann::json graphBefore = document->graphJson;
        SculptData sculptBefore = sculptOf(*document);
        document->modified = false;
        {
            // Now the other direction: redo must keep the earlier graph, the sculpt edits and
            // position 0 when it is refused.
            ScopedRefusalLimit refusing(0.25);
            EXPECT_EQ(document->redo(), refusalMessage);
        }
        EXPECT_EQ(document->graphJson, graphBefore);
        EXPECT_EQ(sessionGraph(*document), graphBefore.dump(-1, ' ', false));
        EXPECT_EQ(sculptOf(*document), sculptBefore);
        EXPECT_EQ(document->undoPosition(), 0u);
        EXPECT_FALSE(document->modified);
        // Redo works once the limit is gone and gives exactly the graph that was there before the
        // first refusal.
        EXPECT_EQ(document->redo(), "");
        EXPECT_EQ(document->graphJson, graphAfter);
    }
}

} // namespace
} // namespace velloran::app
