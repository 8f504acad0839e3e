/*
 * Moves grooms onto other scalps and checks what follows along, what is dropped and what is
 * reported. transferToScalp does it in one call, while transferSource, moveGroom and landTransfer
 * split the work so that the document stays untouched until the landing. Refusals come back as
 * text, the empty string meaning success, and losses are collected as messages on the side. Many
 * cases use the unit square at twice its size: lengths double and areas grow fourfold, which gives
 * the expected numbers.
 */
#include "app/document/GroomDocument.h"

#include "documentFixtures.h"
#include "foxGroom.h"

#include "file/writeGroomFile.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/PartSet.h"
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
    // The constructor takes points and triangles only, so the UVs have to be carried over
    // separately; a transfer by UV or of an image would find none otherwise.
    auto scaled = std::make_shared<ScalpMesh>(points, square->triangles());
    scaled->setCornerUvs(square->cornerUvs());
    return scaled;
}

bool holds(const std::vector<std::string>& messages, const std::string& text) {
    // Matches the whole message, not a part of it, so the tests pin the exact wording.
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// The length of every guide of the document's guide data, root to tip, in id order.
std::vector<float> guideLengths(const GroomDocument& document) {
    const GuideHierarchy guides =
        readGuideHierarchy(document.sectionText(StrokeSection::guideData));
    std::vector<float> lengths;
    // Measured straight from root to tip, which is the true length only for a straight guide. It
    // needs at least one point per guide, as front() and back() are undefined on an empty list.
    for (const HierarchyGuide& guide : guides.guides)
        lengths.push_back(length(guide.points.back() - guide.points.front()));
    return lengths;
}

// A part and a flow pin wholly on the square, and one of each with a point on a triangle the
// square does not have.
const StrandRoot onSquare{0, 0.2f, 0.2f};
const StrandRoot nearCorner{1, 0.1f, 0.6f};
// Triangle 99 is past the square's last one, so the root has no place on the scalp.
const StrandRoot offSquare{99, 0.2f, 0.2f};

std::string partsText(bool withLost) {
    PartSet parts;
    parts.parts.push_back({"kept", {onSquare, nearCorner}});
    if (withLost)
        parts.parts.push_back({"lost", {onSquare, offSquare}});
    return writePartSet(parts);
}

std::string flowText(bool withLost) {
    FlowSet flow;
    flow.pins.push_back({onSquare, {1.0f, 0.0f, 0.0f}});
    if (withLost)
        flow.pins.push_back({offSquare, {1.0f, 0.0f, 0.0f}});
    return writeFlowSet(flow);
}

// The square with every UV moved far from the old one's, so no root finds its UV on it.
std::shared_ptr<ScalpMesh> squareOfOtherUvs() {
    std::shared_ptr<ScalpMesh> square = squareScalp();
    std::vector<ScalpMesh::Uv> uvs = square->cornerUvs();
    for (ScalpMesh::Uv& uv : uvs) {
        // Both coordinates move by 5, so a UV of (0.2, 0.2) becomes (5.2, 5.2), and the old and
        // new ranges do not overlap.
        uv[0] += 5.0f;
        uv[1] += 5.0f;
    }
    square->setCornerUvs(uvs);
    return square;
}

TEST(DocumentTransfer, RefusedMovesLeaveTheGroomAsItWas) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    const DocumentState before = stateOf(*document);
    // Kept as an address, to show that a refusal does not replace the scene, not even by an equal
    // one.
    const GroomScene* scene = document->scene.get();
    EXPECT_EQ(document->transferToScalp(nullptr, TransferMethod::closest, true),
              "the new scalp has no triangles");
    // A mesh without triangles is refused with the same words as a null one.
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

TEST(DocumentTransfer, AGroomWithoutAScalpHasNothingToMoveFrom) {
    TemporaryFolder folder;
    GroomFile file = testGroom(folder);
    file.scalp = nullptr;
    // The maps belong to the scalp's vertices and UVs, so they are cleared along with it.
    file.maps.clear();
    std::unique_ptr<GroomDocument> document =
        std::make_unique<GroomDocument>(std::move(file), folder.file("test.groom"));
    const DocumentState before = stateOf(*document);
    EXPECT_EQ(document->transferToScalp(squareScalp(), TransferMethod::closest, true),
              "the groom has no scalp to move from");
    // The new scalp is looked at first.
    EXPECT_EQ(document->transferToScalp(nullptr, TransferMethod::closest, true),
              "the new scalp has no triangles");
    expectState(*document, before);
    // The refused call must not have put the new scalp in place of the missing one.
    EXPECT_EQ(document->scene->file().scalp, nullptr);
}

TEST(DocumentTransfer, GuideLengthsFollowTheNewScalpUnlessKeptOrFitted) {
    // By bounds onto the square twice as large: a guide that is not kept scales with it.
    const struct {
        const char* name;
        ScaleMode mode;
        bool fit;
        bool keep;
        float length;
    } cases[] = {
        {"scaled with the scalp", ScaleMode::area, false, false, 2.0f},
        {"kept by the caller", ScaleMode::area, false, true, 1.0f},
        {"fitted: the groom's scale grows instead", ScaleMode::area, true, false, 1.0f},
        {"fitted with scaling off: the caller's choice", ScaleMode::off, true, false, 2.0f},
        {"fitted with scaling off, kept", ScaleMode::off, true, true, 1.0f},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document =
            openTestGroom(folder, [](GroomFile& file) { file.hierarchy = primaryGuidesText(); });
        document->setScaleMode(c.mode);
        // Three guides of length 1 are the common start of each case, so the expected length can
        // be read as a factor.
        ASSERT_EQ(guideLengths(*document), std::vector<float>(3, 1.0f));
        TransferOptions options;
        options.method = TransferMethod::bounds;
        options.fitToScalpSize = c.fit;
        options.keepGuideLengths = c.keep;
        ASSERT_EQ(document->transferToScalp(scaledSquare(2.0f), options, true), "") << c.name;
        for (float moved : guideLengths(*document))
            EXPECT_NEAR(moved, c.length, 1e-5f) << c.name;
    }
}

TEST(DocumentTransfer, LostPartsFlowAndUvRootsAreReported) {
    const std::string partsLost = "some parts fell apart on the new scalp and were dropped";
    const std::string flowLost = "some flow arrows did not fit the new scalp and were dropped";
    // The count is that of the fixture's guides, one root each.
    const std::string uvLost =
        "3 roots found no matching UV on the new scalp and went to the closest point";
    // The two counts are what should be left after the move. In the third case two parts and two
    // arrows go in and one of each comes out.
    const struct {
        const char* name;
        std::string parts;
        std::string flow;
        TransferMethod method;
        std::shared_ptr<ScalpMesh> scalp;
        std::vector<std::string> reported;
        std::size_t partsLeft;
        std::size_t pinsLeft;
    } cases[] = {
        {"nothing lost",
         partsText(false),
         flowText(false),
         TransferMethod::closest,
         scaledSquare(2.0f),
         {},
         1,
         1},
        {"no parts and no flow", "", "", TransferMethod::closest, scaledSquare(2.0f), {}, 0, 0},
        {"a part and an arrow off the scalp",
         partsText(true),
         flowText(true),
         TransferMethod::closest,
         scaledSquare(2.0f),
         {partsLost, flowLost},
         1,
         1},
        {"guide roots without their UV",
         "",
         "",
         TransferMethod::uv,
         squareOfOtherUvs(),
         {uvLost},
         0,
         0},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        // The lambda captures the case by reference, which holds because the groom is set up
        // within this call.
        std::unique_ptr<GroomDocument> document = openTestGroom(folder, [&](GroomFile& file) {
            file.hierarchy = primaryGuidesText();
            file.parts = c.parts;
            file.flow = c.flow;
        });
        std::vector<std::string> messages;
        ASSERT_EQ(document->transferToScalp(c.scalp, c.method, true, &messages), "") << c.name;
        // All three losses are looked for in each case, so a message that is reported without
        // cause fails as well as a missing one.
        for (const std::string& loss : {partsLost, flowLost, uvLost}) {
            const bool expected =
                std::find(c.reported.begin(), c.reported.end(), loss) != c.reported.end();
            EXPECT_EQ(holds(messages, loss), expected) << c.name << ": " << loss;
        }
        const std::string parts = document->sectionText(StrokeSection::partData);
        const std::string flow = document->sectionText(StrokeSection::flowData);
        EXPECT_EQ(readPartSet(parts).parts.size(), c.partsLeft) << c.name;
        EXPECT_EQ(readFlowSet(flow).pins.size(), c.pinsLeft) << c.name;
        if (c.parts.empty()) {
            // A section that was empty must stay empty text. The text of a set without entries
            // would read back the same but would change the saved groom.
            EXPECT_EQ(parts, "") << c.name;
        }
        if (c.flow.empty()) {
            EXPECT_EQ(flow, "") << c.name;
        }
    }
}

TEST(DocumentTransfer, PartsAndFlowWhollyOffTheScalpLeaveEmptySections) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder, [](GroomFile& file) {
        file.parts = writePartSet(PartSet{{{"lost", {offSquare, offSquare}}}});
        FlowSet flow;
        flow.pins.push_back({offSquare, {1.0f, 0.0f, 0.0f}});
        // A sink is added to the pin, so that the flow is empty only if both kinds are dropped.
        flow.sinks.push_back({offSquare});
        file.flow = writeFlowSet(flow);
    });
    std::vector<std::string> messages;
    ASSERT_EQ(
        document->transferToScalp(scaledSquare(2.0f), TransferMethod::closest, true, &messages),
        "");
    EXPECT_TRUE(holds(messages, "some parts fell apart on the new scalp and were dropped"));
    EXPECT_TRUE(holds(messages, "some flow arrows did not fit the new scalp and were dropped"));
    // When nothing is left, the section becomes empty text, as in a groom that had no parts to
    // begin with.
    EXPECT_EQ(document->sectionText(StrokeSection::partData), "");
    EXPECT_EQ(document->sectionText(StrokeSection::flowData), "");
}

TEST(DocumentTransfer, MarkersAlignTakesTheDocumentsPairsWhenGivenNone) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document =
        openTestGroom(folder, [](GroomFile& file) { file.hierarchy = primaryGuidesText(); });
    // Three corners of the square and where they are on the square twice as large; the sides
    // carry points only, to be placed on their scalps.
    std::vector<MarkerPair> pairs;
    for (const Vec3f& corner : {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 0, 1}})
        pairs.push_back({{{}, corner}, {{}, corner * 2.0f}});
    // The pairs are given to the document, as the call below passes a method and no pairs of its
    // own.
    document->setMarkers(pairs);

    ASSERT_EQ(document->transferToScalp(scaledSquare(2.0f), TransferMethod::markersAlign, true),
              "");
    const GuideHierarchy guides =
        readGuideHierarchy(document->sectionText(StrokeSection::guideData));
    ASSERT_EQ(guides.guides.size(), 3u);
    const Vec3f root = guides.guides[0].points.front();
    // The alignment has to find the scaling by itself from the three pairs. Root and length are
    // both checked, because a move without the factor 2 could still put a marker in the right
    // place.
    EXPECT_NEAR(root.x, 0.5f, 1e-4f);
    EXPECT_NEAR(root.z, 1.0f, 1e-4f);
    for (float moved : guideLengths(*document))
        EXPECT_NEAR(moved, 2.0f, 1e-4f);
    // The groom keeps the pairs, each side now placed on its scalp.
    const std::vector<MarkerPair> kept = document->markers();
    ASSERT_EQ(kept.size(), 3u);
    for (const MarkerPair& pair : kept) {
        // A face of 0 or more means that the marker now lies on a triangle.
        EXPECT_GE(pair.oldSide.location.face, 0);
        EXPECT_GE(pair.newSide.location.face, 0);
    }
    // The second pair is the corner (1, 0, 0), whose new side keeps the x of 2 it was given.
    EXPECT_NEAR(kept[1].newSide.point.x, 2.0f, 1e-5f);
}

// The move from a source touches no document, so it can run away from the document's thread:
// the document stays as it was until the moved groom lands, and then it is the groom a
// transfer in one go makes.
TEST(DocumentTransfer, AMoveFromTheSourceChangesNothingUntilItLandsAsTheTransferWould) {
    // Both documents start from the same groom and take the same edit, one to be moved in one go,
    // the other in steps.
    const auto withGuides = [](GroomFile& file) { file.hierarchy = primaryGuidesText(); };
    TemporaryFolder inOneGo;
    std::unique_ptr<GroomDocument> whole = openTestGroom(inOneGo, withGuides);
    // The edit gives the groom an undo step and a changed graph, so the end of the test can show
    // that the step is gone and the new level is carried along.
    ASSERT_EQ(whole->setParam("probe", "level", 0.75, true), "");
    std::vector<std::string> wholeLosses;
    ASSERT_EQ(
        whole->transferToScalp(scaledSquare(2.0f), TransferMethod::closest, true, &wholeLosses),
        "");

    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder, withGuides);
    ASSERT_EQ(document->setParam("probe", "level", 0.75, true), "");
    const DocumentState before = stateOf(*document);
    const GroomScene* scene = document->scene.get();
    GroomDocument::MovedGroom moved = GroomDocument::moveGroom(
        document->transferSource(), scaledSquare(2.0f), TransferOptions{}, true);
    // The refusal is printed if there is no scene, as the checks below would dereference null.
    ASSERT_NE(moved.scene, nullptr) << moved.refused;
    // Checked between moving and landing: the moved groom exists in full, yet the document still
    // has its state and its scene.
    expectState(*document, before);
    EXPECT_EQ(document->scene.get(), scene);
    EXPECT_EQ(moved.losses, wholeLosses);
    // Read with the move, so that the landing reads no image.
    ASSERT_FALSE(whole->session().scalpMaps().empty());
    EXPECT_EQ(moved.scene->session().scalpMaps(), whole->session().scalpMaps());

    // The moved groom is handed over for good; its scene belongs to the document from here on.
    ASSERT_EQ(document->landTransfer(std::move(moved)), "");
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_TRUE(document->modified);
    // Compares the two grooms as the text they would be saved as, which covers graph, guides, maps
    // and scalp in one check.
    EXPECT_EQ(groomFileJson(document->currentFile()), groomFileJson(whole->currentFile()));
}

TEST(DocumentTransfer, AMoveStoppedAtAnyStepLandsNothing) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document =
        openTestGroom(folder, [](GroomFile& file) { file.hierarchy = primaryGuidesText(); });
    const DocumentState before = stateOf(*document);
    const GroomScene* scene = document->scene.get();
    // The move asks at three steps. For stopAt 2 it gets true at 1 and false at 2, so the last
    // step asked about must be 2: no step may follow a refusal. Even a stop at 3 of 3, with the
    // work done, must yield no groom.
    for (std::size_t stopAt = 1; stopAt <= 3; ++stopAt) {
        std::size_t lastAsked = 0;
        GroomDocument::MovedGroom moved = GroomDocument::moveGroom(
            document->transferSource(), scaledSquare(2.0f), TransferOptions{}, true,
            [&](std::size_t done, std::size_t total) {
                EXPECT_EQ(total, 3u);
                lastAsked = done;
                return done < stopAt;
            });
        EXPECT_EQ(lastAsked, stopAt);
        EXPECT_TRUE(moved.stopped) << stopAt;
        EXPECT_EQ(moved.scene, nullptr) << stopAt;
        // Landing a stopped move is allowed and answers with a message, so a caller need not check
        // the flag first.
        EXPECT_EQ(document->landTransfer(std::move(moved)), "the move was stopped");
        expectState(*document, before);
        EXPECT_EQ(document->scene.get(), scene);
    }
}

TEST(DocumentTransfer, AMoveEmptiesUndoSelectionAndPaintsAndSetsModified) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document =
        openTestGroom(folder, [](GroomFile& file) { file.hierarchy = primaryGuidesText(); });
    ASSERT_EQ(document->setParam("probe", "level", 0.75, true), "");
    // Undo, selection and paints are all filled before the move, so that finding them empty
    // afterwards means something.
    document->setSelection({1, 2});
    const uint64_t revision = document->selectionRevision;
    document->paintTexture("mask", 4, 16);
    // The edits above may have set the flag; cleared here, it can only be set again by the move.
    document->modified = false;
    const nlohmann::json graph = document->graphJson;

    std::vector<std::string> messages;
    // The false asks for the maps not to be projected, which is why density is lost and reported
    // below.
    ASSERT_EQ(
        document->transferToScalp(scaledSquare(2.0f), TransferMethod::closest, false, &messages),
        "");
    EXPECT_TRUE(holds(messages, "the vertex map density was dropped (not projected)"));
    EXPECT_TRUE(document->undoSteps().empty());
    EXPECT_EQ(document->undoPosition(), 0u);
    EXPECT_TRUE(document->selectedGuides.empty());
    // Emptying the selection must raise its revision, so that whoever compares revisions notices
    // the change.
    EXPECT_GT(document->selectionRevision, revision);
    EXPECT_TRUE(document->texturePaints.empty());
    EXPECT_TRUE(document->modified);
    EXPECT_EQ(document->graphJson, graph);
    // The map is gone from the session as well, not just named in the message.
    EXPECT_EQ(document->session().scalpMaps().count("density"), 0u);
    // The texture map keeps its old image.
    ASSERT_EQ(document->mapRecords().count("mask"), 1u);
    EXPECT_EQ(document->mapRecords().at("mask").texture, "masks/mask.png");
    // Shows that the scene has the new scalp, where this corner lies at 2 instead of 1.
    EXPECT_EQ(document->scene->file().scalp->points()[2].x, 2.0f);
}

TEST(DocumentTransfer, FittingToTheNewScalpFollowsItsAreaUnlessScalingIsOff) {
    TemporaryFolder folder;
    const struct {
        ScaleMode mode;
        // The factor is one of length, so it is squared below to compare areas.
        double factor;
    } cases[] = {{ScaleMode::area, 2.0}, {ScaleMode::off, 1.0}};
    for (const auto& c : cases) {
        std::unique_ptr<GroomDocument> document = openTestGroom(folder);
        document->setScaleMode(c.mode);
        TransferOptions options;
        options.fitToScalpSize = true;
        ASSERT_EQ(document->transferToScalp(scaledSquare(2.0f), options, true), "");
        const GroomFile& moved = document->scene->file();
        // Under area scaling the reference stays behind while the area grows from 1 to 4, giving a
        // ratio of 4. With scaling off the reference follows the new scalp and the ratio is 1.
        EXPECT_NEAR(moved.scalp->restArea() / moved.scaleReference, c.factor * c.factor, 1e-9)
            << static_cast<int>(c.mode);
    }
}

TEST(DocumentTransfer, ProjectedImagesTakeAFreeNameAndTheGroomSavesRelative) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = openTestGroom(folder);
    fs::create_directories(folder.file("masks/test"));
    // The file holds no image, but its name is enough: the projection must not overwrite it and
    // goes on to mask_2.
    std::ofstream(folder.file("masks/test/mask.png")) << "taken";
    std::vector<std::string> messages;
    ASSERT_EQ(document->transferToScalp(gridScalp(4), TransferMethod::closest, true, &messages),
              "");
    EXPECT_EQ(document->mapRecords().at("mask").texture, "masks/test/mask_2.png");
    EXPECT_TRUE(fs::exists(folder.file("masks/test/mask_2.png")));
    // The reference leads into the document's session, so the document has to stay alive and
    // unmoved until the last comparison.
    const ScalpMap& density = document->session().scalpMaps().at("density");
    // The new grid has another number of points than the square, so the map must have been
    // resampled to one value per new point.
    EXPECT_EQ(density.values.size(), document->scene->file().scalp->points().size());

    const std::string target = folder.file("moved.groom");
    document->save(target);
    std::unique_ptr<GroomDocument> reopened = GroomDocument::open(target);
    EXPECT_EQ(reopened->session().scalpMaps().at("density").values, density.values);
    // The image was projected before the save, and its record keeps the same relative path because
    // the groom is saved into the same folder.
    EXPECT_EQ(reopened->mapRecords().at("mask").texture, "masks/test/mask_2.png");
}

} // namespace
} // namespace velloran::app::documenttest
