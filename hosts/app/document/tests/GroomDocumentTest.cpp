/*
 * Exercises how a groom document comes into being, from a groom file, a mesh or an Alembic scalp,
 * and which later calls count as a change to it. Refused inputs throw, and messageOf() turns the
 * exception into text to compare. The square and test grooms come from the shared fixtures, and
 * files go into a TemporaryFolder local to the test. View state such as selection and paint target
 * leaves `modified` false, while new references and markers set it.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "exchange/AlembicMeshWriter.h"
#include "file/writeGroomFile.h"
#include "graph/defaultGraphText.h"
#include "graph/readGraphJson.h"
#include "graph/writeGraphJson.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velloran::app {
namespace {

using namespace documenttest;

// Catches only std::runtime_error: an exception of another type leaves the helper and fails the
// test. "(no error)" stands for a normal return, so EXPECT_NE against it asks for some refusal
// without fixing its words.
std::string messageOf(const std::function<void()>& make) {
    try {
        make();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

// The default text is parsed and written again, so the comparison is with the writer's form of the
// graph and not with the raw text.
nlohmann::json defaultGraphJson() {
    return nlohmann::json::parse(writeGraphJson(parseGraphDocument(defaultGraphText())));
}

TEST(GroomDocument, RefusesAGroomWithoutScalpAndMeshesWithoutTriangles) {
    TemporaryFolder folder;
    GroomFile file = testGroom(folder);
    // Without the scalp the file can still be written, so it is open() that refuses it.
    file.scalp = nullptr;
    std::string path = folder.file("bare.groom");
    writeGroomFile(path, file);
    EXPECT_EQ(messageOf([&] { GroomDocument::open(path); }),
              "'" + path + "' has no scalp: make a new groom on a mesh instead");

    auto pointsOnly = std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}},
                                                  std::vector<ScalpMesh::Triangle>{});
    EXPECT_EQ(messageOf([] { GroomDocument::fromMesh(nullptr, ""); }), "the mesh has no triangles");
    EXPECT_EQ(messageOf([&] { GroomDocument::fromMesh(pointsOnly, ""); }),
              "the mesh has no triangles");
    EXPECT_NE(messageOf([&] { GroomDocument::open(folder.file("missing.groom")); }), "(no error)");
}

TEST(GroomDocument, ANewGroomStartsFromTheDefaultGraphUnmodified) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    EXPECT_EQ(document->graphJson, defaultGraphJson());
    EXPECT_EQ(document->filePath, "");
    EXPECT_FALSE(document->modified);
    EXPECT_EQ(document->paintChannel, "rgb");
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(document->undoPosition(), 0u);
    EXPECT_EQ(document->selectionRevision, 1u);
    EXPECT_EQ(document->currentTime, 0.0);
    EXPECT_EQ(document->scene->file().source, "square.obj");
    // One key per operator type; a type no operator has finds nothing.
    EXPECT_NE(document->catalogEntry("Clump"), nullptr);
    EXPECT_EQ(document->catalogEntry("NoSuchType"), nullptr);
}

TEST(GroomDocument, OpensTheTestGroomWithItsPathGraphAndMaps) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    EXPECT_EQ(document->filePath, folder.file("test.groom"));
    EXPECT_FALSE(document->modified);
    EXPECT_NE(document->node("clump"), nullptr);
    EXPECT_NE(document->node("sculpt"), nullptr);
    EXPECT_EQ(document->mapRecords().size(), 2u);
    EXPECT_EQ(document->sectionText(StrokeSection::sculptData), testSculptText());
}

// Two frames one 24th of a second apart from `start`, the second raised when animated.
void writeAlembicScalp(const std::string& path, double start, bool animated) {
    AlembicMeshWriter writer(path, "skin", start, 1.0 / 24.0);
    std::shared_ptr<ScalpMesh> scalp = squareScalp();
    writer.writeFrame(*scalp);
    if (animated) {
        std::vector<Vec3f> raised = scalp->points();
        for (Vec3f& point : raised)
            point.y += 0.5f;
        writer.writeFrame(scalp->withPoints(std::move(raised)));
    }
    // The tests read the file back right after this helper, so the writer is closed before it
    // returns.
    writer.close();
}

TEST(GroomDocument, AnAlembicScalpIsReadAtTheStartOfItsAnimation) {
    TemporaryFolder folder;
    std::string animated = folder.file("animated.abc");
    std::string still = folder.file("still.abc");
    writeAlembicScalp(animated, 1.5, true);
    writeAlembicScalp(still, 1.5, false);

    // Two frames make the cache animated: the document keeps the link to the file and starts at
    // its first sample, 1.5 seconds, instead of 0.
    std::unique_ptr<GroomDocument> moving = GroomDocument::fromAlembicScalp(animated, "");
    EXPECT_DOUBLE_EQ(moving->currentTime, 1.5);
    EXPECT_EQ(moving->scene->file().scalpCache.file, animated);
    EXPECT_FALSE(moving->scene->file().scalpCache.object.empty());
    EXPECT_TRUE(moving->scene->scalpCacheAnimated());
    EXPECT_EQ(moving->scene->file().source, animated);
    EXPECT_EQ(moving->filePath, "");

    // A single frame has nothing to play: the link stays empty, the time is 0 in spite of the 1.5
    // in the file, and the mesh itself carries the two triangles of the square.
    std::unique_ptr<GroomDocument> fixed = GroomDocument::fromAlembicScalp(still, "");
    EXPECT_EQ(fixed->currentTime, 0.0);
    EXPECT_EQ(fixed->scene->file().scalpCache.file, "");
    EXPECT_EQ(fixed->scene->file().scalp->triangles().size(), 2u);

    // The writer named its mesh skin, so asking for another object fails.
    EXPECT_NE(messageOf([&] { GroomDocument::fromAlembicScalp(still, "nothing"); }), "(no error)");
}

TEST(GroomDocument, ViewStateSettersLeaveModifiedAlone) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    document->setSelection({3, 1});
    EXPECT_EQ(document->selectionRevision, 2u);
    // Setting the same selection again keeps the revision, but {1, 3} after {3, 1} raises it: the
    // order of the entries is part of the selection.
    document->setSelection({3, 1});
    EXPECT_EQ(document->selectionRevision, 2u);
    document->setSelection({1, 3});
    EXPECT_EQ(document->selectionRevision, 3u);
    document->setGroupHidden("left", true);
    document->setGroupHidden("right", true);
    document->setGroupHidden("left", false);
    EXPECT_EQ(document->hiddenGroupNames, std::set<std::string>{"right"});
    document->setPaintTarget("density", "");
    EXPECT_EQ(document->paintMap, "density");
    EXPECT_EQ(document->paintChannel, "rgb");
    document->setPaintTarget("density", "a");
    EXPECT_EQ(document->paintChannel, "a");
    EXPECT_FALSE(document->modified);
}

TEST(GroomDocument, ReferencesAndMarkersOverrideTheSceneFile) {
    std::unique_ptr<GroomDocument> document = newSquareGroom();
    // Handing back the current text is no change; only different text sets `modified`.
    document->setReferences(document->references());
    EXPECT_FALSE(document->modified);
    document->setReferences("{\"photos\":[]}");
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->references(), "{\"photos\":[]}");
    EXPECT_EQ(document->currentFile().referencePhotos, "{\"photos\":[]}");

    // Cleared by hand so that the flag seen next comes from setMarkers() alone. An empty list is a
    // value of its own here and marks the document as changed.
    document->modified = false;
    document->setMarkers({});
    EXPECT_TRUE(document->modified);
    EXPECT_TRUE(document->markers().empty());
}

} // namespace
} // namespace velloran::app
