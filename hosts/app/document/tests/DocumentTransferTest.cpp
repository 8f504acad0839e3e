#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "foxGroom.h"

#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace velloran::app::documenttest {
namespace {

namespace fs = std::filesystem;

// The unit square scaled by `factor`: the same topology, `factor` squared the area.
std::shared_ptr<ScalpMesh> scaledSquare(float factor) {
    std::shared_ptr<ScalpMesh> square = squareScalp();
    std::vector<Vec3f> points = square->points();
    for (Vec3f& point : points)
        point = point * factor;
    auto scaled = std::make_shared<ScalpMesh>(points, square->triangles());
    scaled->setCornerUvs(square->cornerUvs());
    return scaled;
}

bool holds(const std::vector<std::string>& messages, const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

TEST(DocumentTransfer, RefusedMovesLeaveTheGroomAsItWas) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    const GroomScene* scene = document->scene.get();
    EXPECT_EQ(document->transferToScalp(nullptr, TransferMethod::closest, true),
              "the new scalp has no triangles");
    EXPECT_EQ(
        document->transferToScalp(std::make_shared<ScalpMesh>(), TransferMethod::closest, true),
        "the new scalp has no triangles");
    // No marker pairs in the options nor in the document.
    const std::string message =
        document->transferToScalp(scaledSquare(2.0f), TransferMethod::markersAlign, true);
    EXPECT_TRUE(message.starts_with("transfer by markers needs at least 3 marker pairs ("))
        << message;
    expectState(*document, before);
    EXPECT_EQ(document->scene.get(), scene);
}

TEST(DocumentTransfer, AMoveEmptiesUndoSelectionAndPaintsAndSetsModified) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document =
        openTestGroom(folder, [](GroomFile& file) { file.hierarchy = primaryGuidesText(); });
    ASSERT_EQ(document->setParam("probe", "level", 0.75, true), "");
    document->setSelection({1, 2});
    const uint64_t revision = document->selectionRevision;
    document->paintTexture("mask", 4, 16);
    document->modified = false;
    const nlohmann::json graph = document->graphJson;

    std::vector<std::string> messages;
    ASSERT_EQ(
        document->transferToScalp(scaledSquare(2.0f), TransferMethod::closest, false, &messages),
        "");
    EXPECT_TRUE(holds(messages, "the vertex map density was dropped (not projected)"));
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(document->undoPosition(), 0u);
    EXPECT_TRUE(document->selectedGuides.empty());
    EXPECT_GT(document->selectionRevision, revision);
    EXPECT_TRUE(document->texturePaints.empty());
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->graphJson, graph);
    EXPECT_EQ(document->session().scalpMaps().count("density"), 0u);
    // The texture map keeps its old image.
    ASSERT_EQ(document->mapRecords().count("mask"), 1u);
    EXPECT_EQ(document->mapRecords().at("mask").texture, "masks/mask.png");
    EXPECT_EQ(document->scene->file().scalp->points()[2].x, 2.0f);
}

TEST(DocumentTransfer, FittingToTheNewScalpFollowsItsAreaUnlessScalingIsOff) {
    TemporaryFolder folder;
    const struct {
        ScaleMode mode;
        double factor;
    } cases[] = {{ScaleMode::area, 2.0}, {ScaleMode::off, 1.0}};
    for (const auto& c : cases) {
        std::unique_ptr<GroomDocument> document = openTestGroom(folder);
        document->setScaleMode(c.mode);
        TransferOptions options;
        options.fitToScalpSize = true;
        ASSERT_EQ(document->transferToScalp(scaledSquare(2.0f), options, true), "");
        const GroomFile& moved = document->scene->file();
        EXPECT_NEAR(moved.scalp->restArea() / moved.scaleReference, c.factor * c.factor, 1e-9)
            << static_cast<int>(c.mode);
    }
}

TEST(DocumentTransfer, ProjectedImagesTakeAFreeNameAndTheGroomSavesRelative) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    fs::create_directories(folder.file("masks/test"));
    std::ofstream(folder.file("masks/test/mask.png")) << "taken";
    std::vector<std::string> messages;
    ASSERT_EQ(document->transferToScalp(gridScalp(4), TransferMethod::closest, true, &messages),
              "");
    EXPECT_EQ(document->mapRecords().at("mask").texture, "masks/test/mask_2.png");
    EXPECT_TRUE(fs::exists(folder.file("masks/test/mask_2.png")));
    const ScalpMap& density = document->session().scalpMaps().at("density");
    EXPECT_EQ(density.values.size(), document->scene->file().scalp->points().size());

    const std::string target = folder.file("moved.groom");
    document->save(target);
    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(target);
    EXPECT_EQ(reopened->session().scalpMaps().at("density").values, density.values);
    EXPECT_EQ(reopened->mapRecords().at("mask").texture, "masks/test/mask_2.png");
}

} // namespace
} // namespace velloran::app::documenttest
