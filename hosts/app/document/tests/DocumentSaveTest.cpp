#include "app/document/GroomDocument.h"

#include "cardsGroom.h"
#include "documentFixtures.h"
#include "exportGroom.h"
#include "thrownBy.h"

#include "file/readGroomFile.h"
#include "graph/PathResolver.h"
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

json savedJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DocumentSave, ACardBakeInASiblingFolderIsStoredRelativeToTheGroom) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("grooms"));
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const std::string target = folder.file("grooms/hero.groom");

    document->save(target);
    EXPECT_FALSE(savedJson(target).contains("cardBake"));

    const CardBakeResult baked = document->bakeCards(folder.file("bakes"), "hero", 32, 1.0f);
    document->save(target);
    const json written = savedJson(target);
    ASSERT_TRUE(written.contains("cardBake"));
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
    EXPECT_EQ(savedJson(folder.file("hero.groom"))["cardBake"]["prefix"], "bakes/hero_");
}

TEST(DocumentSave, SimulationCachesAreStoredRelativeAndVariablesStayAsRead) {
    TemporaryFolder folder;
    fs::create_directories(folder.file("grooms"));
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
    EXPECT_NE(reopened->session().bakedSimulation("Simulate1"), nullptr);
    reopened->save(folder.file("moved.groom"));
    const json moved = savedJson(folder.file("moved.groom"));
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
    const std::string target = folder.file("missing/test.groom");

    EXPECT_EQ(thrownBy([&] { document->save(target); }), "cannot write '" + target + "'");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->filePath, path);
    EXPECT_EQ(document->session().pathResolver(), resolver);
    EXPECT_EQ(document->paintTexture("mask", 4, 16), paint);
}

TEST(DocumentSave, OnlyAnotherPathReplacesTheResolverAndEmptiesThePaints) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    std::shared_ptr<TexturePaint> paint = document->paintTexture("mask", 4, 16);
    const PathResolver* resolver = document->session().pathResolver();

    document->modified = true;
    document->save(document->filePath);
    EXPECT_FALSE(document->modified);
    EXPECT_EQ(document->session().pathResolver(), resolver);
    EXPECT_EQ(document->paintTexture("mask", 4, 16), paint);

    // Another file in the same folder.
    document->save(folder.file("other.groom"));
    EXPECT_EQ(document->filePath, folder.file("other.groom"));
    EXPECT_NE(document->session().pathResolver(), resolver);
    EXPECT_TRUE(document->texturePaints.empty());
    EXPECT_NE(document->paintTexture("mask", 4, 16), paint);
    // References still resolve from the new place.
    EXPECT_EQ(fs::path(document->textureMapPath("mask")).lexically_normal(),
              fs::path(folder.file("masks/mask.png")).lexically_normal());
}

TEST(DocumentSave, APendingDragIsInTheSavedFile) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    document->previewHook = [](const std::string&, const std::string&, const json&) {
        return true;
    };
    ASSERT_EQ(document->setParam("probe", "level", 0.75, false), "");
    ASSERT_TRUE(document->pendingParam().active);
    const std::string target = folder.file("dragged.groom");
    document->save(target);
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
    EXPECT_EQ(reopened->session().scalpMaps().at("density").values,
              document->session().scalpMaps().at("density").values);
}

} // namespace
} // namespace velloran::app::documenttest
