/*
 * Drives GroomDocument's map commands on small grooms built in a temporary folder: listing,
 * creating, painting a node's setting, renaming, removing, undoing and saving. A test opens a
 * groom through a fixture, runs commands that answer with an empty string on success or with the
 * reason for a refusal, then compares the document with the session, the undo steps and the image
 * files on disk. Refusal tests take a snapshot before the call and expect the same state after it.
 * Undo covers the groom's data but leaves written images in place, which several tests rely on.
 */
#include "app/document/GroomDocument.h"

#include "app/document/textureMapSide.h"
#include "documentFixtures.h"
#include "file/readGroomFile.h"
#include "file/writeGroomFile.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "guides/GuideHierarchyJson.h"
#include "images/decodeImage.h"
#include "mesh/ScalpMesh.h"
#include "refusalProbe.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velloran::app {
namespace {

using namespace documenttest;
using nlohmann::json;
namespace fs = std::filesystem;

// The colour argument for calls that make a gray map, where the value argument decides the result:
// a gray map made with 7.0 holds 7.0 and not 1.0.
constexpr std::array<float, 4> whiteRgba = {1.0f, 1.0f, 1.0f, 1.0f};

// The test groom with three primary guides carrying the layer "thick" (and "density", the name
// of a scalp map), and the colour set "paint" on its scalp besides "density".
std::unique_ptr<GroomDocument> openGuidedGroom(const TemporaryFolder& folder) {
    return openTestGroom(folder, [](GroomFile& file) {
        // "density" is given to the guides although the scalp has a map of that name, so that the
        // list has a clash to settle: it must show the name once, as the scalp's map.
        file.hierarchy = primaryGuidesText({{"thick", 0.5f}, {"density", 0.25f}});
        file.maps["thick"] = MapCatalogEntry{"guides", "", 1};
        // The colour set goes on a new mesh object that then replaces the file's pointer, so the
        // mesh the file first pointed to is not edited in place.
        auto scalp = std::make_shared<ScalpMesh>(*file.scalp);
        scalp->setColorSet("paint", std::vector<ScalpMesh::Color>(6, {0.5f, 0.5f, 0.5f, 1.0f}));
        file.scalp = scalp;
    });
}

// Keeps the order in which maps() lists its rows, so comparing the result checks the order as well
// as the names.
std::vector<std::string> mapNames(GroomDocument& document) {
    std::vector<std::string> names;
    for (const MapRow& row : document.maps())
        names.push_back(row.name);
    return names;
}

// Makes the parent folders first, because an output stream creates a file but no folders. The
// stream is a temporary, so the file is closed again before the caller goes on to open a groom
// beside it.
bool writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    return static_cast<bool>(std::ofstream(path, std::ios::binary) << text);
}

// The expected rows hold "density" once, with kind "vertices": the scalp's map hides the guide
// layer of the same name. "thick" exists on the guides alone and so gets a row of its own after
// the scalp's maps.
TEST(GroomDocumentMaps, TheListHoldsScalpMapsThenTheGuideLayersTheyDoNotName) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openGuidedGroom(folder);
    const std::vector<MapRow> expected = {{"density", "vertices", 1, ""},
                                          {"mask", "texture", 1, "masks/mask.png"},
                                          {"thick", "guides", 1, ""}};
    EXPECT_EQ(document->maps(), expected);
    const MapRow* thick = document->findMap("thick");
    ASSERT_NE(thick, nullptr);
    EXPECT_EQ(thick->kind, "guides");
    // A colour set that no map names is not a map. It is reported by colorSetNames() instead,
    // which in turn leaves out "density" because that set belongs to a map.
    EXPECT_EQ(document->findMap("paint"), nullptr);
    EXPECT_EQ(document->colorSetNames(), std::vector<std::string>{"paint"});
    EXPECT_EQ(document->masksFolder(), folder.file("masks/test"));
    // A groom that was never saved has no place on disk, so it has no masks folder either. Texture
    // maps are refused in that state, as the "unsaved" case of the refusals shows.
    EXPECT_EQ(newSquareGroom()->masksFolder(), "");
}

// One createMap call that must be refused. The groom is built by a function and not stored,
// because it has to be made inside the folder of its own run; message is the full answer, or the
// shared beginning when the rest comes from the system.
struct CreateCase {
    const char* name;
    std::function<std::unique_ptr<GroomDocument>(const TemporaryFolder&)> open;
    std::string map;
    std::string kind;
    bool color;
    std::string message;
};

// A default GroomFile carries no scalp mesh, which is the condition this case needs. The folder is
// ignored; the parameter is there to fit CreateCase::open.
std::unique_ptr<GroomDocument> noScalp(const TemporaryFolder&) {
    return std::make_unique<GroomDocument>(GroomFile(), "");
}

// Clears the UVs on a copy of the square mesh and builds the document from that, so the missing
// UVs are what the texture map is refused for.
std::unique_ptr<GroomDocument> withoutUvs(const TemporaryFolder&) {
    auto scalp = std::make_shared<ScalpMesh>(*squareScalp());
    scalp->setCornerUvs({});
    return GroomDocument::fromMesh(scalp, "square.obj");
}

std::unique_ptr<GroomDocument> unsaved(const TemporaryFolder&) { return newSquareGroom(); }

std::unique_ptr<GroomDocument> plainGroom(const TemporaryFolder& folder) {
    return openTestGroom(folder);
}

// A file where the masks folder of the groom should be.
std::unique_ptr<GroomDocument> masksBlocked(const TemporaryFolder& folder) {
    // With a plain file at this path no folder of that name can be made, so creating the map's
    // image has to fail after the name and kind have been accepted.
    writeFile(folder.file("masks/test"), "not a folder");
    return openTestGroom(folder);
}

// The map's first candidate image exists, and its next is a file name too long to look at.
const std::string longName(251, 'x');
// The lengths are chosen to the byte: 251 letters and ".png" make 255, the longest file name
// common file systems take, so the first candidate can be written and found. The next candidate
// adds "_2" and comes to 257, so even asking whether it exists is an error.
std::unique_ptr<GroomDocument> longNameTaken(const TemporaryFolder& folder) {
    writeFile(folder.file("masks/test/" + longName + ".png"), "taken");
    return openTestGroom(folder);
}

// Each case must answer with its reason and leave the document's state and map list as they were.
// The name is tested against scalp maps and guide layers alike, whatever kind is asked for:
// "thick" is refused as a texture because a guide layer has it.
TEST(GroomDocumentMaps, RefusedMapsChangeNothing) {
    const std::string imageRefusal = "cannot write the map's image: ";
    const CreateCase cases[] = {
        {"digit first", plainGroom, "1a", "vertices", false,
         "map names are letters, digits and _ (not starting with a digit)"},
        {"dash", plainGroom, "a-b", "texture", false,
         "map names are letters, digits and _ (not starting with a digit)"},
        {"scalp map", openGuidedGroom, "mask", "vertices", false,
         "the groom already has a map named 'mask'"},
        {"guide layer", openGuidedGroom, "thick", "texture", false,
         "the groom already has a map named 'thick'"},
        {"no scalp", noScalp, "m", "vertices", false, "no scalp to paint on"},
        {"colour layer", openGuidedGroom, "m", "guides", true,
         "a guide layer is gray: make a color map on the scalp's vertices or as a texture"},
        {"no guides", plainGroom, "m", "guides", false,
         "no primary guides to carry the layer: place some first"},
        {"no UVs", withoutUvs, "m", "texture", false,
         "the scalp has no UVs to paint a texture map on"},
        {"unsaved", unsaved, "m", "texture", false,
         "save the groom first: a texture map's image goes in a masks folder beside it"},
        {"unknown kind", plainGroom, "m", "x", false,
         "a map's kind is vertices, texture or guides, not 'x'"},
        {"folder blocked", masksBlocked, "m", "texture", false, imageRefusal},
        {"status unreadable", longNameTaken, longName, "texture", false, imageRefusal},
    };
    for (const CreateCase& c : cases) {
        // A folder for each case keeps the files planted by masksBlocked and longNameTaken from
        // reaching the cases after them.
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = c.open(folder);
        const DocumentState before = stateOf(*document);
        const std::vector<MapRow> rows = document->maps();
        const std::string message =
            document->createMap(c.map, c.kind, c.color, 0.5f, 64, whiteRgba);
        // The image failures end in a reason from the system, so only their beginning is compared.
        // rfind with position 0 can match nowhere but at the start, and gives 0 exactly when the
        // message begins with the prefix.
        if (c.message == imageRefusal)
            EXPECT_EQ(message.rfind(imageRefusal, 0), 0u) << c.name << ": " << message;
        else
            EXPECT_EQ(message, c.message) << c.name;
        expectState(*document, before);
        EXPECT_EQ(document->maps(), rows) << c.name;
    }
}

// When a candidate's status cannot be read, the search for a free name must stop with the system's
// reason, instead of taking the error for "free" or trying numbers for ever.
TEST(GroomDocumentMaps, AnUnreadableCandidateNamesItsReason) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = longNameTaken(folder);
    const std::string message = document->createMap(longName, "texture", false, 0.5f, 8, whiteRgba);
    EXPECT_NE(message.find("File name too long"), std::string::npos) << message;
    // The overload with an error code is needed here: looking up a name of 257 bytes fails, and
    // the plain overload of exists would throw where a simple false is wanted.
    std::error_code ignored;
    EXPECT_FALSE(fs::exists(folder.file("masks/test/" + longName + "_2.png"), ignored));
}

TEST(GroomDocumentMaps, VertexMapsHoldTheirValueAtEveryVertex) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // The 7 lies outside 0 to 1 and is kept as it is, unlike in a texture map, where it is
    // clamped. The size argument is 0 because a vertex map has one value per vertex and no image
    // side.
    ASSERT_EQ(document->createMap("gray", "vertices", false, 7.0f, 0, whiteRgba), "");
    ASSERT_EQ(document->createMap("tint", "vertices", true, 0.0f, 0, {0.1f, 0.2f, 0.3f, 0.4f}), "");
    const ScalpMaps& maps = document->session().scalpMaps();
    EXPECT_EQ(maps.at("gray").values, std::vector<float>(4, 7.0f));
    EXPECT_EQ(maps.at("gray").channels, 1);
    EXPECT_EQ(maps.at("tint").channels, 4);
    ASSERT_EQ(maps.at("tint").values.size(), 16u);
    // Colours are stored vertex after vertex with four channels each, so index 13 is 3 * 4 + 1:
    // the green channel of the fourth vertex, 0.2.
    EXPECT_EQ(maps.at("tint").values[13], 0.2f);
    EXPECT_EQ(document->undoText(), "Undo create map tint");
    EXPECT_EQ(document->undoSteps().size(), 2u);
    EXPECT_TRUE(document->modified);
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->session().scalpMaps().count("tint"), 0u);
}

// Follows the image behind a texture map: its name avoids files already on disk, its side is
// raised to the smallest allowed, and its values are clamped.
TEST(GroomDocumentMaps, TextureMapsAreClampedImagesUnderFreeNames) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // No map of the groom uses this file, so a check of map names alone would miss it and
    // overwrite it. The file on disk makes "x.png" taken, and the map "x" gets "x_2.png" while
    // keeping its own name.
    ASSERT_TRUE(writeFile(folder.file("masks/test/x.png"), "someone else's"));
    ASSERT_EQ(document->createMap("x", "texture", false, 7.0f, 2, whiteRgba), "");
    const ScalpMap& map = document->session().scalpMaps().at("x");
    EXPECT_EQ(map.kind, "texture");
    EXPECT_EQ(map.texture, "masks/test/x_2.png");
    std::unique_ptr<Texture::Image> image = decodeImage(folder.file("masks/test/x_2.png"));
    ASSERT_TRUE(image);
    // A side of 2 was asked for and 4 is the smallest made, as textureMapSide shows.
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(image->pixels[0], 1.0f) << "7 is clamped to 1";
    EXPECT_EQ(document->textureMapPath("x"), folder.file("masks/test/x_2.png"));

    // The map goes with its step; its image stays and the next map takes the name after it.
    ASSERT_EQ(document->undo(), "");
    // The image outlives the undone step, which is why the second map "x" below finds both "x.png"
    // and "x_2.png" taken and gets "x_3.png".
    EXPECT_TRUE(fs::exists(folder.file("masks/test/x_2.png")));
    ASSERT_EQ(document->createMap("x", "texture", true, 0.0f, 8, {0.0f, 1.0f, 0.0f, 1.0f}), "");
    EXPECT_EQ(document->session().scalpMaps().at("x").texture, "masks/test/x_3.png");
    EXPECT_EQ(document->session().scalpMaps().at("x").channels, 4);
}

// The range is 4 to 16384 with both ends included. Sizes inside it pass unchanged and a negative
// one counts as too small, so -5 gives 4.
TEST(GroomDocumentMaps, TheSideOfATextureMapIsClamped) {
    const struct {
        int32_t size;
        int32_t side;
    } cases[] = {{-5, 4}, {2, 4}, {4, 4}, {1024, 1024}, {16384, 16384}, {100000, 16384}};
    for (const auto& c : cases)
        EXPECT_EQ(textureMapSide(c.size), c.side) << c.size;
}

// A guide layer is stored as an attribute on the guides and not among the scalp's maps, so
// creating, renaming and removing it are edits of the hierarchy, each with an undo label that
// speaks of a map.
TEST(GroomDocumentMaps, GuideLayersLiveOnThePrimaryGuides) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openGuidedGroom(folder);
    document->setSelection({3, 1});
    // Read after setSelection, so that only a change made by createMap can make it differ. Adding
    // a layer replaces guide data but drops no guide, so the selection must not be announced as
    // changed.
    const uint64_t revision = document->selectionRevision;
    ASSERT_EQ(document->createMap("length", "guides", false, 0.3f, 0, whiteRgba), "");
    EXPECT_EQ(document->undoText(), "Undo create map length");
    std::shared_ptr<const GuideHierarchy> guides = document->session().currentHierarchy();
    ASSERT_TRUE(guides);
    for (const HierarchyGuide& guide : guides->guides)
        EXPECT_EQ(guide.attributes.at("length"), 0.3f) << guide.id;
    EXPECT_EQ(document->findMap("length")->kind, "guides");
    EXPECT_EQ(document->selectionRevision, revision) << "no selected guide went";

    ASSERT_EQ(document->renameGuideLayer("length", "reach"), "");
    EXPECT_EQ(document->undoText(), "Undo rename map length");
    EXPECT_EQ(mapNames(*document), (std::vector<std::string>{"density", "mask", "reach", "thick"}));
    // The two names are both layers of the guides here, so the refusal comes in terms of guide
    // attributes. The layer "reach" is still there afterwards and can be removed by the next call.
    EXPECT_EQ(document->renameGuideLayer("reach", "thick"),
              "a guide attribute named 'thick' already exists");
    ASSERT_EQ(document->removeGuideLayer("reach"), "");
    EXPECT_EQ(document->undoText(), "Undo remove map reach");
    EXPECT_EQ(document->findMap("reach"), nullptr);
    ASSERT_EQ(document->undo(), "");
    EXPECT_NE(document->findMap("reach"), nullptr);
}

// The test groom with the Clump "Clump 1".
std::unique_ptr<GroomDocument> openPaintGroom(const TemporaryFolder& folder) {
    return openTestGroom(folder, [](GroomFile& file) {
        json graph = json::parse(file.graph);
        // The space in the name is deliberate: a node may have it but a map may not, so the map
        // painted for this node's strength is called "Clump_1_strength".
        graph["nodes"].push_back({{"name", "Clump 1"}, {"type", "Clump"}});
        file.graph = graph.dump();
    });
}

// Painting makes two changes, a new map and a parameter bound to it, and they must undo and redo
// together. Undoing one without the other would leave a setting that reads a map which is gone, or
// a map nobody asked for.
TEST(GroomDocumentMaps, PaintingAParameterIsOneStepForMapAndBinding) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openPaintGroom(folder);
    (*document->node("Clump 1"))["params"]["strength"] = 0.75;
    // Writing graphJson and applying it records no undo step, so the painting is the one step
    // counted further down, and graphBefore already holds the 0.75.
    ASSERT_EQ(document->applyGraph(), "");
    const json graphBefore = document->graphJson;
    const std::string mapsBefore = document->sectionText(StrokeSection::scalpMaps);
    std::string map = "unset";
    bool created = false;
    ASSERT_EQ(document->paintParam("Clump 1", "strength", &map, "vertices", &created), "");
    EXPECT_EQ(map, "Clump_1_strength");
    EXPECT_TRUE(created);
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo map Clump 1.strength");
    // The constant 0.75 becomes the top of the binding's range, and the new map is 1 at each of
    // the four vertices. Scaling 1 from the range 0 to 0.75 gives 0.75 again, so painting starts
    // from the value the setting had.
    EXPECT_EQ(
        (*document->node("Clump 1"))["params"]["strength"],
        json({{"colorSet", "Clump_1_strength"}, {"component", "r"}, {"max", 0.75}, {"min", 0.0}}));
    EXPECT_EQ(document->session().scalpMaps().at(map).values, std::vector<float>(4, 1.0f));
    // The session must hold the graph the document shows; a binding written to the document alone
    // would not reach the strands.
    EXPECT_EQ(sessionGraph(*document), document->graphJson.dump());

    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson, graphBefore);
    EXPECT_EQ(document->sectionText(StrokeSection::scalpMaps), mapsBefore);
    ASSERT_EQ(document->redo(), "");
    EXPECT_EQ(document->session().scalpMaps().count(map), 1u);
    EXPECT_TRUE((*document->node("Clump 1"))["params"]["strength"].is_object());

    // Painted already: its map is named, nothing changes.
    const DocumentState painted = stateOf(*document);
    // Both outputs start with values that would be wrong, so the checks prove the call wrote them.
    // The kind asked for is "texture" while the map is on the vertices: an existing binding wins
    // over the kind.
    map.clear();
    created = true;
    EXPECT_EQ(document->paintParam("Clump 1", "strength", &map, "texture", &created), "");
    EXPECT_EQ(map, "Clump_1_strength");
    EXPECT_FALSE(created);
    expectState(*document, painted);
}

TEST(GroomDocumentMaps, PaintingStaysOneStepUnderAnUndoBoundOfOneStep) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openPaintGroom(folder);
    // This command leaves a step of its own, so the snapshots below are taken after it: undoing
    // the painting must return to 0.75, not to the value before.
    ASSERT_EQ(document->setParam("Clump 1", "strength", 0.75, true), "");
    const json graphBefore = document->graphJson;
    const std::string mapsBefore = document->sectionText(StrokeSection::scalpMaps);
    // Only the newest step fits: the map's step must survive the binding's push.
    document->setUndoMemoryLimit(1);
    ASSERT_EQ(document->paintParam("Clump 1", "strength", nullptr, "vertices", nullptr), "");
    // The step of setParam has been dropped to meet the limit. The one left has to hold map and
    // binding both, since no older step remains to put the map back.
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(document->undoText(), "Undo map Clump 1.strength");
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->graphJson, graphBefore);
    EXPECT_EQ(document->sectionText(StrokeSection::scalpMaps), mapsBefore);
}

// Numbers follow the name directly and start at 1: with "Clump_1_strength" and "Clump_1_strength1"
// taken, the next try, 2, is free. Image files are numbered differently, from "_2".
TEST(GroomDocumentMaps, ATakenNameGetsTheFirstFreeNumber) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openPaintGroom(folder);
    ASSERT_EQ(document->createMap("Clump_1_strength", "vertices", false, 0.0f, 0, whiteRgba), "");
    ASSERT_EQ(document->createMap("Clump_1_strength1", "vertices", false, 0.0f, 0, whiteRgba), "");
    std::string map;
    ASSERT_EQ(document->paintParam("Clump 1", "strength", &map, "vertices"), "");
    EXPECT_EQ(map, "Clump_1_strength2");
}

// An input can be fed by a wire or by a map, so painting the setting has to take the wire out of
// the graph. The wire is put straight into graphJson here, and its source is no node of the groom.
TEST(GroomDocumentMaps, APaintedParameterLosesItsWire) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openPaintGroom(folder);
    document->graphJson["connections"].push_back(
        {{"from", "gone"}, {"to", "clump"}, {"input", "strength"}});
    ASSERT_EQ(document->paintParam("clump", "strength", nullptr, "texture"), "");
    for (const NodeConnection& connection : document->connections())
        EXPECT_FALSE(connection.to == "clump" && connection.input == "strength");
    // A texture binding names the image by its path relative to the groom, where a vertex binding
    // names a colour set.
    EXPECT_EQ((*document->node("clump"))["params"]["strength"]["texture"],
              "masks/test/clump_strength.png");
    EXPECT_TRUE(fs::exists(folder.file("masks/test/clump_strength.png")));
}

// "guides" is a valid kind for createMap but not for a setting, which can be bound to a scalp map
// alone. A setting already driven by an expression is refused too, so that painting does not
// discard the expression.
TEST(GroomDocumentMaps, PaintRefusalsChangeNothing) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openPaintGroom(folder);
    document->setParam("probe", "level", json{{"expression", "0.5"}}, true);
    document->modified = false;
    const struct {
        const char* name;
        const char* node;
        const char* param;
        const char* kind;
        std::string message;
    } cases[] = {
        {"no node", "x", "strength", "vertices", "no node 'x'"},
        {"guides", "clump", "strength", "guides",
         "a setting's map lives on the scalp: vertices or texture, not 'guides'"},
        {"expression", "probe", "level", "vertices",
         "probe.level is driven by an expression or a channel"},
    };
    for (const auto& c : cases) {
        const DocumentState before = stateOf(*document);
        // Starts as true, so the check below shows that a refused call writes false and does not
        // just leave the flag alone.
        bool created = true;
        EXPECT_EQ(document->paintParam(c.node, c.param, nullptr, c.kind, &created), c.message)
            << c.name;
        EXPECT_FALSE(created) << c.name;
        expectState(*document, before);
    }
}

// The map is made before the binding reaches the session, so a refusal comes when half the work is
// done. The document has to take the map out again and report that nothing was created.
TEST(GroomDocumentMaps, AGraphTheSessionRefusesTakesTheMapOutAgain) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openPaintGroom(folder);
    const DocumentState before = stateOf(*document);
    const std::vector<MapRow> rows = document->maps();
    bool created = true;
    {
        // The inner scope ends the refusal as soon as the call returns, so the comparisons that
        // follow run under normal conditions.
        ScopedRefusalLimit refusing(0.25);
        EXPECT_EQ(document->paintParam("clump", "strength", nullptr, "texture", &created),
                  refusalMessage);
    }
    EXPECT_FALSE(created);
    expectState(*document, before);
    EXPECT_EQ(document->maps(), rows);
    // Taking the map out must not leave a redo step, or a redo would bring back a map whose
    // binding was refused.
    EXPECT_EQ(document->redoText(), "");
    EXPECT_TRUE(fs::exists(folder.file("masks/test/clump_strength.png")))
        << "the image written stays";
}

TEST(GroomDocumentMaps, TheBindingsStepCarriesTheSculptEditsItDrops) {
    TemporaryFolder folder;
    // Edits of a node the graph lacks go with the next graph edit, here the binding's.
    std::unique_ptr<GroomDocument> document = openTestGroom(folder, [](GroomFile& file) {
        SculptData sculpts = SculptEdits::fromJson(file.sculpts);
        sculpts["gone"] = SculptEdits{{{3, {SculptKey{0.5f, 0.0f, 0.0f, 1.0f}}}}};
        file.sculpts = SculptEdits::toJson(sculpts);
    });
    // Taken before the painting, because that edit is what drops the entry "gone". The single undo
    // below must restore this text along with the graph and remove the map.
    const std::string sculptBefore = document->sectionText(StrokeSection::sculptData);
    ASSERT_EQ(document->paintParam("clump", "strength", nullptr, "vertices"), "");
    ASSERT_EQ(document->undoSteps().size(), 1u);
    EXPECT_EQ(sculptDataOf(*document).count("gone"), 0u);
    ASSERT_EQ(document->undo(), "");
    EXPECT_EQ(document->sectionText(StrokeSection::sculptData), sculptBefore);
    EXPECT_EQ(document->session().scalpMaps().count("clump_strength"), 0u);
}

// pngcheck's verdict on the file; skips the test when pngcheck is not installed.
void expectPngcheckAccepts(const std::string& path) {
    // The shell's "command -v" fails when the program is not on the path. GTEST_SKIP marks the
    // running test as skipped but returns only from this function, so calls belong at the end of a
    // test, after its other checks.
    if (std::system("command -v pngcheck > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pngcheck is not installed (scripts/setup installs it)";
    EXPECT_EQ(std::system(("pngcheck -q '" + path + "' > /dev/null 2>&1").c_str()), 0) << path;
}

// Checks the saved file in two ways: as plain JSON, for the image paths that maps and binding
// hold, and by opening it again and comparing it with the document it came from.
TEST(GroomDocumentMaps, NewMapsAndBindingsAreSavedAndReadBack) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    ASSERT_EQ(document->createMap("paint", "texture", false, 0.5f, 64, whiteRgba), "");
    std::string map;
    ASSERT_EQ(document->paintParam("clump", "strength", &map, "texture"), "");
    // Saved in the folder the groom was opened from, because the image paths are relative:
    // "masks/test/paint.png" has to lead to the same image from the new file.
    const std::string saved = folder.file("saved.groom");
    writeGroomFile(saved, document->currentFile());

    const json written = json::parse(std::ifstream(saved));
    EXPECT_EQ(written["maps"]["paint"]["texture"], "masks/test/paint.png");
    EXPECT_EQ(written["maps"][map]["texture"], "masks/test/clump_strength.png");
    // The graph is accepted as text holding JSON or as JSON itself, so the check depends on what
    // the graph says and not on how the file embeds it.
    const json graph = written["graph"].is_string()
                           ? json::parse(written["graph"].get<std::string>())
                           : written["graph"];
    // Stays false when no node is called "clump", so a lost node fails the test just as a lost
    // binding does.
    bool bound = false;
    for (const json& node : graph["nodes"])
        if (node["name"] == "clump")
            bound = node["params"]["strength"]["texture"] == "masks/test/clump_strength.png";
    EXPECT_TRUE(bound) << graph.dump();

    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(saved);
    const GroomFile before = document->currentFile();
    const GroomFile after = reopened->currentFile();
    // The reopened graph is in its normal form.
    EXPECT_EQ(after.graph, json::parse(writeGraphJson(parseGraphDocument(before.graph))).dump());
    EXPECT_EQ(after.maps, before.maps);
    EXPECT_EQ(after.hierarchy, before.hierarchy);
    EXPECT_EQ(after.sculpts, before.sculpts);
    EXPECT_EQ(reopened->session().scalpMaps(), document->session().scalpMaps());
    expectPngcheckAccepts(folder.file("masks/test/paint.png"));
    expectPngcheckAccepts(folder.file("masks/test/clump_strength.png"));
}

} // namespace
} // namespace velloran::app
