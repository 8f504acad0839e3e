/*
 * Checks that an atlas is written as a fixed text, survives a round trip, and that reading
 * separates gaps, which become defaults, from broken input, which throws. The golden entry and the
 * golden text describe the same atlas and have to change together. The last test covers building
 * an atlas from a mesh and its strands.
 */
#include "cards/CardAtlas.h"

#include "cardFixtures.h"
#include "cards/buildCardAtlas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <limits>
#include <stdexcept>
#include <string>

namespace velloran {
namespace {

// The second id is the largest 64-bit value, which neither a double nor a signed integer can hold
// exactly. The width 0.1f shows how a float is widened: it is written as 0.10000000149011612.
CardAtlas::Entry goldenEntry() {
    CardAtlas::Entry entry;
    entry.node = "cards";
    entry.strands = {7, 18446744073709551615ull};
    entry.textureWidth = 0.1f;
    return entry;
}

// Pins the alphabetical key order and the absence of a colors key when the list is empty.
const char* const goldenText =
    R"({"cards":[{"cell":[0.0,0.0,1.0,1.0],"feather":false,"flyaway":false,"mirrored":false,)"
    R"("node":"cards","strands":[7,18446744073709551615],"textureWidth":0.10000000149011612}],)"
    R"("version":1})";

// A text that parses yields "no error", which matches none of the expected messages, so a missing
// exception fails the comparison.
std::string parseMessage(const std::string& text) {
    try {
        parseCardAtlas(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(CardAtlas, WritesTheGoldenTextInAnyLocale) {
    const CardAtlas atlas{{goldenEntry()}};
    EXPECT_EQ(atlas.toJson(), goldenText);
    EXPECT_EQ(CardAtlas{}.toJson(), R"({"cards":[],"version":1})");
    // Copied into a string because later setlocale calls may overwrite the buffer the pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // German writes a decimal comma, so number formatting or parsing that followed the locale
    // would show up here. The locale belongs to the whole process and is therefore restored before
    // the comparisons.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string written = atlas.toJson();
    const CardAtlas read = parseCardAtlas(goldenText);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(written, goldenText);
    EXPECT_EQ(read, atlas);
}

TEST(CardAtlas, ReadsBackWhatItWrites) {
    CardAtlas atlas{{goldenEntry(), {}}};
    CardAtlas::Entry& second = atlas.cards[1];
    // The two escaped bytes are one non-ASCII character in UTF-8, to show that such names survive
    // the round trip.
    second.node = "plumes \xc3\xa9";
    second.cell = {0.25f, 0.125f, 0.5f, 0.75f};
    second.mirrored = second.flyaway = second.feather = true;
    second.colors = {{0.1f, 0.2f, 0.3f}, {1.0f, 0.5f, 0.0f}};
    const std::string text = atlas.toJson();
    EXPECT_NE(text.find("\"colors\":[[0.10000000149011612"), std::string::npos) << text;
    // The first and the last match coincide only if the key occurs once, that is for the second
    // card alone.
    EXPECT_EQ(text.find("colors"), text.rfind("colors")) << "no key for the empty list";
    EXPECT_EQ(parseCardAtlas(text), atlas);
    EXPECT_EQ(parseCardAtlas(CardAtlas{}.toJson()), CardAtlas{});
}

TEST(CardAtlas, ReadsNullNumbersAsTheirDefaults) {
    CardAtlas atlas{{goldenEntry()}};
    // JSON has no NaN, so the number is written as null and comes back as 0.
    atlas.cards[0].textureWidth = std::numeric_limits<float>::quiet_NaN();
    const std::string text = atlas.toJson();
    EXPECT_NE(text.find("\"textureWidth\":null"), std::string::npos) << text;
    EXPECT_EQ(parseCardAtlas(text).cards.at(0).textureWidth, 0.0f);

    // One null discards the whole list, not just its own number: the 0.5 of the cell is lost as
    // well, and so is the intact first colour.
    const CardAtlas read =
        parseCardAtlas(R"({"cards":[{"cell":[0.5,null,1,1],"colors":[[1,1,1],[0.5,null,0]]}]})");
    EXPECT_EQ(read.cards.at(0).cell, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(read.cards.at(0).colors.empty());
}

TEST(CardAtlas, ReadsOddShapesAsDefaults) {
    const std::array<float, 4> whole{0.0f, 0.0f, 1.0f, 1.0f};
    struct Case {
        const char* card;
        std::array<float, 4> cell;
        std::size_t colors;
    };
    // A cell needs exactly four numbers, whereas a colour with a fourth number is still accepted.
    // An unknown key inside a card is ignored.
    const Case cases[] = {
        {R"({"cell":[0.5,0.5,1]})", whole, 0},
        {R"({"cell":[0.5,0.5,1,1,1]})", whole, 0},
        {R"({"cell":"whole"})", whole, 0},
        {R"({"cell":[0.5,0.25,1,1],"version":3})", {0.5f, 0.25f, 1.0f, 1.0f}, 0},
        {R"({"colors":2})", whole, 0},
        {R"({"colors":[[1,0,0,9],[0,1,0]]})", whole, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        const CardAtlas atlas = parseCardAtlas(std::string(R"({"cards":[)") + c.card + "]}");
        ASSERT_EQ(atlas.cards.size(), 1u);
        EXPECT_EQ(atlas.cards[0].cell, c.cell);
        EXPECT_EQ(atlas.cards[0].colors.size(), c.colors);
        EXPECT_TRUE(atlas.cards[0].node.empty());
    }
}

TEST(CardAtlas, RejectsBrokenText) {
    const std::string noCards = "card atlas: no cards";
    const std::string badId = "card atlas: a strand id is not a whole number of 0 or more";
    struct Case {
        std::string text;
        std::string message; // empty: a library error of its own
    };
    // The last id is 2^64, one more than the id in the golden text, and so just out of range.
    const Case cases[] = {
        {R"({"version":1})", noCards},
        {R"([1,2])", noCards},
        {R"({"cards":{}})", noCards},
        {R"({"cards":[{"strands":[2.5]}]})", badId},
        {R"({"cards":[{"strands":[-1]}]})", badId},
        {R"({"cards":[{"strands":[18446744073709551616]}]})", badId},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMessage(c.text), c.message) << c.text;

    // Forty characters end inside the "feather" key. Only the start of the message is compared,
    // which leaves the library free to word the rest.
    const std::string truncated = parseMessage(std::string(goldenText).substr(0, 40));
    EXPECT_EQ(truncated.rfind("card atlas: [json.exception.parse_error", 0), 0u) << truncated;
    // Values of the wrong type inside a card surface as the library's own exceptions, and a colour
    // with too few numbers as out_of_range.
    EXPECT_THROW(parseCardAtlas(R"({"cards":[{"strands":7}]})"), nlohmann::json::type_error);
    EXPECT_THROW(parseCardAtlas(R"({"cards":[3]})"), nlohmann::json::type_error);
    EXPECT_THROW(parseCardAtlas(R"({"cards":[{"mirrored":1}]})"), nlohmann::json::type_error);
    EXPECT_THROW(parseCardAtlas(R"({"cards":[{"colors":[[1,0]]}]})"), nlohmann::json::out_of_range);
    // The library's exceptions derive from std::exception but not from std::runtime_error, so this
    // also shows that a syntax error arrives as a different type.
    EXPECT_THROW(parseCardAtlas(R"({"cards":[]} // note)"), std::runtime_error);
}

TEST(BuildCardAtlas, DescribesEachCardWithItsOwnersColours) {
    StrandSet strands = fixtures::oneStrand();
    strands.addStrand(99, fixtures::line({1, 0, 0}, {1, 1, 0}), {}, {});
    CardMesh mesh;
    mesh.nodeNames = {"a"};
    CardMesh::Card owner = fixtures::straightCard(3, 0.25f);
    // Index 1 is the strand added with id 99 and index 5 is past the end. The atlas is expected to
    // list ids, not indices, and to leave out the one that does not exist.
    owner.strandIndices = {1, 5};
    owner.colorSamples = {{1, 0, 0}};
    owner.featherIndex = 2;
    // Differs from the owner where the atlas must not copy it: node index 4 has no name and gives
    // an empty one, feather index -1 means no feather, and the colours must come from
    // ownerColorSamples although colorSamples is filled too.
    CardMesh::Card shower = owner;
    shower.nodeIndex = 4;
    shower.textureOwner = 0;
    shower.ownerColorSamples = {{0, 0, 1}};
    shower.mirrored = true;
    shower.featherIndex = -1;
    mesh.cards = {owner, shower};
    const CardAtlas atlas = buildCardAtlas(mesh, &strands);
    ASSERT_EQ(atlas.cards.size(), 2u);
    EXPECT_EQ(atlas.cards[0].node, "a");
    EXPECT_EQ(atlas.cards[0].strands, (std::vector<uint64_t>{99}));
    EXPECT_EQ(atlas.cards[0].textureWidth, 0.25f);
    EXPECT_TRUE(atlas.cards[0].feather);
    EXPECT_EQ(atlas.cards[0].colors, owner.colorSamples);
    EXPECT_EQ(atlas.cards[1].node, "");
    EXPECT_FALSE(atlas.cards[1].feather);
    EXPECT_TRUE(atlas.cards[1].mirrored);
    EXPECT_EQ(atlas.cards[1].colors, shower.ownerColorSamples);
    EXPECT_TRUE(buildCardAtlas(mesh, nullptr).cards[0].strands.empty());
}

} // namespace
} // namespace velloran
