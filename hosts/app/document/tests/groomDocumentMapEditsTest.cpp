/*
 * These tests rename, remove and create a groom's maps and check that everything naming a map
 * moves with it or stays as it should. A map may be a texture image, values per vertex or a layer
 * on the guides, and the same calls serve all three. A rename can touch the session's maps, an
 * image file on disk and references in the graph, yet must form one undo step. Edits answer with
 * an empty string or a message, and a refused edit must leave the document, the session and the
 * files as they were. Most tests start from the fox groom; two build an unsaved one from a mesh.
 */
#include "app/document/GroomDocument.h"

#include "foxGroom.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "guides/GuideHierarchy.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string mapNameMessage =
    "map names are letters, digits and _ (not starting with a digit)";

// The probe's level read from the map, so that the session refuses the graph once the map is
// renamed to "nope".
std::function<void(GroomDocument&, const TemporaryFolder&)> probeReads(json binding) {
    // The closure owns the binding, because it runs after this function has returned. The final
    // true commits the parameter at once instead of leaving it pending.
    return [binding = std::move(binding)](GroomDocument& document, const TemporaryFolder&) {
        ASSERT_EQ(document.setParam("probe", "level", binding, true), "");
    };
}

TEST(GroomDocumentMapEdits, EachAnswersAndLeavesOneStepOrNothing) {
    using D = GroomDocument;
    // In each row the first string after the call is the expected message and the next is the text
    // of the undo step, empty if none may appear. Equal names are accepted before the map is
    // looked up: "x" to "x" answers with nothing, while "x" to "y" reports an unknown map. Names
    // are shared across kinds, so a vertex map cannot take the name of a guide layer, nor a guide
    // layer that of a texture.
    expectFoxCases({
        {"digit first", [](D& d) { return d.renameMap("density", "1a"); }, mapNameMessage, ""},
        {"empty", [](D& d) { return d.renameMap("density", ""); }, mapNameMessage, ""},
        {"space", [](D& d) { return d.renameMap("density", "a b"); }, mapNameMessage, ""},
        {"hyphen", [](D& d) { return d.renameMap("density", "a-b"); }, mapNameMessage, ""},
        {"underscore and digit", [](D& d) { return d.renameMap("tint", "_1"); }, "",
         "rename map tint"},
        {"same name", [](D& d) { return d.renameMap("density", "density"); }, "", ""},
        {"same name of no map", [](D& d) { return d.renameMap("x", "x"); }, "", ""},
        {"unknown", [](D& d) { return d.renameMap("x", "y"); }, "no map named 'x'", ""},
        {"onto a guide layer", [](D& d) { return d.renameMap("tint", "g"); },
         "the groom already has a map named 'g'", ""},
        {"onto a texture map", [](D& d) { return d.renameMap("g", "density"); },
         "the groom already has a map named 'density'", ""},
        {"texture", [](D& d) { return d.renameMap("density", "thick"); }, "", "rename map density"},
        {"guide layer", [](D& d) { return d.renameMap("g", "h"); }, "", "rename map g"},
        {"vertex refused", [](D& d) { return d.renameMap("tint", refusedMap); }, mapRefusalMessage,
         "", false, "density.png", probeReads({{"colorSet", "tint"}, {"component", "g"}})},
        {"texture refused", [](D& d) { return d.renameMap("density", refusedMap); },
         mapRefusalMessage, "", false, "density.png", probeReads({{"colorSet", "density"}})},
        {"refused with a step to redo", [](D& d) { return d.renameMap("tint", refusedMap); },
         mapRefusalMessage, "", false, "density.png",
         [](D& d, const TemporaryFolder& folder) {
             // The binding and the bypass are both steps, and undoing the bypass leaves one to
             // redo. The refused rename that follows must not cost the user that redo.
             probeReads({{"colorSet", "tint"}})(d, folder);
             ASSERT_EQ(d.setBypass("noise", true), "");
             ASSERT_EQ(d.undo(), "");
         }},
        {"guide layer refused", [](D& d) { return d.renameMap("g", refusedMap); },
         mapRefusalMessage, "", false, "density.png", probeReads({{"guide", "g"}})},
        {"remove texture", [](D& d) { return d.removeMap("density"); }, "", "remove map density"},
        {"remove vertices", [](D& d) { return d.removeMap("tint"); }, "", "remove map tint"},
        {"remove guide layer", [](D& d) { return d.removeMap("g"); }, "", "remove map g"},
        {"remove unknown", [](D& d) { return d.removeMap("x"); }, "no map named 'x'", ""},
    });
}

std::string fileBytes(const std::string& path) {
    // Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened reads
    // as an empty string, so two missing files would compare equal.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GroomDocumentMapEdits, ARenamedImageIsCopiedUnderTheNewNameAndTheOldOneKept) {
    // The copy's name comes from replacing the old map name inside the image's name. A taken name
    // gets a number, thick_2.png; a number from an earlier copy is dropped, so groom_density_2.png
    // becomes groom_thick.png. The name paint.png does not contain "density", so no copy is made
    // and the map keeps its image.
    const struct {
        const char* image;
        const char* taken; // a file there before the rename
        const char* copy;  // the map's image after it; empty: the map keeps its own
    } cases[] = {
        {"density.png", nullptr, "thick.png"},
        {"density.png", "thick.png", "thick_2.png"},
        {"groom_density_2.png", nullptr, "groom_thick.png"},
        {"paint.png", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openFoxGroom(folder, c.image);
        if (c.taken)
            writePngFile(folder.file(std::string("masks/fox/") + c.taken), 1, 1, 1, {7});
        // Listed after the blocking file is written and before the rename, so the copy is the one
        // difference allowed later.
        std::vector<std::string> files = masksFiles(folder);
        ASSERT_EQ(document->renameMap("density", "thick"), "");
        const ScalpMaps& maps = document->session().scalpMaps();
        ASSERT_EQ(maps.count("density"), 0u);
        // The session stores the path relative to the groom's folder, while textureMapPath gives
        // the full one.
        const std::string image = std::string("masks/fox/") + (*c.copy ? c.copy : c.image);
        EXPECT_EQ(maps.at("thick").texture, image);
        EXPECT_EQ(document->textureMapPath("thick"), folder.file(image));
        if (*c.copy) {
            // An entry is the relative path, a space and the size in bytes. The new one is
            // appended at the end, so the list is sorted again to match the order of masksFiles.
            files.push_back(image + " " + std::to_string(fs::file_size(folder.file(image))));
            std::sort(files.begin(), files.end());
            EXPECT_EQ(fileBytes(folder.file(image)),
                      fileBytes(folder.file(std::string("masks/fox/") + c.image)));
        }
        EXPECT_EQ(masksFiles(folder), files) << "the old image stays";
    }
}

TEST(GroomDocumentMapEdits, AnUnsavedGroomKeepsAnAbsolutePath) {
    TemporaryFolder folder;
    // A groom made from a mesh has no file of its own yet, hence no folder that a stored path
    // could be relative to.
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(4), "fox.obj");
    writePngFile(folder.file("density.png"), 2, 2, 1, {1, 2, 3, 4});
    document->session().setScalpMaps(
        {{"density", ScalpMap{"texture", {}, folder.file("density.png"), 1}}});
    ASSERT_EQ(document->renameMap("density", "thick"), "");
    // The copy lands beside the old image and the path stays absolute.
    EXPECT_EQ(document->session().scalpMaps().at("thick").texture, folder.file("thick.png"));
    EXPECT_TRUE(fs::exists(folder.file("density.png")));
}

// Scalp, guides, scatter and interpolate, then 1,100 Length and Bend nodes (Curves in and out,
// so read typed by what feeds the chain, past the hop limit at its end) into the output, and
// 30 Map nodes naming "density".
json longCurvesGraph() {
    const auto link = [](const std::string& from, const std::string& to, const char* input) {
        return json{{"from", from}, {"to", to}, {"input", input}};
    };
    json nodes = json::array({{{"name", "scalp"}, {"type", "Scalp"}},
                              {{"name", "guides"}, {"type", "Guides"}},
                              {{"name", "scatter"}, {"type", "Scatter"}},
                              {{"name", "interpolate"}, {"type", "Interpolate"}}});
    json connections = json::array(
        {link("scalp", "scatter", "scalp"), link("scatter", "interpolate", "strands"),
         link("guides", "interpolate", "guides"), link("scalp", "interpolate", "scalp")});
    // Carries the name of the last node in the chain: interpolate feeds shape0, shape0 feeds
    // shape1, and so on until shape1099 feeds the output. Even numbers are Length, odd ones Bend.
    std::string previous = "interpolate";
    for (int i = 0; i < 1100; ++i) {
        const std::string name = "shape" + std::to_string(i);
        nodes.push_back({{"name", name}, {"type", i % 2 == 0 ? "Length" : "Bend"}});
        connections.push_back(link(previous, name, "strands"));
        previous = name;
    }
    nodes.push_back({{"name", "output"}, {"type", "Output"}});
    connections.push_back(link(previous, "output", "strands"));
    // The Map nodes are left unconnected, so a rename that merely followed connections back from
    // the output would miss them.
    for (int i = 0; i < 30; ++i)
        nodes.push_back({{"name", "map" + std::to_string(i)},
                         {"type", "Map"},
                         {"params", {{"name", "density"}}}});
    return {{"nodes", nodes}, {"connections", connections}, {"output", "output"}};
}

TEST(GroomDocumentMapEdits, ALongChainOfShapingNodesTakesTheRenameAndGivesItBack) {
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(gridScalp(4), "fox.obj");
    ASSERT_EQ(document->replaceGraph(longCurvesGraph().dump()), "");
    // A vertex map holds one value per scalp point, so the count is taken from the session's
    // scalp.
    const std::size_t vertices = document->session().groomScalp()->points().size();
    // The map is put straight into the session, not made by an edit of the document, and the
    // single undo below is meant to take back the rename.
    document->session().setScalpMaps(
        {{"density", ScalpMap{"vertices", std::vector<float>(vertices, 0.5f), "", 1}}});
    const json before = document->graphJson;
    ASSERT_EQ(document->renameMap("density", "thick"), "");
    int renamed = 0;
    for (const json& node : document->graphJson["nodes"])
        if (node["type"] == "Map")
            renamed += node["params"]["name"] == "thick" ? 1 : 0;
    EXPECT_EQ(renamed, 30);
    // Built from the graph before the rename by changing the Map names alone, so any other change
    // to nodes, connections or their order fails the comparison.
    json expected = before;
    for (json& node : expected["nodes"])
        if (node["type"] == "Map")
            node["params"]["name"] = "thick";
    // The comparisons here use EXPECT_TRUE because EXPECT_EQ would print both values on failure,
    // and this graph has 1,135 nodes.
    EXPECT_TRUE(document->graphJson == expected);
    // The session holds the renamed text, read as the JSON library reads it.
    EXPECT_TRUE(sessionGraph(*document) == document->graphJson.dump(-1, ' ', false));
    // Checks the graph object the session works with, besides its text: it must equal a fresh read
    // of the document's JSON.
    EXPECT_TRUE(writeGraphJson(*document->session().document()) ==
                writeGraphJson(readGraphJson(document->graphJson)));

    ASSERT_EQ(document->undo(), "");
    EXPECT_TRUE(document->graphJson == before);
    EXPECT_TRUE(sessionGraph(*document) == before.dump(-1, ' ', false));
    EXPECT_TRUE(writeGraphJson(*document->session().document()) ==
                writeGraphJson(readGraphJson(before)));
    EXPECT_EQ(document->session().scalpMaps().count("density"), 1u);
}

// The map each reference of the fox groom names: the Map node, the interpolation's region and
// the Compound's inner Map.
std::vector<std::string> foxReferences(const GroomDocument& document) {
    // The inner Map is found by position, as the first node of the Compound's definition, so the
    // fox groom has to keep it there.
    const json& inner = (*document.node("group"))["params"]["definition"]["graph"]["nodes"][0];
    return {(*document.node("mask"))["params"]["name"],
            (*document.node("interpolate"))["params"]["regionMap"], inner["params"]["name"]};
}

TEST(GroomDocumentMapEdits, MapFileAndReferencesAreOneStepBothWays) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    const json graph = document->graphJson;
    const std::string sculpts = document->sectionText(StrokeSection::sculptData);
    ASSERT_EQ(document->renameMap("density", "thick"), "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    // The flag tells that the step also carries a graph change, which a rename needs as soon as
    // some node names the map.
    EXPECT_TRUE(document->undoSteps()[0].graph);
    const std::vector<std::string> thick(3, "thick");
    EXPECT_EQ(foxReferences(*document), thick);
    // The channel sits beside regionMap in the same node but names no map, so the rename must pass
    // it by.
    EXPECT_EQ((*document->node("interpolate"))["params"]["regionChannel"], "region");
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump(-1, ' ', false));
    EXPECT_EQ(document->sectionText(StrokeSection::sculptData), sculpts);

    // Undo can point the map back to density.png because the rename copied the image and never
    // moved it.
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(document->session().scalpMaps().at("density").texture, "masks/fox/density.png");
    EXPECT_EQ(document->session().scalpMaps().count("thick"), 0u);
    EXPECT_TRUE(fs::exists(document->textureMapPath("density")));
    EXPECT_EQ(sessionGraph(*document), graph.dump(-1, ' ', false));

    ASSERT_EQ(document->redo(), "");
    EXPECT_EQ(foxReferences(*document), thick);
    // Redo goes back to the thick.png made by the first rename; a second copy would have been
    // called thick_2.png.
    EXPECT_EQ(document->session().scalpMaps().at("thick").texture, "masks/fox/thick.png");
    EXPECT_EQ(document->redoText(), "");
}

TEST(GroomDocumentMapEdits, AMapNobodyNamesIsNoGraphStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    const json graph = document->graphJson;
    // No node of the fox groom refers to "tint", so the step carries no graph change, and the
    // vertex values go to the new name unaltered.
    ASSERT_EQ(document->renameMap("tint", "hue"), "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_FALSE(document->undoSteps()[0].graph);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(document->session().scalpMaps().at("hue").values, foxTintValues());
    ASSERT_EQ(document->renameMap("g", "h"), "");
    // Steps are listed oldest first, so the second rename is at index 1.
    EXPECT_FALSE(document->undoSteps()[1].graph);
    EXPECT_NE(document->findMap("h"), nullptr);
    EXPECT_EQ(document->findMap("g"), nullptr);
}

TEST(GroomDocumentMapEdits, ACandidateWhoseStatusCannotBeReadChangesNothing) {
    // The first candidate exists; the next is a file name too long to look at, also for root.
    const std::string longName(251, 'x');
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    // Written directly: a temporary beside it would have a name too long as well.
    ASSERT_TRUE(
        static_cast<bool>(std::ofstream(folder.file("masks/fox/" + longName + ".png")) << "taken"));
    // Taken after the blocking file is written, so that file belongs to the state the failed
    // rename must preserve.
    const FoxSnapshot before = snapshotOf(*document, folder);
    const std::string message = document->renameMap("density", longName);
    EXPECT_EQ(message.rfind("cannot rename the map's image: ", 0), 0u) << message;
    // The ending is the operating system's own text for the error, so the message is searched for
    // it rather than compared whole.
    EXPECT_NE(message.find("File name too long"), std::string::npos) << message;
    expectSnapshot(*document, folder, before);
}

TEST(GroomDocumentMapEdits, ARemovedMapLeavesItsImageAndItsReferences) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    const json graph = document->graphJson;
    // A full copy of the map, so that undo is checked against its kind, values and image together,
    // not merely its name.
    const ScalpMap density = document->session().scalpMaps().at("density");
    ASSERT_EQ(document->removeMap("density"), "");
    EXPECT_EQ(document->findMap("density"), nullptr);
    // Removal differs from a rename here: nodes go on naming "density" although no such map
    // exists, which lets undo restore the map without touching the graph.
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_TRUE(fs::exists(folder.file("masks/fox/density.png")));
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->session().scalpMaps().at("density"), density);

    ASSERT_EQ(document->removeMap("g"), "");
    EXPECT_EQ(document->findMap("g"), nullptr);
    // Guide layers live as attributes of the hierarchy, not among the scalp maps. "g" is the sole
    // one in this groom, so the list must be empty once it is removed.
    std::shared_ptr<const GuideHierarchy> guides = document->session().currentHierarchy();
    EXPECT_TRUE(guides->attributeNames().empty());
    ASSERT_EQ(document->undo(), "");
    EXPECT_NE(document->findMap("g"), nullptr);
}

// The guide layers the file lists, as "guides" records of its map catalogue.
std::vector<std::string> guideRecords(const GroomDocument& document) {
    std::vector<std::string> names;
    // The catalogue mixes kinds of map, so the records are filtered by kind; names come out in the
    // catalogue's own order.
    for (const auto& [name, record] : document.currentFile().maps)
        if (record.kind == "guides")
            names.push_back(name);
    return names;
}

TEST(GroomDocumentMapEdits, TheFileListsTheGuideLayersThereAreNow) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    using Names = std::vector<std::string>;
    EXPECT_EQ(guideRecords(*document), Names{"g"});
    // The file's records are read again after each edit, undo included, so a list kept from
    // opening the groom would fail at this first removal.
    ASSERT_EQ(document->removeMap("g"), "");
    EXPECT_EQ(guideRecords(*document), Names{});
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(guideRecords(*document), Names{"g"});
    ASSERT_EQ(document->renameMap("g", "h"), "");
    EXPECT_EQ(guideRecords(*document), Names{"h"});
    ASSERT_EQ(document->createMap("fresh", "guides", false, 0.5f, 16, {1, 1, 1, 1}), "");
    // The order is by name and not by age: "fresh" comes first although "h" was there before it.
    EXPECT_EQ(guideRecords(*document), (Names{"fresh", "h"}));
}

TEST(GroomDocumentMapEdits, StoredPathsResolveWithForwardSlashes) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openFoxGroom(folder);
    // An empty path means no file and must stay empty instead of turning into the groom's folder.
    EXPECT_EQ(document->resolvePath(""), "");
    // Backslashes in a stored path become forward slashes before it is joined to the groom's
    // folder, so a path written in the Windows manner resolves elsewhere too.
    EXPECT_EQ(document->resolvePath("masks\\fox\\a.png"), folder.file("masks/fox/a.png"));
}

} // namespace
} // namespace velloran::app
