/*
 * Checks how a document turns its live session back into a groom file, and how it reads one. Most
 * tests open a fixture groom, change maps, guides or graph in the session, and compare currentFile
 * with both the change and the file still held by the scene. That stored file supplies what the
 * session does not replace and must itself stay unchanged. Other tests cover the frame range,
 * graph loading, channel counts, path resolving and a full write and read.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "exchange/AlembicMeshWriter.h"
#include "fields/ScalpMaps.h"
#include "fields/cornerColorsFromVertexMap.h"
#include "file/readGroomFile.h"
#include "file/writeGroomFile.h"
#include "graph/defaultGraphText.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/TubeSpec.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran::app {
namespace {

using namespace documenttest;

// The session's maps changed by `change`.
void changeSessionMaps(GroomDocument& document, const std::function<void(ScalpMaps&)>& change) {
    // The maps are copied, changed and handed back as a whole, so the session takes them in
    // through its setter just as it would from any other caller.
    ScalpMaps maps = document.session().scalpMaps();
    change(maps);
    document.session().setScalpMaps(std::move(maps));
}

// Kind and channel count keep their defaults, which currentFile records as "vertices" with one
// channel. The length should match the points of the scalp: four for the square one.
ScalpMap vertexMap(std::vector<float> values) {
    ScalpMap map;
    map.values = std::move(values);
    return map;
}

// The colour set the mesh carries for a one-channel vertex map of these values.
std::vector<ScalpMesh::Color> cornersOf(const std::vector<float>& values, const ScalpMesh& mesh) {
    // Map values belong to points and colour sets to triangle corners, so the expected colours go
    // through this conversion with the mesh at hand.
    return cornerColorsFromVertexMap(values, mesh, 1);
}

TEST(GroomDocumentFile, TheSessionsMapsDecideRecordsAndColourSets) {
    TemporaryFolder folder;
    // The callback edits the file before the document opens it, so these changes count as stored
    // content and not as session changes.
    std::unique_ptr<GroomDocument> document = openTestGroom(folder, [](GroomFile& file) {
        file.hierarchy = primaryGuidesText({{"layer", 0.5f}});
        file.maps["layer"] = MapCatalogEntry{"guides", "", 1};
        // A record whose layer the guides no longer carry.
        file.maps["gone"] = MapCatalogEntry{"guides", "", 1};
    });
    const std::vector<float> made = {0.9f, 0.8f, 0.7f, 0.6f};
    changeSessionMaps(*document, [&](ScalpMaps& maps) {
        maps.erase("density");
        maps["made"] = vertexMap(made);
    });

    // A removed map loses both its record and its colour set, and a new vertex map gains both. A
    // guide map is kept only while the guides carry its layer, and a texture map keeps its image
    // path as recorded.
    GroomFile file = document->currentFile();
    EXPECT_EQ(file.maps.count("density"), 0u);
    EXPECT_EQ(file.maps.at("made"), (MapCatalogEntry{"vertices", "", 1}));
    EXPECT_EQ(file.maps.at("layer"), (MapCatalogEntry{"guides", "", 1}));
    EXPECT_EQ(file.maps.count("gone"), 0u);
    EXPECT_EQ(file.maps.at("mask"), (MapCatalogEntry{"texture", "masks/mask.png", 1}));
    ASSERT_NE(file.scalp, nullptr);
    EXPECT_FALSE(file.scalp->hasColorSet("density"));
    ASSERT_TRUE(file.scalp->hasColorSet("made"));
    EXPECT_EQ(*file.scalp->colorSet("made"), cornersOf(made, *file.scalp));
    // The scene's own file is not touched.
    EXPECT_TRUE(document->scene->file().scalp->hasColorSet("density"));
    // currentFile has to work on a copy of the mesh: the scene keeps using the stored one, which
    // still has the old set and not the new one.
    EXPECT_FALSE(document->scene->file().scalp->hasColorSet("made"));
}

TEST(GroomDocumentFile, ARepaintedScalpKeepsItsSurfaceAndItsOtherSets) {
    for (bool otherSet : {false, true}) {
        SCOPED_TRACE(otherSet ? "a stored set no map names" : "every stored set repainted");
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openTestGroom(folder, [&](GroomFile& file) {
            // The mesh is shared, so the fixture changes a copy and puts that in the file.
            auto scalp = std::make_shared<ScalpMesh>(*file.scalp);
            scalp->setRestPoints({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}});
            scalp->setPolygons({2});
            scalp->setSubdivision(1, "catmull-clark");
            // The two variants differ in whether a stored set remains that no map replaces. It has
            // six colours, one for each corner of the two triangles.
            if (otherSet)
                scalp->setColorSet("paint", std::vector<ScalpMesh::Color>(6, {0.5f, 0, 0, 1}));
            file.scalp = scalp;
        });
        const std::vector<float> repainted = {0.0f, 0.25f, 0.5f, 1.0f};
        changeSessionMaps(*document,
                          [&](ScalpMaps& maps) { maps["density"] = vertexMap(repainted); });

        GroomFile file = document->currentFile();
        const ScalpMesh& stored = *document->scene->file().scalp;
        // These two checks keep the comparisons below meaningful: if the rest points or polygons
        // had been lost on opening, two empty lists would compare as equal.
        ASSERT_EQ(stored.restPoints().size(), 4u);
        ASSERT_EQ(stored.polygons().size(), 1u);
        ASSERT_NE(file.scalp, nullptr);
        EXPECT_EQ(file.scalp->points(), stored.points());
        EXPECT_EQ(file.scalp->cornerUvs(), stored.cornerUvs());
        EXPECT_EQ(file.scalp->restPoints(), stored.restPoints());
        EXPECT_EQ(file.scalp->polygons(), stored.polygons());
        EXPECT_EQ(file.scalp->subdivisionLevels(), 1);
        EXPECT_EQ(file.scalp->subdivisionSource(), "catmull-clark");
        // New colours must not change the key of the surface, since the shape is the same.
        EXPECT_EQ(file.scalp->surfaceKey(), stored.surfaceKey());
        EXPECT_EQ(*file.scalp->colorSet("density"), cornersOf(repainted, *file.scalp));
        EXPECT_EQ(file.scalp->hasColorSet("paint"), otherSet);
        // The repainted set replaces the stored one under its name and does not add a second:
        // "density" alone gives one, with "paint" two.
        EXPECT_EQ(file.scalp->colorSetNames().size(), otherSet ? 2u : 1u);
        EXPECT_NE(*stored.colorSet("density"), *file.scalp->colorSet("density"));
    }
}

TEST(GroomDocumentFile, AMapOfAnotherSizeKeepsTheStoredColourSet) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    changeSessionMaps(*document, [](ScalpMaps& maps) {
        // Three values cannot cover the four points of the scalp, so no colours can be made from
        // them. The stored set then stays as it was, while the map keeps its record.
        maps["density"] = vertexMap({1.0f, 1.0f, 1.0f});
    });
    GroomFile file = document->currentFile();
    EXPECT_EQ(file.maps.at("density").kind, "vertices");
    ASSERT_TRUE(file.scalp->hasColorSet("density"));
    EXPECT_EQ(*file.scalp->colorSet("density"),
              *document->scene->file().scalp->colorSet("density"));
}

TEST(GroomDocumentFile, JoinedScalpPiecesCarryTheirOwnColourSets) {
    TemporaryFolder folder;
    std::shared_ptr<ScalpMesh> brow = squareScalp();
    std::unique_ptr<GroomDocument> document = openTestGroom(folder, [&](GroomFile& file) {
        file.scalps.push_back({"brow", brow});
    });
    // Main scalp points first, then the brow's.
    const std::vector<float> values = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    changeSessionMaps(*document, [&](ScalpMaps& maps) { maps["made"] = vertexMap(values); });

    GroomFile file = document->currentFile();
    ASSERT_EQ(file.scalps.size(), 1u);
    const ScalpMesh& written = *file.scalps[0].mesh;
    ASSERT_TRUE(file.scalp->hasColorSet("made"));
    ASSERT_TRUE(written.hasColorSet("made"));
    EXPECT_EQ(*file.scalp->colorSet("made"),
              cornersOf({values.begin(), values.begin() + 4}, *file.scalp));
    EXPECT_EQ(*written.colorSet("made"), cornersOf({values.begin() + 4, values.end()}, written));
    // The stored brow mesh must not receive the colours either; the written piece is a separate
    // mesh.
    EXPECT_FALSE(document->scene->file().scalps[0].mesh->hasColorSet("made"));
}

TEST(GroomDocumentFile, SectionsComeFromTheSession) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    auto hierarchy = std::make_shared<GuideHierarchy>();
    uint32_t group = hierarchy->addGroup("main", 0);
    hierarchy->addGuide(group, {{0.5f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.5f}}, TubeSpec{});
    // A hierarchy set as an object leaves the stored guide-data text behind.
    document->session().setHierarchy(hierarchy);
    // The change touches only the position of a node in the editor, which still has to reach the
    // written graph.
    ASSERT_EQ(document->edit("move clump",
                             [](nlohmann::json& graph) {
                                 for (nlohmann::json& node : graph["nodes"])
                                     if (node["name"] == "clump")
                                         node["ui"] = {{"x", 5.0}, {"y", 6.0}};
                             }),
              "");

    GroomFile file = document->currentFile();
    // The single guide set above proves that the text was made anew from the object; the old text
    // would bring back the guides of the fixture.
    EXPECT_EQ(readGuideHierarchy(file.hierarchy).guides.size(), 1u);
    EXPECT_EQ(file.hierarchy, document->sectionText(StrokeSection::guideData));
    EXPECT_EQ(file.sculpts, testSculptText());
    // Parsed graphs are compared, so differences in spacing or key order do not matter.
    EXPECT_EQ(nlohmann::json::parse(file.graph), document->graphJson);
}

TEST(GroomDocumentFile, CacheReferencesKeepTheirStoredText) {
    TemporaryFolder folder;
    // The variable is set before the groom is opened, because the cache path that contains it has
    // to be resolved then.
    ScopedVariable project("PROJ", folder.file("").c_str());
    std::filesystem::create_directories(folder.file("caches"));
    {
        // The writer is closed and goes out of scope before the groom opens the cache, so the
        // reader meets a finished archive. Two frames with different heights make the cache
        // animated.
        AlembicMeshWriter writer(folder.file("caches/s.abc"), "skin", 0.0, 1.0 / 24.0);
        std::shared_ptr<ScalpMesh> scalp = squareScalp();
        writer.writeFrame(*scalp);
        std::vector<Vec3f> raised = scalp->points();
        for (Vec3f& point : raised)
            point.y += 0.25f;
        writer.writeFrame(scalp->withPoints(std::move(raised)));
        writer.close();
    }
    std::unique_ptr<GroomDocument> document =
        openTestGroom(folder, [](GroomFile& file) { file.scalpCache.file = "$PROJ/caches/s.abc"; });
    // An animated cache proves that the reference was resolved and read. Only then does the
    // unchanged "$PROJ" in the written text show that resolving did not replace the stored path.
    ASSERT_TRUE(document->scene->scalpCacheAnimated());
    nlohmann::json written = nlohmann::json::parse(groomFileJson(document->currentFile()));
    EXPECT_EQ(written["scalpCache"]["file"], "$PROJ/caches/s.abc");
}

// Two frames, `start` and `end` seconds.
void writeAnimatedScalp(const std::string& path, double start, double end) {
    // The last argument is the spacing of the frames, so the second one lands on the end: a start
    // of 0.5 and a spacing of 1.5 give 2.0.
    AlembicMeshWriter writer(path, "skin", start, end - start);
    std::shared_ptr<ScalpMesh> scalp = squareScalp();
    writer.writeFrame(*scalp);
    std::vector<Vec3f> raised = scalp->points();
    for (Vec3f& point : raised)
        point.y += 0.5f;
    writer.writeFrame(scalp->withPoints(std::move(raised)));
    writer.close();
}

TEST(GroomDocumentFile, TheTimeRangeIsInWholeFramesAtTheFrameRate) {
    TemporaryFolder folder;
    writeAnimatedScalp(folder.file("moving.abc"), 0.5, 2.0);
    std::unique_ptr<GroomDocument> document =
        GroomDocument::fromAlembicScalp(folder.file("moving.abc"), "");
    // The value -1 marks an output that was not written. At 24 frames per second the cache from
    // 0.5 to 2.0 seconds covers frames 12 to 48.
    double first = -1.0;
    double last = -1.0;
    ASSERT_TRUE(document->timeRange(&first, &last));
    EXPECT_EQ(first, 12.0);
    EXPECT_EQ(last, 48.0);
    first = -1.0;
    last = -1.0;
    // Either end can be left out by passing null; the variable not passed keeps its mark.
    ASSERT_TRUE(document->timeRange(&first, nullptr));
    EXPECT_EQ(first, 12.0);
    EXPECT_EQ(last, -1.0);

    std::unique_ptr<GroomDocument> still = newSquareGroom();
    first = -1.0;
    // A scalp without animation has no range: the call returns false and leaves the outputs alone.
    EXPECT_FALSE(still->timeRange(&first, &last));
    EXPECT_EQ(first, -1.0);
    // setTime takes frames while currentTime holds seconds: 36 / 24 = 1.5.
    still->setTime(36.0);
    EXPECT_DOUBLE_EQ(still->currentTime, 1.5);
    EXPECT_DOUBLE_EQ(still->currentFrame(), 36.0);

    struct Case {
        double framesPerSecond;
        double expected;
    };
    // A rate of zero or less cannot convert between frames and seconds, so the document uses 24
    // instead; a positive rate is kept.
    for (Case c : {Case{0.0, 24.0}, Case{-5.0, 24.0}, Case{30.0, 30.0}}) {
        GroomFile file;
        file.scalp = squareScalp();
        file.framesPerSecond = c.framesPerSecond;
        EXPECT_EQ(GroomDocument(std::move(file), "").frameRate(), c.expected) << c.framesPerSecond;
    }
}

TEST(GroomDocumentFile, LoadGraphNormalisesAndNamesItsFailures) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    // Loading the default text has to give the same normalised graph that a new document starts
    // with.
    nlohmann::json normal = document->graphJson;
    document->loadGraph(defaultGraphText());
    EXPECT_EQ(document->graphJson, normal);
    document->loadGraph("");
    EXPECT_EQ(document->graphJson, normal);

    std::string message;
    try {
        document->loadGraph("{");
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    // Searching backwards from position 0 tests for a prefix. If nothing was thrown, the message
    // stays empty and the check fails as well. The graph from before the failed load has to remain
    // in place.
    EXPECT_EQ(message.rfind("graph: ", 0), 0u) << message;
    EXPECT_EQ(document->graphJson, normal);
}

TEST(GroomDocumentFile, TextureMapsTakeTheirChannelCountFromTheImage) {
    struct Case {
        const char* image;
        std::vector<uint8_t> greyAlpha; // two bytes per texel; empty: no image
        int32_t recorded;
        int32_t expected;
    };
    // A single texel that is not opaque, such as alpha 128 of 255, raises the count from 1 to 4,
    // as the transparency would otherwise be lost. An opaque image does not lower a recorded 4,
    // and a missing image leaves the record as it is.
    const Case cases[] = {
        {"grey and opaque", {128, 255, 64, 255}, 1, 1},
        {"one texel at alpha 0.5", {128, 255, 64, 128}, 1, 4},
        {"recorded as four channels", {128, 255, 64, 255}, 4, 4},
        {"missing", {}, 1, 1},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = openTestGroom(folder, [&](GroomFile& file) {
            // The fixture brings its own mask, which is removed first so that the "missing" case
            // really has no image. All of this happens before the document opens and looks at the
            // file.
            std::filesystem::remove(folder.file("masks/mask.png"));
            if (!c.greyAlpha.empty())
                writePngFile(folder.file("masks/mask.png"), 2, 1, 2, c.greyAlpha);
            file.maps["mask"].channels = c.recorded;
        });
        EXPECT_EQ(document->session().scalpMaps().at("mask").channels, c.expected) << c.image;
    }
}

TEST(GroomDocumentFile, PathsResolveAgainstTheGroomsFolderWithForwardSlashes) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    // A groom may hold paths with backslashes; both spellings have to give the same file on every
    // platform.
    EXPECT_EQ(document->resolvePath("masks\\mask.png"), folder.file("masks/mask.png"));
    EXPECT_EQ(document->resolvePath("masks/mask.png"), folder.file("masks/mask.png"));
}

TEST(GroomDocumentFile, WrittenAndReadBackTheCurrentFileIsTheSameGroom) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder, [](GroomFile& file) {
        file.followScalp = true;
        file.scaleSource = ScaleMode::transform;
        file.scaleReference = 0.5;
        file.scaleTransformReference = 2.0;
    });
    changeSessionMaps(*document, [](ScalpMaps& maps) {
        // Sixteen values with four channels cover the four points of the square scalp.
        ScalpMap made = vertexMap(std::vector<float>(16, 0.25f));
        made.channels = 4;
        maps["made"] = std::move(made);
    });
    ASSERT_EQ(document->setParam("clump", "strength", 0.4, true), "");

    GroomFile current = document->currentFile();
    std::string path = folder.file("again.groom");
    writeGroomFile(path, current);
    GroomFile read = readGroomFile(path);

    EXPECT_EQ(nlohmann::json::parse(read.graph), document->graphJson);
    EXPECT_EQ(read.maps, current.maps);
    EXPECT_EQ(read.maps.at("made").channels, 4);
    ASSERT_NE(read.scalp, nullptr);
    // Equal names make the lookups in the loop below valid, since each set of the current scalp
    // then also exists in the one read back.
    EXPECT_EQ(read.scalp->colorSetNames(), current.scalp->colorSetNames());
    for (const std::string& name : current.scalp->colorSetNames()) {
        const std::vector<ScalpMesh::Color>& expected = *current.scalp->colorSet(name);
        const std::vector<ScalpMesh::Color>& got = *read.scalp->colorSet(name);
        // The sizes have to agree before the loop indexes both lists. The colours are compared
        // with a small tolerance, as writing and reading may round them.
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i)
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(got[i][c], expected[i][c], 1e-6) << name << " " << i;
    }
    EXPECT_TRUE(read.followScalp);
    EXPECT_EQ(read.scaleSource, ScaleMode::transform);
    EXPECT_EQ(read.scaleReference, 0.5);
    EXPECT_EQ(read.scaleTransformReference, 2.0);
    EXPECT_EQ(read.sculpts, testSculptText());
}

} // namespace
} // namespace velloran::app
