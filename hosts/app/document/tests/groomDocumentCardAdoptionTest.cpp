/*
 * Tests when a new document takes over a card bake that already lies on disk, and when a bake
 * counts as stale. A bake is found either beside the groom by its name or through the prefix
 * recorded in the groom file, and only the second way brings the strand text needed to notice
 * later changes. Adoption happens while the document is made, so the files have to be prepared
 * before that. Staleness is checked after an evaluation with cards, which has to be repeated after
 * a parameter change.
 */
#include "app/document/GroomDocument.h"

#include "cardsGroom.h"
#include "documentFixtures.h"
#include "exportGroom.h"

#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace velloran::app::documenttest {
namespace {

// A bake of the cards groom written where a groom at folder/hero.groom finds it; its record.
CardBakeResult bakeBesideHero(const TemporaryFolder& folder) {
    // The baking document has no path and is gone after this line; what stays is the files. Folder
    // and name must match what a groom called hero.groom looks for, or nothing would be adopted.
    return documentOf(cardsGroomFile())->bakeCards(folder.file("hero_cards"), "hero", 32, 1.0f);
}

// Evaluates the groom with its cards, as the viewport's cards and the bakes do.
void evaluateWithCards(GroomDocument& document) {
    EvaluationRequest request;
    request.wantCards = true;
    document.scene->evaluate(request);
}

TEST(GroomDocumentCardAdoption, TheBakeBesideTheGroomIsAdoptedWithoutStrandText) {
    TemporaryFolder folder;
    const CardBakeResult baked = bakeBesideHero(folder);
    // Taken away so that the adoption has to make it again, which the check for the file further
    // down confirms.
    std::filesystem::remove(baked.preview);

    std::unique_ptr<GroomDocument> document =
        documentOf(cardsGroomFile(), folder.file("hero.groom"));
    const CardBakeResult* adopted = document->cardBake();
    // The checks below dereference the pointer, so a missing bake must end the test here.
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->prefix, folder.file("hero_cards") + "/hero_");
    EXPECT_EQ(adopted->files, baked.files);
    EXPECT_EQ(adopted->size, 32);
    EXPECT_EQ(adopted->strands, "");
    // These counts are not recovered for an adopted bake and stay 0, unlike the size.
    EXPECT_EQ(adopted->cards, 0u);
    EXPECT_EQ(adopted->triangles, 0u);
    EXPECT_EQ(adopted->textures, 0u);
    EXPECT_TRUE(std::filesystem::exists(baked.preview));
    const std::map<std::string, std::string> manifest = document->session().cardMaps();
    // Without strand text the entry is left out altogether, not stored empty.
    EXPECT_EQ(manifest.count("Strands"), 0u);
    EXPECT_EQ(manifest.at("Bake"), "0");
    EXPECT_EQ(manifest.at("Atlas"), baked.atlas);

    // Never stale, whatever the cards do.
    evaluateWithCards(*document);
    EXPECT_FALSE(document->cardBakeStale());
    // The same change makes a bake with strand text stale in the tests below; here there is
    // nothing to compare with.
    ASSERT_EQ(document->setParam("resample", "segments", 4, true), "");
    evaluateWithCards(*document);
    EXPECT_FALSE(document->cardBakeStale());
}

TEST(GroomDocumentCardAdoption, TheSizeIsTheDepthMapsWidthOr0ForAShortFile) {
    TemporaryFolder folder;
    const CardBakeResult baked = bakeBesideHero(folder);
    // A TGA header takes 18 bytes, so 17 are too few to read a width from. The bake is still
    // adopted, with size 0.
    std::filesystem::resize_file(baked.files[0], 17); // Depth.tga
    std::unique_ptr<GroomDocument> document =
        documentOf(cardsGroomFile(), folder.file("hero.groom"));
    ASSERT_NE(document->cardBake(), nullptr);
    EXPECT_EQ(document->cardBake()->size, 0);
}

TEST(GroomDocumentCardAdoption, TheBakeTheGroomRecordsIsAdoptedWithItsStrandText) {
    TemporaryFolder folder;
    const CardBakeResult baked = bakeBesideHero(folder);
    GroomFile file = cardsGroomFile();
    // The document gets no path here, so the recorded prefix is the only way to find the bake.
    file.cardBake.prefix = baked.prefix;
    file.cardBake.strands = baked.strands;
    std::unique_ptr<GroomDocument> document = documentOf(file);
    const CardBakeResult* adopted = document->cardBake();
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->prefix, baked.prefix);
    EXPECT_EQ(adopted->strands, baked.strands);
    EXPECT_EQ(document->session().cardMaps().at("Strands"), baked.strands);

    evaluateWithCards(*document);
    EXPECT_FALSE(document->cardBakeStale());
    // Fewer or more segments change the strands the cards are made from, so after the next
    // evaluation their text no longer matches the recorded one.
    ASSERT_EQ(document->setParam("resample", "segments", 4, true), "");
    evaluateWithCards(*document);
    EXPECT_TRUE(document->cardBakeStale());
}

TEST(GroomDocumentCardAdoption, ABakeJustMadeGoesStaleWhenTheCardsStrandsChange) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    // Not stale in three situations: before any evaluation, with cards but no bake, and right
    // after baking. Only the changed strands at the end turn the answer.
    EXPECT_FALSE(document->cardBakeStale());
    evaluateWithCards(*document);
    EXPECT_FALSE(document->cardBakeStale()); // cards, but no stored bake
    document->bakeCards(folder.file("out"), "hero", 16, 1.0f);
    EXPECT_FALSE(document->cardBakeStale());
    ASSERT_EQ(document->setParam("resample", "segments", 4, true), "");
    evaluateWithCards(*document);
    EXPECT_TRUE(document->cardBakeStale());
}

TEST(GroomDocumentCardAdoption, ABakeWhosePreviewCannotBeMadeIsReportedAndNotAdopted) {
    TemporaryFolder folder;
    const CardBakeResult baked = bakeBesideHero(folder);
    std::filesystem::remove(baked.preview);
    // With the preview gone and this map unreadable, making a new preview has to fail.
    std::ofstream(baked.files[1], std::ios::binary | std::ios::trunc) << "not an image";

    ::testing::internal::CaptureStderr();
    // Made while stderr is captured, because the message is printed during construction.
    std::unique_ptr<GroomDocument> document =
        documentOf(cardsGroomFile(), folder.file("hero.groom"));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string start =
        "Velloran: the card bake " + baked.prefix + " has no preview and none could be made: ";
    // Together these checks demand a single line: it begins with the expected text, some reason
    // follows, and its only line break is the last character.
    EXPECT_EQ(printed.rfind(start, 0), 0u) << printed;
    EXPECT_GT(printed.size(), start.size() + 1) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    EXPECT_EQ(document->cardBake(), nullptr);
    EXPECT_TRUE(document->session().cardMaps().empty());
    EXPECT_FALSE(std::filesystem::exists(baked.preview));
}

TEST(GroomDocumentCardAdoption, NothingIsAdoptedWithoutTheAtlasOrTheColorMap) {
    // A new folder and bake for each round leave exactly one file missing at a time.
    for (const std::size_t missing : {4u, 6u}) { // Color.tga, Atlas.json
        TemporaryFolder folder;
        const CardBakeResult baked = bakeBesideHero(folder);
        std::filesystem::remove(baked.files[missing]);
        std::unique_ptr<GroomDocument> document =
            documentOf(cardsGroomFile(), folder.file("hero.groom"));
        EXPECT_EQ(document->cardBake(), nullptr) << baked.files[missing];
    }
}

TEST(GroomDocumentCardAdoption, TheDefaultFolderIsBesideTheGroomOrInTheTemporaryFolder) {
    TemporaryFolder folder;
    EXPECT_EQ(documentOf(cardsGroomFile(), folder.file("hero.groom"))->defaultCardsFolder(),
              folder.file("hero_cards"));
    // Set so that the expected folder is known; it matters to the document without a path, which
    // has no place of its own for the cards.
    const ScopedVariable temporary("TMPDIR", folder.file("").c_str());
    EXPECT_EQ(documentOf(cardsGroomFile())->defaultCardsFolder(),
              (std::filesystem::path(folder.file("")) / "velloran_cards").generic_string());
}

} // namespace
} // namespace velloran::app::documenttest
