/*
 * Checks how a session builds card meshes and where their hashes and layout come from. Hashes
 * computed by an adopted detached evaluation stamp the card groups of the next frame. The layout
 * is taken from the atlas file named in the card maps text, and a fresh one is packed when there
 * is no such entry or the file can't be read. The stored atlas is refreshed as part of evaluating
 * a frame, or directly through refreshStoredCardAtlas.
 */
#include "session/GroomSession.h"

#include "SessionTestOperators.h"
#include "cards/CardAtlas.h"
#include "cards/cardGroupsByNode.h"
#include "session/DetachedEvaluation.h"
#include "strands/CardMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace velloran {
namespace {

using sessiontest::graphText;
using sessiontest::groomOf;
using sessiontest::hasError;

// Two strands (ids 1 and 2), each with a card of node "cards".
std::string cardsGraph() {
    return graphText(R"([{"name":"a","type":"SessionTestStrands"},
                         {"name":"c","type":"SessionTestCards"}])",
                     R"([{"from":"a","to":"c","input":"strands"}])", "c");
}

std::filesystem::path atlasFolder() {
    // An existing folder is accepted, and writeFile truncates, so files left by an earlier run do
    // no harm.
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("velloran-atlas-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    return folder;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before the session looks at the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Entry 0 stands for strand 2, entry 1 for strand 1, each with a cell of its own.
CardAtlas bakedAtlas() {
    CardAtlas atlas;
    // The reversed order makes a match by position fail where a match by strand id passes. Strand
    // 1 gets the cell from 0.1 to 0.15 across and strand 2 the one from 0.2 to 0.25.
    for (const uint64_t id : {2u, 1u}) {
        CardAtlas::Entry entry;
        entry.node = "cards";
        entry.strands = {id};
        entry.cell = {0.1f * static_cast<float>(id), 0.0f, 0.1f * static_cast<float>(id) + 0.05f,
                      0.5f};
        atlas.cards.push_back(entry);
    }
    return atlas;
}

// A background evaluation hashed the cards' strands already: the landing's frame stamps the
// card groups with its hashes instead of hashing every strand again on the window's thread.
TEST(GroomSessionCards, TheCardGroupsTakeTheContentHashesOfTheAdoptedEvaluation) {
    GroomSession session(groomOf(cardsGraph()));
    EvaluationRequest request;
    request.wantCards = true;
    const auto job = session.detachEvaluation(request);
    ASSERT_NE(job, nullptr);
    // Run directly on this thread; the test is about what the adoption carries over, not about
    // threading.
    job->runChained();
    ASSERT_EQ(job->error, nullptr);
    ASSERT_FALSE(job->cardSourceHashes.empty());
    std::vector<KnownContentHash> truth;
    // The loop goes by reference so that the change reaches the job itself. truth gets its copy
    // before the hash is altered and keeps the right value.
    for (KnownContentHash& known : job->cardSourceHashes) {
        ASSERT_NE(known.set, nullptr);
        EXPECT_EQ(known.hash, known.set->contentHash());
        truth.push_back(known);
        known.hash += 1; // a stand-in shows which hash the groups took
    }
    ASSERT_TRUE(session.adoptEvaluation(*job));

    const EvaluationResult& result = session.evaluateFrame(request);
    ASSERT_NE(result.cardMesh, nullptr);
    ASSERT_EQ(result.cardGroups.size(), 1u);
    const StrandSet* strands = result.cardStrands.get();
    // The groups are built again with the right hashes for comparison. Had the session hashed the
    // strands itself, both values would be equal and this would fail.
    EXPECT_NE(result.cardGroups[0].strandHash,
              cardGroupsByNode(*result.cardMesh, strands, truth)[0].strandHash)
        << "the adopted hashes stamped the groups";
}

TEST(GroomSessionCards, LaysTheCardsOutAsTheStoredAtlasSays) {
    const std::filesystem::path folder = atlasFolder();
    const std::string path = (folder / "Atlas.json").string();
    GroomSession session(groomOf(cardsGraph()));
    EvaluationRequest request;
    request.wantCards = true;

    const EvaluationResult& fresh = session.evaluateFrame(request);
    ASSERT_NE(fresh.cardMesh, nullptr);
    ASSERT_EQ(fresh.cardMesh->cards.size(), 2u);
    EXPECT_TRUE(session.storedAtlas().cards.empty()) << "no \"Atlas\" entry";
    ASSERT_EQ(fresh.cardGroups.size(), 1u);
    EXPECT_EQ(fresh.cardGroups[0].cards, 2u);
    // Copied by value, because fresh refers to a result of the session and more frames are
    // evaluated before the cell is compared again.
    const std::array<float, 4> freshCell = fresh.cardMesh->cards[0].cell;
    // The baked cells are 0.05 wide, so a wider one can't be mistaken for a cell of the stored
    // atlas.
    EXPECT_GT(freshCell[2] - freshCell[0], 0.05f) << "a packed cell";

    writeFile(path, bakedAtlas().toJson());
    // The text is a list of name=path entries separated by semicolons, from which the layout needs
    // just "Atlas".
    session.setCardMapsText("Color=x.tga;Atlas=" + path);
    const EvaluationResult& baked = session.evaluateFrame(request);
    ASSERT_NE(baked.cardMesh, nullptr);
    EXPECT_EQ(session.storedAtlas(), bakedAtlas());
    EXPECT_EQ(baked.cardMesh->cards[0].cell, bakedAtlas().cards[1].cell) << "strand 1";
    EXPECT_EQ(baked.cardMesh->cards[1].cell, bakedAtlas().cards[0].cell) << "strand 2";

    std::vector<SessionMessage> messages;
    // The frame above has already read this file, so with path and stamp unchanged there is
    // nothing to do; true would mean the stored atlas was replaced.
    EXPECT_FALSE(session.refreshStoredCardAtlas(messages)) << "same path and stamp";

    // Thirty characters end in the middle of the JSON, so parsing fails. The frame must still give
    // cards: the error goes into the messages, the stored atlas is emptied and the first card
    // returns to its fresh cell.
    const std::string truncated = bakedAtlas().toJson().substr(0, 30);
    writeFile(path, truncated);
    const EvaluationResult& broken = session.evaluateFrame(request);
    const auto message = std::find_if(broken.messages.begin(), broken.messages.end(),
                                      [](const SessionMessage& m) { return m.error; });
    ASSERT_NE(message, broken.messages.end());
    EXPECT_EQ(message->text.rfind(path + ": card atlas: ", 0), 0u) << message->text;
    EXPECT_TRUE(hasError(broken, message->text));
    EXPECT_NE(message->text.find(" (the cards use a fresh layout)"), std::string::npos);
    EXPECT_TRUE(session.storedAtlas().cards.empty());
    ASSERT_NE(broken.cardMesh, nullptr);
    EXPECT_EQ(broken.cardMesh->cards[0].cell, freshCell);

    CardAtlas other = bakedAtlas();
    // Drops entry 1, the one for strand 1, so the file is valid again but differs from the first
    // atlas.
    other.cards.pop_back();
    writeFile(path, other.toJson());
    EXPECT_TRUE(session.refreshStoredCardAtlas(messages)) << "a touched file is read again";
    EXPECT_EQ(session.storedAtlas(), other);
    EXPECT_TRUE(messages.empty());

    session.setCardMapsText("Color=x.tga");
    // Taking the entry out of the text is a change too, and empties the stored atlas without an
    // error.
    EXPECT_TRUE(session.refreshStoredCardAtlas(messages));
    EXPECT_TRUE(session.storedAtlas().cards.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velloran
