/*
 * Saves grooms into temporary folders and opens them again, to check both what the file stores and
 * what the document keeps. One group follows the paths of card bakes and simulation caches, which
 * are stored relative to the groom's folder and so change when it is saved elsewhere. Another
 * watches the live document: a save that works clears the modified flag and takes over the path,
 * while a failed one leaves its state alone. savedJson looks at the raw text, GroomDocument::open
 * at the way back.
 */
#include "app/document/GroomDocument.h"

#include "cardsGroom.h"
#include "documentFixtures.h"
#include "exportGroom.h"
#include "thrownBy.h"

#include "foxGroom.h"

#include "file/readGroomFile.h"
#include "graph/PathResolver.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velloran::app::documenttest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A missing or empty file gives empty text, on which the parse throws, so a save that wrote
// nothing fails the test here.
json savedJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a groom is opened from it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string normalPath(const std::string& path) {
    // Works on the text alone, without touching the disk: "grooms/../bakes/hero_" becomes
    // "bakes/hero_". That suits a bake's prefix, which is the start of file names and need not
    // exist as a file.
    return fs::path(path).lexically_normal().generic_string();
}

// The hero groom: the simulation groom of "Simulate1" and "Simulate2" with the Cards node
// "cards" (at most 6 cards, an atlas of 64) between the probe and the output, and the vertex
// map "density" holding each grid point's index over 16.
GroomFile heroGroomFile() {
    GroomFile file = simulationGroomFile({"Simulate1", "Simulate2"});
    json graph = json::parse(file.graph);
    graph["nodes"].push_back(
        {{"name", "cards"}, {"type", "Cards"}, {"params", {{"maxCards", 6}, {"atlasSize", 64}}}});
    // The output's strands input is taken over by the cards node first; the connection added after
    // the loop then feeds the probe into it, which closes the chain again.
    for (json& connection : graph["connections"])
        if (connection["to"] == "output" && connection["input"] == "strands")
            connection["from"] = "cards";
    graph["connections"].push_back({{"from", "probe"}, {"to", "cards"}, {"input", "strands"}});
    file.graph = graph.dump();

    std::vector<ScalpMesh::Color> corners;
    for (const ScalpMesh::Triangle& triangle : file.scalp->triangles())
        for (int32_t point : triangle) {
            // Corners that share a point get the same value, so the vertex has one unambiguous
            // density: point 4 gives 0.25 at every corner that uses it.
            const float v = static_cast<float>(point) / 16.0f;
            corners.push_back({v, v, v, 1.0f});
        }
    file.scalp->setColorSet("density", std::move(corners));
    // The record goes with the colour set of the same name: values kept on the vertices, no image
    // path, one channel.
    file.maps["density"] = MapCatalogEntry{"vertices", "", 1};
    return file;
}

// The reference points into the document's session, so a caller that goes on to transfer the groom
// has to copy the values first.
const std::vector<float>& densityOf(const GroomDocument& document) {
    return document.session().scalpMaps().at("density").values;
}

// What a reopened groom must give back of the one saved.
void expectReopened(const GroomDocument& reopened, const GroomDocument& saved) {
    EXPECT_EQ(reopened.graphJson, saved.graphJson);
    EXPECT_EQ(reopened.mapRecords(), saved.mapRecords());
    EXPECT_EQ(densityOf(reopened), densityOf(saved));
    EXPECT_EQ(reopened.scene->file().scalp->topologyHash(),
              saved.scene->file().scalp->topologyHash());
    // A fatal check in a helper leaves the helper, not the test. It stands here because the lines
    // below dereference the bake.
    ASSERT_NE(reopened.cardBake(), nullptr);
    // Both sides are normalized, since a path resolved from a stored "../" may be spelled
    // differently from the one the bake gave.
    EXPECT_EQ(normalPath(reopened.cardBake()->prefix), normalPath(saved.cardBake()->prefix));
    EXPECT_EQ(reopened.cardBake()->strands, saved.cardBake()->strands);
    ASSERT_EQ(reopened.simCacheEntries().size(), saved.simCacheEntries().size());
    for (const auto& [node, cache] : saved.simCacheEntries()) {
        // Checked before at(), which would throw for a node that did not come back.
        ASSERT_EQ(reopened.simCacheEntries().count(node), 1u) << node;
        EXPECT_EQ(normalPath(reopened.simCacheEntries().at(node).file), normalPath(cache.file))
            << node;
        // The entry alone is not enough: the session must have the baked simulation loaded and
        // ready to play.
        EXPECT_NE(reopened.session().bakedSimulation(node), nullptr) << node;
    }
}

TEST(DocumentSave, ACardBakeInASiblingFolderIsStoredRelativeToTheGroom) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("grooms"));
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const std::string target = folder.file("grooms/hero.groom");

    document->save(target);
    // Nothing is baked yet, so the key is left out altogether; the same target is then saved over
    // once there is a bake.
    EXPECT_FALSE(savedJson(target).contains("cardBake"));

    const CardBakeResult baked = document->bakeCards(folder.file("bakes"), "hero", 32, 1.0f);
    document->save(target);
    const json written = savedJson(target);
    ASSERT_TRUE(written.contains("cardBake"));
    // The groom lies in grooms and the bake in bakes beside it, hence one step up and down again.
    EXPECT_EQ(written["cardBake"]["prefix"], "../bakes/hero_");
    EXPECT_EQ(written["cardBake"]["strands"], baked.strands);

    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(target);
    ASSERT_NE(reopened->cardBake(), nullptr);
    EXPECT_EQ(fs::path(reopened->cardBake()->prefix).lexically_normal(),
              fs::path(baked.prefix).lexically_normal());
    EXPECT_EQ(reopened->cardBake()->strands, baked.strands);
    EXPECT_EQ(reopened->graphJson, document->graphJson);

    // Saved again elsewhere, the prefix follows the new folder.
    reopened->save(folder.file("hero.groom"));
    // From the folder above, the same bake is reached without a step up. Storing the text read
    // from the first file unchanged would give "../bakes/hero_", which points outside the folder.
    EXPECT_EQ(savedJson(folder.file("hero.groom"))["cardBake"]["prefix"], "bakes/hero_");
}

TEST(DocumentSave, BakeAndCachesSurviveSavingReopeningBothMovesAndSavingAgain) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("grooms"));
    fs::create_directories(folder.file("shots/a"));
    // The document is given a path although no file has been written there: its simulation caches
    // go beside that path, into hero_sim, as the stored names below show.
    std::unique_ptr<GroomDocument> document =
        documentOf(heroGroomFile(), folder.file("hero.groom"));
    const CardBakeResult baked = document->bakeCards(folder.file("bakes"), "hero", 32, 1.0f);
    ASSERT_EQ(document->bakeSimulation(2).size(), 2u);

    const std::string first = folder.file("grooms/hero.groom");
    document->save(first);
    const json written = savedJson(first);
    EXPECT_EQ(written["cardBake"]["prefix"], "../bakes/hero_");
    EXPECT_EQ(written["simCaches"]["Simulate1"]["file"], "../hero_sim/hero_Simulate1.abc");
    EXPECT_EQ(written["simCaches"]["Simulate2"]["file"], "../hero_sim/hero_Simulate2.abc");

    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(first);
    expectReopened(*reopened, *document);
    EXPECT_EQ(normalPath(reopened->cardBake()->prefix), normalPath(baked.prefix));
    // A copy, because the transfers below give the groom new map values and the old ones are
    // needed for comparison.
    const std::vector<float> density = densityOf(*reopened);
    const json graph = reopened->graphJson;

    // Onto the grid twice as large: the same topology, every point where it was, doubled.
    TransferOptions bounds;
    bounds.method = TransferMethod::bounds;
    const uint64_t topology = reopened->scene->file().topology;
    ASSERT_EQ(reopened->transferToScalp(gridScalp(4, 2.0f), bounds, true), "");
    // Scaling moves the points but not the triangles' indices, so the topology hash stays the same
    // even though the scalp is another one.
    EXPECT_EQ(reopened->scene->file().topology, topology);
    ASSERT_EQ(densityOf(*reopened).size(), density.size());
    for (std::size_t i = 0; i < density.size(); ++i)
        EXPECT_NEAR(densityOf(*reopened)[i], density[i], 1e-5f) << i;
    // The caches were simulated on the old scalp, so a move drops them from the document and from
    // the scene's file, even where the topology is unchanged.
    EXPECT_TRUE(reopened->simCacheEntries().empty());
    EXPECT_TRUE(reopened->scene->file().simCaches.empty());

    // Onto a grid of another topology, back at the first size: its corners take the old ones'.
    const std::shared_ptr<ScalpMesh> finer = gridScalp(6);
    ASSERT_EQ(reopened->transferToScalp(finer, bounds, true), "");
    EXPECT_EQ(reopened->scene->file().topology, finer->topologyHash());
    EXPECT_NE(reopened->scene->file().topology, topology);
    const std::vector<float>& moved = densityOf(*reopened);
    // A grid of 6 by 6 points. First and last are corners of the grid, where the old and the new
    // points coincide, so their densities can be compared without interpolation.
    ASSERT_EQ(moved.size(), 36u);
    EXPECT_NEAR(moved.front(), density.front(), 1e-5f);
    EXPECT_NEAR(moved.back(), density.back(), 1e-5f);
    EXPECT_EQ(reopened->graphJson, graph);
    // The card bake stays through both moves, unlike the simulation caches.
    ASSERT_NE(reopened->cardBake(), nullptr);

    // Baked again beside the moved groom and saved two folders down.
    ASSERT_EQ(reopened->bakeSimulation(2).size(), 2u);
    const std::string second = folder.file("shots/a/hero.groom");
    reopened->save(second);
    const json again = savedJson(second);
    EXPECT_EQ(again["cardBake"]["prefix"], "../../bakes/hero_");
    // The reopened groom's path is in grooms, so this bake went to grooms/hero_sim and not to the
    // first hero_sim. From shots/a that is two steps up.
    EXPECT_EQ(again["simCaches"]["Simulate1"]["file"], "../../grooms/hero_sim/hero_Simulate1.abc");
    EXPECT_EQ(again["simCaches"]["Simulate2"]["file"], "../../grooms/hero_sim/hero_Simulate2.abc");
    expectReopened(*GroomDocument::open(second), *reopened);
}

TEST(DocumentSave, SimulationCachesAreStoredRelativeAndVariablesStayAsRead) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("grooms"));
    // Baked for a groom in the outer folder but saved into grooms, so the stored names need a step
    // up.
    std::unique_ptr<GroomDocument> document =
        documentOf(simulationGroomFile({"Simulate1", "Simulate2"}), folder.file("hero.groom"));
    document->bakeSimulation(2);
    const std::string target = folder.file("grooms/shot.groom");
    document->save(target);
    json written = savedJson(target);
    EXPECT_EQ(written["simCaches"]["Simulate1"]["file"], "../hero_sim/hero_Simulate1.abc");
    EXPECT_EQ(written["simCaches"]["Simulate2"]["file"], "../hero_sim/hero_Simulate2.abc");

    // One cache named through a variable: read back, played, and saved as the same text.
    ScopedVariable shots("SHOTS", folder.file("hero_sim").c_str());
    written["simCaches"]["Simulate1"]["file"] = "$SHOTS/hero_Simulate1.abc";
    writeText(target, written.dump());
    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(target);
    ASSERT_EQ(reopened->simCacheEntries().size(), 2u);
    // Shows that the variable was resolved: the cache was really loaded, not just listed.
    EXPECT_NE(reopened->session().bakedSimulation("Simulate1"), nullptr);
    reopened->save(folder.file("moved.groom"));
    const json moved = savedJson(folder.file("moved.groom"));
    // The two caches part ways here. The one named by a variable keeps its text, as it does not
    // depend on the groom's folder; the other is worked out again, from "../hero_sim" to
    // "hero_sim".
    EXPECT_EQ(moved["simCaches"]["Simulate1"]["file"], "$SHOTS/hero_Simulate1.abc");
    EXPECT_EQ(moved["simCaches"]["Simulate2"]["file"], "hero_sim/hero_Simulate2.abc");
    EXPECT_EQ(reopened->filePath, folder.file("moved.groom"));
    EXPECT_FALSE(reopened->modified);
}

TEST(DocumentSave, AFailedSaveLeavesPathFlagResolverAndPaintsAlone) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    std::shared_ptr<TexturePaint> paint = document->paintTexture("mask", 4, 16);
    document->modified = true;
    const std::string path = document->filePath;
    const PathResolver* resolver = document->session().pathResolver();
    // The folder is not created, so the file cannot be opened for writing.
    const std::string target = folder.file("missing/test.groom");

    EXPECT_EQ(thrownBy([&] { document->save(target); }),
              "cannot write '" + target + "': No such file or directory");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->filePath, path);
    // Compared by address: the failed save must not even swap in an equal resolver.
    EXPECT_EQ(document->session().pathResolver(), resolver);
    // Asking again with the same arguments gives back the paint in use, so the same pointer proves
    // that the paints were not emptied.
    EXPECT_EQ(document->paintTexture("mask", 4, 16), paint);
}

TEST(DocumentSave, OnlyAnotherPathReplacesTheResolverAndEmptiesThePaints) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    std::shared_ptr<TexturePaint> paint = document->paintTexture("mask", 4, 16);
    const PathResolver* resolver = document->session().pathResolver();

    document->modified = true;
    // Saving over the groom's own file clears the flag, but as no reference changes its base,
    // resolver and paints stay.
    document->save(document->filePath);
    EXPECT_FALSE(document->modified);
    EXPECT_EQ(document->session().pathResolver(), resolver);
    EXPECT_EQ(document->paintTexture("mask", 4, 16), paint);

    // Another file in the same folder.
    document->save(folder.file("other.groom"));
    EXPECT_EQ(document->filePath, folder.file("other.groom"));
    EXPECT_NE(document->session().pathResolver(), resolver);
    EXPECT_TRUE(document->texturePaints.empty());
    // The test still holds the old paint, so its address cannot be reused and a different pointer
    // means a new paint.
    EXPECT_NE(document->paintTexture("mask", 4, 16), paint);
    // References still resolve from the new place.
    EXPECT_EQ(fs::path(document->textureMapPath("mask")).lexically_normal(),
              fs::path(folder.file("masks/mask.png")).lexically_normal());
}

TEST(DocumentSave, APendingDragIsInTheSavedFile) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // The hook answers that it showed the preview, and the false passed to setParam leaves the
    // change uncommitted, so the drag is still open when the save begins.
    document->previewHook = [](const std::string&, const std::string&, const json&) {
        return true;
    };
    ASSERT_EQ(document->setParam("probe", "level", 0.75, false), "");
    ASSERT_TRUE(document->pendingParam().active);
    const std::string target = folder.file("dragged.groom");
    document->save(target);
    // Saving settles the drag first. Otherwise the file would hold the old level while the user
    // sees 0.75.
    EXPECT_FALSE(document->pendingParam().active);
    EXPECT_FALSE(document->modified);

    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(target);
    EXPECT_EQ(reopened->param("probe", "level"), 0.75);
}

TEST(DocumentSave, MapsAndGraphComeBackFromTheSavedFile) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const std::string target = folder.file("copy.groom");
    document->save(target);
    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(target);
    EXPECT_EQ(reopened->graphJson, document->graphJson);
    EXPECT_EQ(reopened->mapRecords(), document->mapRecords());
    // Compared exactly, without a tolerance: the floats must survive the trip through the file bit
    // for bit in value.
    EXPECT_EQ(reopened->session().scalpMaps().at("density").values,
              document->session().scalpMaps().at("density").values);
}

} // namespace
} // namespace velloran::app::documenttest
