/*
 * Checks how GroomDocument folds nodes into a Compound with collapseNodes and takes them out again
 * with expandNodes. Sculpt edits are keyed by node path, so both commands have to rename those
 * keys along with the graph, and undo has to restore both. The remaining tests cover the names and
 * labels that a selection gives, the order in which created nodes are reported, and refusals,
 * which leave the document and the caller's output arguments unchanged.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

using namespace documenttest;

TEST(GroomDocumentCompounds, GroupingAndUngroupingCarryTheSculptEdits) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const SculptData original = sculptDataOf(*document);
    std::string compound;
    ASSERT_EQ(document->collapseNodes({"sculpt"}, &compound), "");
    EXPECT_EQ(compound, "compound");
    EXPECT_EQ(document->undoText(), "Undo group 1 node");
    const SculptData grouped = sculptDataOf(*document);
    // The same number of entries means that the edits moved and were not copied: sculpt becomes
    // compound/sculpt, and the nested key gains the same prefix.
    EXPECT_EQ(grouped.size(), original.size());
    EXPECT_EQ(grouped.at("compound/sculpt"), original.at("sculpt"));
    EXPECT_EQ(grouped.at("compound/sculpt/inner"), original.at("sculpt/inner"));

    std::vector<std::string> created = {"stale"};
    ASSERT_EQ(document->expandNodes({"compound"}, &created), "");
    EXPECT_EQ(created, std::vector<std::string>{"sculpt"});
    EXPECT_EQ(document->undoText(), "Undo ungroup compound");
    EXPECT_EQ(sculptDataOf(*document), original);
    EXPECT_EQ(document->node("compound"), nullptr);

    // The steps come off in reverse: the first undo brings the Compound and its longer keys back,
    // the second one the groom as opened.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(sculptDataOf(*document), grouped);
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(sculptDataOf(*document), original);
}

TEST(GroomDocumentCompounds, LabelsCountTheSelectionAndTheOutputMovesWithIt) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->collapseNodes({"noise", "color", "width"}), "");
    EXPECT_EQ(document->undoText(), "Undo group 3 nodes");
    std::string compound;
    // The name compound is taken by the first group, so this one becomes compound1. It holds the
    // output node, so the graph's output now has to name the Compound.
    ASSERT_EQ(document->collapseNodes({"resample", "output"}, &compound), "");
    EXPECT_EQ(compound, "compound1");
    EXPECT_EQ(document->graphJson["output"], "compound1");
    EXPECT_EQ(document->undoText(), "Undo group 2 nodes");
}

TEST(GroomDocumentCompounds, UngroupingSeveralReportsTheirNodesInTurn) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->collapseNodes({"clump"}), "");
    // The unknown name is ignored as long as another one in the selection exists.
    ASSERT_EQ(document->collapseNodes({"probe", "missing"}), "");
    std::vector<std::string> created;
    // The nodes are reported in the order of the selection, not of creation: compound1 gives
    // probe, then compound gives clump. The plain node noise is passed over and does not count in
    // the label.
    ASSERT_EQ(document->expandNodes({"compound1", "noise", "compound"}, &created), "");
    EXPECT_EQ(created, (std::vector<std::string>{"probe", "clump"}));
    EXPECT_EQ(document->undoText(), "Undo ungroup 2 compounds");
}

TEST(GroomDocumentCompounds, RefusalsLeaveTheOutputsAlone) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->collapseNodes({"clump"}), "");
    // Taken after the grouping, so the Compound is part of the state that the refusals must keep.
    const DocumentState before = stateOf(*document);
    std::string compound = "kept";
    std::vector<std::string> created = {"kept"};
    EXPECT_EQ(document->collapseNodes({}, &compound), "select the nodes to group");
    EXPECT_EQ(document->collapseNodes({"nobody"}, &compound), "nothing to collapse");
    EXPECT_EQ(document->expandNodes({"noise", "nobody"}, &created),
              "select the Compound nodes to ungroup");
    // A Compound named twice is gone on its second turn: nothing is ungrouped.
    EXPECT_EQ(document->expandNodes({"compound", "compound"}, &created),
              "no node named 'compound'");
    EXPECT_EQ(compound, "kept");
    EXPECT_EQ(created, std::vector<std::string>{"kept"});
    expectState(*document, before);
}

} // namespace
} // namespace velloran::app
