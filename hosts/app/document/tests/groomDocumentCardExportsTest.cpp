/*
 * Exports cards from a GroomDocument in two ways, as card map images through exportCardMaps and as
 * glTF meshes through exportCards, and checks the file names, contents, progress calls and stops.
 * Both bake first and write afterwards, which is why their progress has the same two halves and a
 * stop in the bake leaves the folder empty. The glTF tests read the written file back to check its
 * names, its images and the scale of its positions. Unlike a card bake, a map export leaves no
 * record in the document.
 */
#include "app/document/GroomDocument.h"

#include "cardsGroom.h"
#include "documentFixtures.h"
#include "exportGroom.h"
#include "gltfReadBack.h"

#include "cards/builtinCardMapPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velloran::app::documenttest {
namespace {

using nlohmann::json;

// Card maps of the "Unreal (packed)" preset (Color, Data, Tangent) at 32 texels a side.
ExportOptions packedMaps() {
    ExportOptions options;
    // Picked by position, so a change in the order of the built-in presets would alter the three
    // file names the tests expect.
    options.mapPreset = builtinCardMapPresets()[1];
    options.maps.resolution = 32;
    return options;
}

ExportOptions smallCards() {
    ExportOptions options;
    // The card export takes its texture size from this field, not from maps.resolution, which
    // packedMaps sets for the image export.
    options.cardsResolution = 32;
    return options;
}

TEST(GroomDocumentCardExports, MapsGoIntoThePathsFolderUnderItsStem) {
    struct Case {
        const char* path;
        const char* name;
    };
    // A path that ends in a slash has no stem, so the maps take the name "groom": "out/" gives
    // out/groom_Color.tga, while "out/hair.tga" gives out/hair_Color.tga.
    const Case cases[] = {{"out/hair.tga", "hair"}, {"out/", "groom"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
        const ExportResult result = document->exportCardMaps(folder.file(c.path), packedMaps());
        const std::string base = folder.file("out") + "/" + c.name + "_";
        // The list is compared in order, so the files must be reported in the order of the
        // preset's images.
        EXPECT_EQ(result.files, (std::vector<std::string>{base + "Color.tga", base + "Data.tga",
                                                          base + "Tangent.tga"}));
        for (const std::string& file : result.files)
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(result.frames, 1u);
        EXPECT_GT(result.count, 0u);
        EXPECT_FALSE(result.stopped);
        // Only the preset's images: no atlas, no preview, no record.
        EXPECT_EQ(entriesUnder(folder.file("out")).size(), 3u);
        EXPECT_EQ(document->cardBake(), nullptr);
    }
}

TEST(GroomDocumentCardExports, AStopAtTheFirstBandWritesNoMap) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    ProgressCalls seen(1);
    const ExportResult result =
        document->exportCardMaps(folder.file("out/hair.tga"), packedMaps(), seen.callback());
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(result.count, 0u);
    ASSERT_EQ(seen.calls.size(), 1u);
    // The total is twice the number of bands because the bake is the first half of the work, so it
    // is even whatever the band count.
    EXPECT_EQ(seen.calls[0].second % 2, 0u);
    // The "out" folder must be missing as well, since it is made only once there is something to
    // write.
    EXPECT_TRUE(entriesUnder(folder.file("")).empty());
}

TEST(GroomDocumentCardExports, ReportsTheBakeThenTheWriting) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    // Both exports run on one document and must report alike, so a caller can show one progress
    // bar for either.
    for (const bool maps : {true, false}) {
        SCOPED_TRACE(maps ? "maps" : "glTF");
        ProgressCalls seen;
        if (maps)
            document->exportCardMaps(folder.file("out/hair.tga"), packedMaps(), seen.callback());
        else
            document->exportCards(folder.file("hero.glb"), smallCards(), seen.callback());
        ASSERT_GE(seen.calls.size(), 3u);
        const std::size_t bands = seen.calls.size() - 2;
        // The last band lands on one half: with three bands it reports (3, 6). The two calls after
        // it are the writing's, (1, 2) and (2, 2).
        EXPECT_EQ(seen.calls[bands - 1], std::make_pair(bands, 2 * bands));
        EXPECT_EQ(seen.calls[bands], std::make_pair(std::size_t{1}, std::size_t{2}));
        EXPECT_EQ(seen.calls[bands + 1], std::make_pair(std::size_t{2}, std::size_t{2}));
    }
}

TEST(GroomDocumentCardExports, AGlbHoldsTheCardsAndTheScalpCapUnderTheFilesName) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const std::string path = folder.file("hero.glb");
    const ExportResult result = document->exportCards(path, smallCards());
    EXPECT_EQ(result.files, std::vector<std::string>{path});
    // A .glb carries its binary data and images inside, so one file is the whole export.
    EXPECT_EQ(entriesUnder(folder.file("")), std::vector<std::string>{"hero.glb"});
    EXPECT_EQ(result.frames, 1u);
    EXPECT_GT(result.count, 0u);
    const json gltf = gltfDocumentOf(path);
    ASSERT_TRUE(gltf.is_object());
    EXPECT_EQ(gltf["asset"]["generator"], "Velloran");
    EXPECT_EQ(gltfRootName(gltf), "hero");
    // The file's stem becomes the root's name and the prefix of both meshes, so renaming the file
    // renames what an importer shows.
    EXPECT_EQ(gltfMeshNames(gltf), (std::vector<std::string>{"hero_cards", "hero_scalpCap"}));
    keepForGltfValidator(result.files);
}

TEST(GroomDocumentCardExports, CardsAndMapsMakeTheMissingFoldersOfThePath) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const std::string glb = folder.file("new/deeper/hero.glb");
    EXPECT_EQ(document->exportCards(glb, smallCards()).files, std::vector<std::string>{glb});
    EXPECT_TRUE(std::filesystem::is_regular_file(glb));
    const ExportResult maps =
        document->exportCardMaps(folder.file("maps/deeper/hero"), packedMaps());
    ASSERT_FALSE(maps.files.empty());
    for (const std::string& file : maps.files)
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
}

TEST(GroomDocumentCardExports, AGltfListsItsBinaryAndImages) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const std::string path = folder.file("hero.gltf");
    // The suffix alone picks the text form.
    const ExportResult result = document->exportCards(path, smallCards());
    // The text form needs at least three files: the .gltf, its .bin and one image.
    ASSERT_GE(result.files.size(), 3u);
    EXPECT_EQ(result.files[0], path);
    EXPECT_EQ(result.files[1], folder.file("hero.bin"));
    const json gltf = gltfDocumentOf(path);
    ASSERT_TRUE(gltf.is_object());
    // Two files plus one for each image the document lists, so neither an unlisted image nor an
    // unwritten one passes.
    EXPECT_EQ(result.files.size(), 2 + gltf["images"].size());
    for (std::size_t i = 2; i < result.files.size(); ++i)
        EXPECT_EQ(std::filesystem::path(result.files[i]).extension(), ".png") << result.files[i];
    // The result holds full paths in writing order and the folder listing holds sorted relative
    // names, so the paths are cut to file names and sorted before the comparison.
    std::vector<std::string> written;
    for (const std::string& file : result.files)
        written.push_back(std::filesystem::path(file).filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(entriesUnder(folder.file("")), written);
    EXPECT_EQ(gltfMeshNames(gltf), (std::vector<std::string>{"hero_cards", "hero_scalpCap"}));
    keepForGltfValidator(result.files);
}

TEST(GroomDocumentCardExports, TheSuffixPicksTheContainerInAnyCaseAndNoOtherIsTaken) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    EXPECT_EQ(document->exportCards(folder.file("a.GLB"), smallCards()).files,
              std::vector<std::string>{folder.file("a.GLB")});
    const std::vector<std::string> text =
        document->exportCards(folder.file("b.Gltf"), smallCards()).files;
    ASSERT_GE(text.size(), 2u);
    // The binary takes the stem with a lower-case .bin, whatever the case of the given suffix.
    EXPECT_EQ(text[1], folder.file("b.bin"));
    // Just the last suffix counts, and it must match whole: "c.gltf.bak" ends in .bak, and
    // "c.glb2" merely begins like .glb.
    for (const char* name : {"c.obj", "c", "c.gltf.bak", "c.glb2"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        ProgressCalls seen;
        try {
            document->exportCards(path, smallCards(), seen.callback());
            // Reached if nothing was thrown. It records a failure without throwing, so the handler
            // below does not swallow it.
            ADD_FAILURE() << "exported";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "cannot export cards to '" + path +
                          "': the file name must end in .glb (binary) or .gltf (text)");
        }
        EXPECT_TRUE(seen.calls.empty()) << "refused before baking";
    }
    // One file for the .glb and those of the text export; the four refused names add nothing.
    EXPECT_EQ(entriesUnder(folder.file("")).size(), 1 + text.size());
}

TEST(GroomDocumentCardExports, PositionsAreInMetresByTheGroomsUnits) {
    struct Case {
        const char* units;
        double metres;
    };
    // Feet are 0.3048 m, as the USD export has them; an unknown unit counts as centimetres.
    const Case cases[] = {
        {"cm", 0.01}, {"in", 0.0254}, {"ft", 0.3048}, {"mm", 0.001}, {"parsec", 0.01}};
    TemporaryFolder folder;
    // The same groom declared in metres serves as the yardstick, so the test needs no knowledge of
    // the fixture's real size.
    const ExportResult metres =
        documentOf(cardsGroomFile("m"))->exportCards(folder.file("m.glb"), smallCards());
    const float inMetres = gltfLargestCoordinate(gltfDocumentOf(metres.files[0]), "m_cards");
    // The yardstick is the divisor below, and a zero would make each ratio meaningless.
    ASSERT_GT(inMetres, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        const std::string path = folder.file(std::string(c.units) + ".glb");
        documentOf(cardsGroomFile(c.units))->exportCards(path, smallCards());
        // The mesh is found by the file's stem, which is the unit here: "ft.glb" holds "ft_cards".
        const float largest =
            gltfLargestCoordinate(gltfDocumentOf(path), std::string(c.units) + "_cards");
        // The tolerance scales with the expected ratio, because a fixed one loose enough for feet
        // would let errors in millimetres through: 0.001 is held to within 1e-9.
        EXPECT_NEAR(largest / inMetres, c.metres, 1e-6 * c.metres);
    }
}

TEST(GroomDocumentCardExports, AStopWritesNoFileAndCountsNoCard) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    // Both stops use the same document, so the second also shows that a stopped export leaves it
    // able to start another.
    for (const std::size_t stopAt : {1u, 2u}) {
        ProgressCalls seen(stopAt);
        const ExportResult result =
            document->exportCards(folder.file("hero.glb"), smallCards(), seen.callback());
        EXPECT_TRUE(result.stopped) << stopAt;
        EXPECT_TRUE(result.files.empty()) << stopAt;
        EXPECT_EQ(result.count, 0u) << stopAt;
        EXPECT_EQ(seen.calls.size(), stopAt);
    }
    EXPECT_TRUE(entriesUnder(folder.file("")).empty());
}

} // namespace
} // namespace velloran::app::documenttest
