/*
 * Tests how a document turns strokes into undo steps, whether they change data sections, guides,
 * the node graph or the texels of a map. Each test opens a fresh groom in its own temporary
 * folder, commits an edit and checks the returned text, which is empty unless something was
 * refused or failed. A state taken with stateOf before a refused call is compared by expectState
 * after it, so a half-applied change shows up. The texture tests also read the image back from
 * disk, because committing or undoing a stroke writes it at once. The last tests compare the
 * document's channel flow with a report computed afresh from the same graph.
 */
#include "app/document/GroomDocument.h"

#include "../../../../core/strands/tests/fullDisk.h"
#include "documentFixtures.h"
#include "graph/channelFlow.h"
#include "guides/GuideHierarchy.h"
#include "images/decodeImage.h"
#include "images/writePng.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/replaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;
namespace fs = std::filesystem;

// Fills in just the text after the stroke. Undo still brings the earlier text back in the tests
// below, so the commit has to supply the side before the stroke.
StrokeEdit strokeOf(const std::string& label,
                    const std::vector<std::pair<StrokeSection, std::string>>& sections) {
    StrokeEdit edit;
    edit.label = label;
    for (const auto& [section, text] : sections)
        edit.setAfter(section, std::string(text));
    return edit;
}

// Differs from the parts data the test groom opens with, so writing it counts as a change and
// records a step.
const std::string newParts = R"({"parts":[]})";

// Swaps the hierarchy while the groom is still a file description, so the document opens with
// guides 1, 2 and 3 and an empty history.
std::unique_ptr<GroomDocument> openThreeGuideGroom(const TemporaryFolder& folder) {
    return openTestGroom(folder, [](GroomFile& file) { file.hierarchy = primaryGuidesText(); });
}

// The first texel of the mask's paint whitened, recorded as an edit.
StrokeEdit whitenedMask(GroomDocument& document) {
    // The last argument is the side of a blank paint for a map without an image. The mask has an
    // image, so 0 does no harm here.
    std::shared_ptr<TexturePaint> paint = document.paintTexture("mask", 1, 0);
    // The stamp has to lie between beginEdit and takeEdit: the edit taken afterwards is what the
    // document needs to put the texel back on undo and whiten it again on redo.
    paint->beginEdit();
    paint->stamp({{0, 1.0f}}, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 1);
    StrokeEdit edit;
    edit.label = "paint";
    edit.textureMap = "mask";
    edit.texturePaint = paint->takeEdit();
    return edit;
}

// A missing or unreadable image gives -1, which lies outside the 0 to 1 range of a decoded texel
// and so cannot match an expected value.
float firstMaskTexel(const TemporaryFolder& folder) {
    std::unique_ptr<Texture::Image> image = decodeImage(folder.file("masks/mask.png"));
    return image ? image->pixels[0] : -1.0f;
}

// Binary mode keeps the bytes free of newline translation, so two results compare exactly. A file
// that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GroomDocumentStrokes, OnlyEditsThatChangeSomethingAreSteps) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    EXPECT_EQ(document->commitStroke(StrokeEdit()), "");
    // "[1]" is valid JSON but an array. The graph part is passed over without an error, and since
    // the stroke holds nothing else, no step is recorded.
    EXPECT_EQ(document->commitStroke(strokeOf("odd", {{StrokeSection::graph, "[1]"}})), "")
        << "a graph that is no object is all it changed";
    expectState(*document, before);

    // A texture map alone, with no texels, is a step.
    StrokeEdit named;
    // The label stays empty, so the undo text has just the word "stroke" where a labelled edit
    // would read "Undo comb stroke".
    named.textureMap = "mask";
    EXPECT_EQ(document->commitStroke(std::move(named)), "");
    EXPECT_EQ(document->undoText(), "Undo stroke");
    EXPECT_TRUE(document->modified);
}

TEST(GroomDocumentStrokes, SectionEditsAreStepsWhenTheTextChanges) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    // The function runs but leaves the text as it was, and equal text is not a step.
    EXPECT_EQ(document->editSection("same", StrokeSection::partData, [](std::string&) {}), "");
    // The text is already overwritten when the exception comes, so this shows that the new text is
    // taken over only after the function returns. The exception's message becomes the return
    // value.
    EXPECT_EQ(document->editSection("throws", StrokeSection::partData,
                                    [](std::string& text) {
                                        text = "changed";
                                        throw std::runtime_error("the parts are locked");
                                    }),
              "the parts are locked");
    EXPECT_EQ(document->clearSculptEdits("clump"), "") << "a node without edits";
    expectState(*document, before);

    ASSERT_EQ(document->editSection("part", StrokeSection::partData,
                                    [](std::string& text) { text = newParts; }),
              "");
    EXPECT_EQ(document->undoText(), "Undo part stroke");
    EXPECT_EQ(document->sectionText(StrokeSection::partData), newParts);
    // The name is matched as a whole key: "sculpt" loses its edits, while "sculpt/inner" is a key
    // of its own and stays.
    ASSERT_EQ(document->clearSculptEdits("sculpt"), "");
    EXPECT_EQ(document->undoText(), "Undo clear sculpt edits stroke");
    EXPECT_EQ(sculptDataOf(*document).count("sculpt"), 0u);
    EXPECT_EQ(sculptDataOf(*document).count("sculpt/inner"), 1u) << "nested nodes keep theirs";
    // Two steps were recorded, so two undos lead back to position 0. Both labels stay in the
    // expected list, because undone steps are kept for redo.
    ASSERT_EQ(document->undo(), "");
    ASSERT_EQ(document->undo(), "");
    // Back at the opened file: nothing to save.
    expectState(
        *document,
        {before.graph, before.sections, {"part stroke", "clear sculpt edits stroke"}, 0, false});
}

TEST(GroomDocumentStrokes, GuideEditsAreAlwaysStepsAndKeepTheSelectionTheyCan) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openThreeGuideGroom(folder);
    document->setSelection({3, 1, 2});
    // Read after setSelection, so that the checks below count just the changes the guide edits
    // make to the selection.
    uint64_t revision = document->selectionRevision;
    // An edit that does nothing still becomes a step here, unlike editSection, which compares the
    // texts. The selection keeps its revision because no selected guide went away.
    ASSERT_EQ(document->editGuides("nothing", [](GuideHierarchy&) {}), "");
    EXPECT_EQ(document->undoText(), "Undo nothing");
    EXPECT_EQ(document->selectionRevision, revision);

    // Guide 1 leaves the selection with its removal. The others keep their order, so {3, 1, 2}
    // becomes {3, 2}, and the revision goes up by one for the whole edit.
    ASSERT_EQ(
        document->editGuides("remove", [](GuideHierarchy& guides) { guides.removeGuides({1}); }),
        "");
    EXPECT_EQ(document->selectedGuides, (std::vector<uint64_t>{3, 2}));
    EXPECT_EQ(document->selectionRevision, revision + 1);
    EXPECT_EQ(document->session().currentHierarchy()->guides.size(), 2u);

    const DocumentState before = stateOf(*document);
    revision = document->selectionRevision;
    // The guides are removed before the exception, so a document that let the function work on its
    // live hierarchy would be left with none of the two.
    EXPECT_EQ(document->editGuides("refused",
                                   [](GuideHierarchy& guides) {
                                       guides.removeGuides({2, 3});
                                       throw std::invalid_argument("no, keep them");
                                   }),
              "no, keep them");
    expectState(*document, before);
    EXPECT_EQ(document->selectedGuides, (std::vector<uint64_t>{3, 2}));
    EXPECT_EQ(document->selectionRevision, revision);
    // This undo takes back the removal of guide 1, which also shows that the refused edit left no
    // step on top of it.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->session().currentHierarchy()->guides.size(), 3u);
}

TEST(GroomDocumentStrokes, AGraphThatIsNoObjectLeavesTheDragPending) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // A hook that returns true takes over showing the value, so the drag stays pending instead of
    // being written to the graph at each step.
    document->previewHook = [](const std::string&, const std::string&, const json&) {
        return true;
    };
    // The last argument, false, says the drag is not finished: no undo step is recorded yet.
    ASSERT_EQ(document->setParam("probe", "level", 0.75, false), "");
    const json graph = document->graphJson;
    // "{nope" does not parse, so the graph part is dropped while the parts are committed. The call
    // still returns an empty text, and a graph that brings nothing must not end the user's drag.
    ASSERT_EQ(document->commitStroke(strokeOf(
                  "comb", {{StrokeSection::partData, newParts}, {StrokeSection::graph, "{nope"}})),
              "");
    EXPECT_TRUE(document->pendingParam().active);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(document->sectionText(StrokeSection::partData), newParts);
    ASSERT_EQ(document->undoSteps().size(), 1u);
    // With this flag off, undo leaves the graph alone and restores just the sections.
    EXPECT_FALSE(document->undoSteps()[0].graph);
    EXPECT_EQ(document->undoText(), "Undo comb stroke");
}

TEST(GroomDocumentStrokes, AGraphSectionLandsTheDragAndIsPartOfTheStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    document->previewHook = [](const std::string&, const std::string&, const json&) {
        return true;
    };
    // Both values are read before the drag and the stroke, as the targets that undo has to reach.
    const json strength = document->param("clump", "strength");
    const std::string parts = document->sectionText(StrokeSection::partData);
    ASSERT_EQ(document->setParam("probe", "level", 0.75, false), "");
    // The stroke's graph starts as a copy of the document's graph taken while the drag is pending,
    // with the clump's strength as its one further change.
    json changed = document->graphJson;
    for (json& node : changed["nodes"])
        if (node["name"] == "clump")
            node["params"]["strength"] = 0.125;
    ASSERT_EQ(document->commitStroke(strokeOf("shape", {{StrokeSection::partData, newParts},
                                                        {StrokeSection::graph, changed.dump()}})),
              "");
    EXPECT_FALSE(document->pendingParam().active);
    EXPECT_EQ(document->graphJson, changed);
    // The session holds its own copy of the graph, so it is compared separately: a document that
    // updated just graphJson would fail here.
    EXPECT_EQ(sessionGraph(*document), changed.dump());
    // The drag lands without a step of its own. Its value 0.75 becomes part of the graph before
    // the stroke, which is why undo below restores the strength but keeps the level.
    ASSERT_EQ(document->undoSteps().size(), 1u);
    const UndoStep& step = document->undoSteps()[0];
    EXPECT_TRUE(step.graph);
    EXPECT_EQ(step.graphAfter, changed);

    // Back to the graph with the landed drag, and the parts before the stroke.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->param("clump", "strength"), strength);
    EXPECT_EQ(document->param("probe", "level"), 0.75);
    EXPECT_EQ(document->sectionText(StrokeSection::partData), parts);
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump());
}

TEST(GroomDocumentStrokes, ARefusedGraphIsPutBackAndTheSectionsStay) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const json graph = document->graphJson;
    const std::string parts = document->sectionText(StrokeSection::partData);
    // The probe node refuses a level of 2.0, though it took 0.75 in the test above, so the session
    // turns down this otherwise valid graph.
    json refused = graph;
    for (json& node : refused["nodes"])
        if (node["name"] == "probe")
            node["params"]["level"] = 2.0;
    // A message does not mean that nothing happened: the graph goes back to what it was, but the
    // new parts are kept and get a step without a graph.
    EXPECT_EQ(document->commitStroke(strokeOf("shape", {{StrokeSection::partData, newParts},
                                                        {StrokeSection::graph, refused.dump()}})),
              refusalMessage);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(sessionGraph(*document), graph.dump());
    EXPECT_EQ(document->sectionText(StrokeSection::partData), newParts);
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_FALSE(document->undoSteps()[0].graph);
    EXPECT_TRUE(document->modified);
    // Undoing that step has to bring back the old parts without touching the graph, which was
    // already restored when the session refused the new one.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->sectionText(StrokeSection::partData), parts);
    EXPECT_EQ(document->graphJson, graph);

    // A graph alone that is refused leaves no step.
    const DocumentState before = stateOf(*document);
    // Without a section beside it, a refused graph leaves nothing to record, so the history and
    // the modified flag stay as they were.
    EXPECT_EQ(document->commitStroke(strokeOf("shape", {{StrokeSection::graph, refused.dump()}})),
              refusalMessage);
    expectState(*document, before);
}

TEST(GroomDocumentStrokes, TexturePaintIsSavedAndUndoneWithItsStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const float original = firstMaskTexel(folder);
    // The stored byte 128 decodes to 128 / 255, about 0.502. An assert, because a mask that was
    // white from the start would make the later checks meaningless.
    ASSERT_NEAR(original, 128.0f / 255.0f, 1e-6f);
    // Held from before the stroke, to be compared by address with what the document gives out
    // after it has written the file.
    std::shared_ptr<TexturePaint> paint = document->paintTexture("mask", 1, 0);
    ASSERT_EQ(document->commitStroke(whitenedMask(*document)), "");
    // The image on disk is already white, although the document itself has not been saved.
    EXPECT_EQ(firstMaskTexel(folder), 1.0f);
    // The commit changes the file under the kept paint. That write must not make the paint look
    // outdated, or the texels would be loaded into a new object after each stroke.
    EXPECT_EQ(document->paintTexture("mask", 1, 0), paint) << "the saved paint stays current";

    ASSERT_EQ(document->undo(), "");
    EXPECT_NEAR(firstMaskTexel(folder), original, 1e-6f);
    ASSERT_EQ(document->redo(), "");
    EXPECT_EQ(firstMaskTexel(folder), 1.0f);
    EXPECT_EQ(document->undoText(), "Undo paint stroke");
}

TEST(GroomDocumentStrokes, AnUndoOrRedoWhoseImageCannotBeWrittenIsRefusedAndChangesNothing) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string image = folder.file("masks/mask.png");
    const std::string parts = document->sectionText(StrokeSection::partData);
    // One stroke carries both texels and parts, so an undo that moved one of them before the image
    // failed to write would be caught.
    StrokeEdit edit = whitenedMask(*document);
    edit.setAfter(StrokeSection::partData, std::string(newParts));
    ASSERT_EQ(document->commitStroke(std::move(edit)), "");
    // Saves with the stroke applied. The undo and the redo in the loop then lead away from the
    // saved state and back to it, as the last check expects.
    document->save(document->filePath);
    const std::shared_ptr<TexturePaint> paint = document->paintTexture("mask", 1, 0);

    // The order of the rows matters: the undo row ends with an undo that succeeds, which leaves
    // the old parts and the texel at 128 / 255 that the redo row starts from.
    const struct {
        const char* name;
        bool undo;
        std::string partsShown;
        float texel;
    } cases[] = {{"undo", true, newParts, 1.0f}, {"redo", false, parts, 128.0f / 255.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentState before = stateOf(*document);
        const std::string written = fileBytes(image);
        ASSERT_NEAR(paint->pixels()[0], c.texel, 1e-6f);
        std::string message;
        {
            // The full disk lasts for this inner block alone. The checks after it, and the second
            // try at the same step, run with room again.
            const testkit::FullDisk full;
            message = c.undo ? document->undo() : document->redo();
        }
        // Searching backwards from position 0 can match nowhere but at the start, so this tests
        // that the message begins with the given text. The system's own reason follows it and is
        // left open.
        EXPECT_EQ(message.rfind("cannot write the map's image, so the stroke stays as it was (make "
                                "room or make the file writable): ",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(image), std::string::npos) << message;
        expectState(*document, before);
        EXPECT_EQ(document->sectionText(StrokeSection::partData), c.partsShown);
        EXPECT_NEAR(paint->pixels()[0], c.texel, 1e-6f) << "the texels went with the file";
        // The old image must survive byte for byte, and the next check wants no temporary file
        // left beside it after the failed write.
        EXPECT_EQ(fileBytes(image), written);
        EXPECT_TRUE(temporarySiblings(image).empty());
        EXPECT_EQ(document->paintTexture("mask", 1, 0), paint);

        // With room on the disk the same step goes through.
        ASSERT_EQ(c.undo ? document->undo() : document->redo(), "");
        // These two checks prove that the repeated step moved the parts as well as the image, not
        // just that it returned an empty text.
        EXPECT_NE(document->sectionText(StrokeSection::partData), c.partsShown);
        EXPECT_NE(fileBytes(image), written);
    }
    EXPECT_FALSE(document->modified) << "back at the saved state";
}

TEST(GroomDocumentStrokes, AnUndoOnAnImageReplacedByAnotherSizeIsRefused) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->commitStroke(whitenedMask(*document)), "");
    const std::string image = folder.file("masks/mask.png");
    // The new image has 4 x 4 = 16 texels in one channel, while the mask was 2 wide. The texels
    // recorded in the step no longer fit it.
    writePngFile(image, 4, 4, 1, std::vector<uint8_t>(16, 7));
    const std::string replaced = fileBytes(image);
    const DocumentState before = stateOf(*document);

    // The undo is turned down before it writes, so the replacing image keeps its bytes and the
    // step stays where it was in the history.
    const std::string message = document->undo();
    EXPECT_EQ(message.rfind("cannot paint the map mask, so the stroke stays as it was: ", 0), 0u)
        << message;
    expectState(*document, before);
    EXPECT_EQ(fileBytes(image), replaced);
}

TEST(GroomDocumentStrokes, AnImageThatCannotBeSavedStillLeavesTheStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    StrokeEdit edit = whitenedMask(*document);
    edit.setAfter(StrokeSection::partData, std::string(newParts));
    // The edit above has already read the mask, so the folder can go now. A plain file under its
    // name keeps the folder from being created again.
    fs::remove_all(folder.file("masks"));
    std::ofstream(folder.file("masks")) << "a file where the folder was";

    // Unlike undo and redo, a commit is not rolled back when the image cannot be written: the
    // message reports it, but the parts and the step stay.
    const std::string message = document->commitStroke(std::move(edit));
    EXPECT_EQ(message.rfind("cannot write the map's image: ", 0), 0u) << message;
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo paint stroke");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->sectionText(StrokeSection::partData), newParts);
}

TEST(GroomDocumentStrokes, TexturePaintsAreKeptPerMap) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    std::shared_ptr<TexturePaint> paint = document->paintTexture("mask", 1, 0);
    ASSERT_TRUE(paint);
    // The width comes from the image on disk, not from the side of 0 that was asked for.
    EXPECT_EQ(paint->width(), 2);
    // Asking again with the same channel count gives the same object, so strokes build on the
    // texels already painted.
    EXPECT_EQ(document->paintTexture("mask", 1, 0), paint);
    EXPECT_NE(document->paintTexture("mask", 4, 0), paint) << "another channel count";
    document->saveTexture("none"); // no paint kept: nothing happens
    EXPECT_EQ(document->textureMapPath("density"), "");
    EXPECT_EQ(document->textureMapPath("mask"), folder.file("masks/mask.png"));
    // Caught by hand because the exact message is checked. ADD_FAILURE covers the case where no
    // exception comes at all.
    try {
        document->paintTexture("density", 1, 0);
        ADD_FAILURE() << "a vertex map has no texture";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "this groom has no texture map named density");
    }
}

TEST(GroomDocumentStrokes, HiddenGroupsAndTheChannelFlow) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    EXPECT_EQ(document->hiddenGroups(), "");
    // Hidden in the order b, a but listed as "a,b", so the text does not depend on the order of
    // the calls. Hiding is no change to the groom that would need saving.
    document->setGroupHidden("b", true);
    document->setGroupHidden("a", true);
    EXPECT_EQ(document->hiddenGroups(), "a,b");
    EXPECT_FALSE(document->modified);

    const json flow = document->channelFlow();
    EXPECT_EQ(flow, json::parse(channelFlowReport(document->graphJson.dump(), {})));
    EXPECT_TRUE(flow.contains("clump"));
    // Written straight into the document, past the commands. A graph that is no object gives an
    // empty report instead of an error.
    document->graphJson = json::array();
    EXPECT_EQ(document->channelFlow(), json::object());
}

TEST(GroomDocumentStrokes, TheChannelFlowIsMadeAgainWhenTheGraphOrTheGuideLayersChange) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openThreeGuideGroom(folder);
    // Computes the report from the current graph without going through the document, so a stale
    // report kept there would differ from it.
    const auto fresh = [&](const std::vector<std::string>& layers) {
        return json::parse(channelFlowReport(document->graphJson.dump(), layers));
    };
    const json plain = document->channelFlow();
    EXPECT_EQ(plain, fresh({}));
    EXPECT_EQ(document->channelFlow(), plain);

    ASSERT_EQ(document->setParam("clump", "regionChannel", "fuzz", true), "");
    const json bound = document->channelFlow();
    EXPECT_EQ(bound, fresh({}));
    EXPECT_NE(bound, plain) << "the report did not follow the edit";

    // This changes the guide data but not the graph. A report remembered by the graph alone would
    // now be out of date.
    ASSERT_EQ(document->editSection("fuzz", StrokeSection::guideData,
                                    [](std::string& text) {
                                        text = primaryGuidesText({{"fuzz", 0.5f}});
                                    }),
              "");
    const json layered = document->channelFlow();
    EXPECT_EQ(layered, fresh({"fuzz"}));
    EXPECT_NE(layered, bound) << "the report did not follow the guide layers";

    // Undo takes the layer away again, and the report has to return to the one made before it.
    document->undo();
    EXPECT_EQ(document->channelFlow(), bound);
}

TEST(GroomDocumentStrokes, TheKeptChannelFlowFollowsEveryWayTheGraphChanges) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // Returns a reference into the live graph, so one of the changes below can write to it without
    // any command. The search runs at each call because the clump gets another name on the way.
    const auto nodeNamed = [&](const std::string& name) -> json& {
        for (json& node : document->graphJson["nodes"])
            if (node["name"] == name)
                return node;
        throw std::runtime_error("no node " + name);
    };
    // Built before any of the changes run, so it still holds the node as "clump" without the new
    // channel. Besides the added tuft, that sets it apart from the graph it replaces.
    const std::string replacement = [&] {
        json graph = document->graphJson;
        graph["nodes"].push_back({{"name", "tuft"}, {"type", "Clump"}});
        return graph.dump();
    }();
    // In order, each changing the report the one before left.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a parameter edit",
         [&] { ASSERT_EQ(document->setParam("clump", "regionChannel", "fuzz", true), ""); }},
        {"a rename", [&] { ASSERT_EQ(document->renameNode("clump", "bunch"), ""); }},
        {"an undo", [&] { ASSERT_EQ(document->undo(), ""); }},
        {"a redo", [&] { ASSERT_EQ(document->redo(), ""); }},
        {"a write without a command",
         [&] { nodeNamed("bunch")["params"]["regionChannel"] = "tangle"; }},
        {"a replaced graph", [&] { ASSERT_EQ(document->replaceGraph(replacement), ""); }},
    };
    json previous = document->channelFlow();
    for (const auto& [label, change] : changes) {
        SCOPED_TRACE(label);
        change();
        // Compared twice: with a fresh report, to show that it is right, and with the previous
        // one, to show that the change was able to reveal a stale report.
        const json kept = document->channelFlow();
        EXPECT_EQ(kept, json::parse(channelFlowReport(document->graphJson.dump(), {})));
        EXPECT_NE(kept, previous) << "the change did not reach the report";
        EXPECT_EQ(document->channelFlow(), kept);
        previous = kept;
    }
}

} // namespace
} // namespace velloran::app
