#include "app/document/GroomDocument.h"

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
    return document.edit("move " + node, [&](nlohmann::json& graph) {
        for (nlohmann::json& entry : graph["nodes"])
            if (entry["name"] == node)
                entry["ui"] = {{"x", x}, {"y", 0.0}};
    });
}

SculptData sculptOf(const GroomDocument& document) {
    return SculptEdits::fromJson(document.sectionText(StrokeSection::sculptData));
}

void removeSculptNode(nlohmann::json& graph) {
    nlohmann::json& nodes = graph["nodes"];
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]["name"] == "sculpt")
            nodes.erase(i);
}

TEST(GroomDocumentUndo, ANewStepAfterUndosDropsTheStepsThatCouldBeRedone) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(moveNode(*document, "noise", i), "");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->undoPosition(), 2u);
    EXPECT_EQ(document->redoText(), "Redo move noise");
    ASSERT_EQ(moveNode(*document, "noise", 9), "");
    EXPECT_EQ(document->undoSteps().size(), 3u);
    EXPECT_EQ(document->undoPosition(), 3u);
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
    UndoStep bypass;
    bypass.node = "clump";
    bypass.param = "bypass";
    bypass.bypass = true;
    bypass.before = false;
    bypass.after = true;
    document->pushUndo(bypass);
    auto stroke = std::make_shared<StrokeEdit>();
    stroke->label = "part";
    stroke->section(StrokeSection::partData) = {true, "{\"lines\":[]}", true, ""};
    UndoStep strokeStep;
    strokeStep.label = "part";
    strokeStep.stroke = stroke;
    document->pushUndo(strokeStep);
    EXPECT_EQ(document->undoText(), "Undo part");

    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->sectionText(StrokeSection::partData), "");
    EXPECT_EQ(document->undoText(), "Undo clump.bypass");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(nodeMember(*document, "clump", "bypass"), false);
    EXPECT_EQ(document->undoText(), "Undo extra.strength");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(nodeMember(*document, "extra", "params"), nlohmann::json::object());
    EXPECT_EQ(document->undoText(), "Undo add extra");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->node("extra"), nullptr);
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));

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
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    EXPECT_NE(document->graphJson, opened);
}

TEST(GroomDocumentUndo, AFailedChangeOrARefusedGraphLeavesEverythingAsItWas) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    nlohmann::json before = document->graphJson;

    EXPECT_EQ(document->edit("throw",
                             [](nlohmann::json& graph) {
                                 graph["nodes"].clear();
                                 throw std::runtime_error("the change failed");
                             }),
              "the change failed");
    EXPECT_EQ(document->graphJson, before);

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
    document->session().setShotLayer("sculpt");
    SculptData original = sculptOf(*document);
    nlohmann::json before = document->graphJson;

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
    EXPECT_EQ(document->session().shotLayer(), "");
    EXPECT_EQ(document->undoSteps().size(), 1u);
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(sculptOf(*document), original);
    ASSERT_EQ(document->redo(), "");
    EXPECT_TRUE(sculptOf(*document).empty());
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
             ASSERT_EQ(document.undo(), "");
             ASSERT_EQ(document.redo(), "");
         }},
        {"graph", [](GroomDocument& document) { ASSERT_EQ(moveNode(document, "clump", 80), ""); }},
        {"graph with sculpt edits",
         [](GroomDocument& document) {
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
        document->modified = false;

        {
            // The probe's level 0.5 is now refused: so is every graph holding it.
            ScopedRefusalLimit refusing(0.25);
            EXPECT_EQ(document->undo(), refusalMessage);
        }
        EXPECT_EQ(document->graphJson, graphAfter);
        EXPECT_EQ(sessionGraph(*document), graphAfter.dump(-1, ' ', false));
        EXPECT_EQ(sculptOf(*document), sculptAfter);
        EXPECT_EQ(document->undoPosition(), 1u);
        EXPECT_FALSE(document->modified);

        ASSERT_EQ(document->undo(), "");
        nlohmann::json graphBefore = document->graphJson;
        SculptData sculptBefore = sculptOf(*document);
        document->modified = false;
        {
            ScopedRefusalLimit refusing(0.25);
            EXPECT_EQ(document->redo(), refusalMessage);
        }
        EXPECT_EQ(document->graphJson, graphBefore);
        EXPECT_EQ(sessionGraph(*document), graphBefore.dump(-1, ' ', false));
        EXPECT_EQ(sculptOf(*document), sculptBefore);
        EXPECT_EQ(document->undoPosition(), 0u);
        EXPECT_FALSE(document->modified);
        EXPECT_EQ(document->redo(), "");
        EXPECT_EQ(document->graphJson, graphAfter);
    }
}

} // namespace
} // namespace velloran::app
