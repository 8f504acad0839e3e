/*
 * Bakes hair cards through a GroomDocument and checks the files on disk, the returned
 * CardBakeResult and the state the session reports afterwards. Each test opens its own document
 * from a groom fixture and bakes into a temporary folder. A bake that succeeds is kept by the
 * document, where cardBake() finds it, and reaches the session as the cardMaps() entries that mark
 * its cards as baked. Bakes that are refused, fail or are stopped must leave both exactly as they
 * were, so those tests capture the state first and compare it afterwards.
 */
#include "app/document/GroomDocument.h"

#include "cardsGroom.h"
#include "documentFixtures.h"
#include "exportGroom.h"
#include "exportProbe.h"
#include "exportReadBack.h"
#include "thrownBy.h"

#include "cards/CardAtlas.h"
#include "images/Texture.h"
#include "images/loadTexture.h"
#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "session/GroomStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velloran::app::documenttest {
namespace {

using nlohmann::json;

// The process's working folder moved to `folder` for the object's life.
class WorkingFolder {
public:
    // The old folder is read in the initializer, before the body changes it; the other way round
    // the destructor would restore the new folder.
    explicit WorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs even when an ASSERT returns early from the test, so later tests in the process do not
    // inherit the changed folder.
    ~WorkingFolder() { std::filesystem::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// The order is part of the check: record.files is compared with it element by element, and the
// first six names, the TGA maps, are paired by index with a table of channel counts.
const std::vector<std::string> bakeFileNames = {"Depth.tga",     "Coverage.tga", "Tangent.tga",
                                                "Attribute.tga", "Color.tga",    "AO.tga",
                                                "Atlas.json",    "Preview.png"};

std::vector<std::string> filesOf(const std::string& prefix) {
    std::vector<std::string> files;
    for (const std::string& name : bakeFileNames)
        files.push_back(prefix + name);
    return files;
}

// The TGA header's width, height and channels (bits per pixel / 8).
std::array<int, 3> tgaShape(const std::string& path) {
    const std::string bytes = fileText(path);
    // A TGA header takes 18 bytes. A shorter or empty text yields zeros, which match no expected
    // shape, so the caller's comparison fails without reading past the end.
    if (bytes.size() < 18)
        return {0, 0, 0};
    // Goes through unsigned char because a plain char of 128 or more may be negative and would
    // spoil the sums below by sign extension.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Sizes are stored low byte first, and the shift binds before the or: 1024 is stored as 0 and
    // 4, giving 0 | 4 << 8 = 1024. A depth of 24 bits gives 3 channels.
    return {byte(12) | byte(13) << 8, byte(14) | byte(15) << 8, byte(16) / 8};
}

TEST(GroomDocumentCardBakes, WritesTheMapsAtlasAndPreviewAndRecordsThem) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    EXPECT_FALSE(document->session().stats().cardsBaked);
    const CardBakeResult record =
        document->bakeCards(folder.file("hero_cards"), "hero", 1024, 1.0f);

    const std::string prefix = folder.file("hero_cards") + "/hero_";
    EXPECT_EQ(record.prefix, prefix);
    EXPECT_EQ(record.files, filesOf(prefix));
    EXPECT_EQ(record.atlas, prefix + "Atlas.json");
    EXPECT_EQ(record.preview, prefix + "Preview.png");
    EXPECT_EQ(record.size, 1024);
    EXPECT_FALSE(record.stopped);
    // The listing counts the folder itself as an entry, so nine are expected: the folder and its
    // eight files. An extra or leftover file fails the test as much as a missing one.
    std::vector<std::string> entries = {"hero_cards"};
    for (const std::string& name : bakeFileNames)
        entries.push_back("hero_cards/hero_" + name);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entriesUnder(folder.file("")), entries);

    // Channels in the order of bakeFileNames: Depth 1, Coverage 1, Tangent 3, Attribute 4, Color
    // 4, AO 1.
    const int channels[] = {1, 1, 3, 4, 4, 1};
    for (std::size_t map = 0; map < 6; ++map) {
        SCOPED_TRACE(record.files[map]);
        EXPECT_EQ(tgaShape(record.files[map]), (std::array<int, 3>{1024, 1024, channels[map]}));
        const std::shared_ptr<const Texture> texture = loadTexture(record.files[map]);
        EXPECT_EQ(texture->width(), 1024);
        EXPECT_EQ(texture->height(), 1024);
    }
    EXPECT_EQ(parseCardAtlas(fileText(record.atlas)).cards.size(), record.textures);
    const std::shared_ptr<const Texture> preview = loadTexture(record.preview);
    EXPECT_EQ(preview->width(), 1024);
    // An outside check of the PNG, run just where the shell finds pngcheck; elsewhere the test
    // passes without it.
    if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q '" + record.preview + "'").c_str()), 0);
    }

    // The counts are those of the cards the session made in the bake's evaluation.
    const GroomStats stats = document->session().stats();
    // Comes before the comparisons with the session's counts, which would also hold if both sides
    // were zero.
    EXPECT_GT(record.cards, 0u);
    EXPECT_EQ(record.cards, stats.cards);
    EXPECT_EQ(record.triangles, stats.cardTriangles);
    EXPECT_EQ(record.textures, stats.cardTextures);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with "cards:".
    EXPECT_EQ(record.strands.rfind("cards:", 0), 0u) << record.strands;
    EXPECT_TRUE(stats.cardsBaked);
    ASSERT_NE(document->cardBake(), nullptr);
    EXPECT_EQ(document->cardBake()->files, record.files);
}

TEST(GroomDocumentCardBakes, TheCardsShownAfterTheBakeCountItsTextures) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    // Two variations limit the bake to two textures, fewer than the cards, so a count of textures
    // cannot be mistaken for a count of cards further down.
    ASSERT_EQ(document->setParam("cards", "variations", 2, true), "");
    const CardBakeResult record = document->bakeCards(folder.file("out"), "hero", 64, 1.0f);
    ASSERT_EQ(record.textures, 2u);
    ASSERT_GT(record.cards, record.textures) << "alike cards share a texture";

    // The cards evaluated again lie on the stored atlas, as the viewport and panel show them.
    EvaluationRequest request;
    request.wantCards = true;
    // Evaluates anew after the bake, so the counts below come from cards laid on the stored atlas
    // and not from the bake's own evaluation.
    document->scene->evaluate(request);
    const GroomStats stats = document->session().stats();
    ASSERT_TRUE(stats.cardsBaked);
    EXPECT_EQ(stats.cards, record.cards);
    EXPECT_EQ(stats.cardTextures, record.textures);
    ASSERT_EQ(stats.cardNodes.count("cards"), 1u);
    EXPECT_EQ(stats.cardNodes.at("cards").textures, record.textures);
}

TEST(GroomDocumentCardBakes, ThePrefixIsTheFolderWithSlashesThenTheName) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    std::string backslashed = folder.file("cards");
    // Turns every slash of the path round, not just the last, so the expected prefix needs the
    // whole path normalized.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(document->bakeCards(backslashed, "hero", 16, 1.0f).prefix,
              folder.file("cards") + "/hero_");
    // A folder that already ends in a slash must not get a second one before the name.
    EXPECT_EQ(document->bakeCards(folder.file("cards/"), "hero", 16, 1.0f).prefix,
              folder.file("cards") + "/hero_");
    // An empty folder name means the working folder and gives a prefix without a slash. Declared
    // after the temporary folder, this object is destroyed first, so the process has left that
    // folder before its owner goes.
    const WorkingFolder here(folder.file(""));
    const CardBakeResult inHere = document->bakeCards("", "hero", 16, 1.0f);
    EXPECT_EQ(inHere.prefix, "hero_");
    EXPECT_EQ(inHere.files, filesOf("hero_"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("hero_Atlas.json")));
}

TEST(GroomDocumentCardBakes, EachBakeHandsTheSessionANewNumber) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const CardBakeResult record = document->bakeCards(folder.file("out"), "hero", 16, 1.0f);
    const std::map<std::string, std::string> first = document->session().cardMaps();
    document->bakeCards(folder.file("out"), "hero", 16, 1.0f);
    std::map<std::string, std::string> second = document->session().cardMaps();

    // The bake number is copied from the result itself, so this comparison fixes the set of keys
    // and the other five values; the number is tested on its own below.
    const std::map<std::string, std::string> expected = {
        {"Color", record.prefix + "Color.tga"},
        {"Coverage", record.prefix + "Coverage.tga"},
        {"AO", record.prefix + "AO.tga"},
        {"Atlas", record.atlas},
        {"Strands", record.strands},
        {"Bake", first.at("Bake")}};
    EXPECT_EQ(first, expected);
    const int number = std::stoi(first.at("Bake"));
    EXPECT_GE(number, 1);
    EXPECT_EQ(second.at("Bake"), std::to_string(number + 1));
    // With the numbers made equal the two maps must match entirely: a second bake to the same
    // files differs in nothing but its number, which is thus the one sign of new contents.
    second["Bake"] = first.at("Bake");
    EXPECT_EQ(second, first);
}

TEST(GroomDocumentCardBakes, WithoutACardsNodeNothingIsBakedOrWritten) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile("cm", false));
    const std::string message = "no cards: add a Cards node to the graph";
    EXPECT_EQ(thrownBy([&] { document->bakeCards(folder.file("out"), "hero", 16, 1.0f); }),
              message);
    EXPECT_EQ(thrownBy([&] { document->exportCardMaps(folder.file("out/hair.tga"), {}); }),
              message);
    EXPECT_EQ(thrownBy([&] { document->exportCards(folder.file("out/hero.glb"), {}); }), message);
    // Not even the "out" folder may appear, so the refusal has to come before any folder is made.
    EXPECT_TRUE(entriesUnder(folder.file("")).empty());
    EXPECT_EQ(document->cardBake(), nullptr);
    EXPECT_FALSE(document->session().stats().cardsBaked);
}

TEST(GroomDocumentCardBakes, AFailureLeavesTheStoredBakeAndTheSessionAsTheyWere) {
    registerExportProbe();
    GroomFile failing = cardsGroomFile();
    json graph = json::parse(failing.graph);
    graph["nodes"].push_back(
        {{"name", "probe"}, {"type", "ExportProbe"}, {"params", {{"outcome", "fail"}}}});
    // Puts the probe in front of the cards: what fed the cards now feeds the probe, with the
    // connection's input name unchanged.
    for (json& connection : graph["connections"])
        if (connection["to"] == "cards")
            connection["to"] = "probe";
    // Added after the loop, which would otherwise redirect this connection too and feed the probe
    // from itself.
    graph["connections"].push_back({{"from", "probe"}, {"to", "cards"}, {"input", "strands"}});
    failing.graph = graph.dump();

    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const CardBakeResult earlier = document->bakeCards(folder.file("kept"), "hero", 16, 1.0f);
    const std::map<std::string, std::string> manifest = document->session().cardMaps();
    // The prefix may not hold ';' or '='. The folder is checked for afterwards, since the refusal
    // must come before it is created.
    const std::string refused = folder.file("a;b");
    EXPECT_EQ(thrownBy([&] { document->bakeCards(refused, "hero", 16, 1.0f); }),
              "the cards prefix '" + refused + "/hero_' holds ';' or '='");
    ASSERT_NE(document->cardBake(), nullptr);
    EXPECT_EQ(document->cardBake()->prefix, earlier.prefix);
    EXPECT_EQ(document->session().cardMaps(), manifest);
    EXPECT_FALSE(std::filesystem::exists(refused));

    // A second document with no earlier bake, so a failure during evaluation must leave cardBake()
    // null rather than a partly filled record.
    std::unique_ptr<GroomDocument> broken = documentOf(failing);
    EXPECT_EQ(thrownBy([&] { broken->bakeCards(folder.file("broken"), "hero", 16, 1.0f); }),
              std::string("node 'probe': ") + exportProbeFailure);
    EXPECT_EQ(broken->cardBake(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.file("broken")));
}

TEST(GroomDocumentCardBakes, ReportsTheBakeAsTheFirstHalfThenTheWriting) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    ProgressCalls seen;
    document->bakeCards(folder.file("out"), "hero", 16, 1.0f, seen.callback());
    ASSERT_GE(seen.calls.size(), 3u);
    // The last two calls belong to the writing and the rest to the raster's bands. Four bands
    // would report (1, 8) to (4, 8), ending at one half, then (1, 2) and (2, 2). The assertion
    // above keeps the unsigned subtraction from wrapping.
    const std::size_t bands = seen.calls.size() - 2;
    for (std::size_t b = 0; b < bands; ++b)
        EXPECT_EQ(seen.calls[b], std::make_pair(b + 1, 2 * bands)) << b;
    EXPECT_EQ(seen.calls[bands], std::make_pair(std::size_t{1}, std::size_t{2}));
    EXPECT_EQ(seen.calls[bands + 1], std::make_pair(std::size_t{2}, std::size_t{2}));
}

TEST(GroomDocumentCardBakes, AStopWritesNothingAndKeepsTheStoredBakeAndItsNumber) {
    // Stopped in the raster's band, then at the check before writing.
    for (const std::size_t stopAt : {1u, 2u}) {
        SCOPED_TRACE(stopAt);
        TemporaryFolder folder;
        std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
        const CardBakeResult earlier = document->bakeCards(folder.file("a"), "hero", 16, 1.0f);
        const std::map<std::string, std::string> manifest = document->session().cardMaps();

        ProgressCalls seen(stopAt);
        const CardBakeResult stopped =
            document->bakeCards(folder.file("b"), "hero", 16, 1.0f, seen.callback());
        EXPECT_TRUE(stopped.stopped);
        EXPECT_TRUE(stopped.files.empty());
        // Once the callback has asked for the stop, it must not be called again.
        EXPECT_EQ(seen.calls.size(), stopAt);
        EXPECT_FALSE(std::filesystem::exists(folder.file("b")));
        ASSERT_NE(document->cardBake(), nullptr);
        EXPECT_EQ(document->cardBake()->prefix, earlier.prefix);
        EXPECT_EQ(document->session().cardMaps(), manifest);

        // A stopped bake uses up no number: if the stored bake has number 1, the next finished one
        // gets 2, not 3.
        document->bakeCards(folder.file("c"), "hero", 16, 1.0f);
        EXPECT_EQ(document->session().cardMaps().at("Bake"),
                  std::to_string(std::stoi(manifest.at("Bake")) + 1));
    }
}

TEST(GroomDocumentCardBakes, ACallbackThatGoesOnChangesNoByte) {
    TemporaryFolder folder;
    std::unique_ptr<GroomDocument> document = documentOf(cardsGroomFile());
    const CardBakeResult plain = document->bakeCards(folder.file("plain"), "hero", 64, 1.0f);
    ProgressCalls seen;
    const CardBakeResult watched =
        document->bakeCards(folder.file("watched"), "hero", 64, 1.0f, seen.callback());
    ASSERT_EQ(watched.files.size(), plain.files.size());
    for (std::size_t i = 0; i < plain.files.size(); ++i) {
        // Two empty texts would compare equal, so the plain file must have contents first. As the
        // folders differ, equal bytes also mean that no file holds its own path.
        EXPECT_FALSE(fileText(plain.files[i]).empty()) << plain.files[i];
        EXPECT_EQ(fileText(watched.files[i]), fileText(plain.files[i])) << plain.files[i];
    }
}

} // namespace
} // namespace velloran::app::documenttest
