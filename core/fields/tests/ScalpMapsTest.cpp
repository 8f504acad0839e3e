/*
 * Pins the JSON text form of the scalp maps from both ends: what reading fills in or refuses, and
 * the exact text that writing gives. Reading and writing are then joined in round trips, so a
 * change to one side that the other does not follow fails here. The last test covers the content
 * hash and the catalogue of layers built from the maps.
 */
#include "fields/ScalpMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace velloran {
namespace {

// Turns the outcome of a read into text, so that a table row can compare it. It catches
// std::exception, so errors that the JSON library throws come through as well.
std::string readError(const std::string& text) {
    try {
        readScalpMaps(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(ScalpMaps, ReadsMapsWithTheirDefaults) {
    for (const char* text : {"", "null", "{}"})
        EXPECT_TRUE(readScalpMaps(text).empty()) << text;

    // A value that is not a number becomes 0 and keeps its place, so later values still belong to
    // the right vertex: five entries stay five. The kind decides which field is kept: "1 b"
    // defaults to vertices and loses its texture, and "t" loses its values.
    const ScalpMaps maps = readScalpMaps(
        R"({"a":{},"1 b":{"values":[1,true,"x",null,2.5],"texture":"t.png"},)"
        R"("t":{"kind":"texture","texture":"maps/t.png","values":[1],"channels":4.0}})");
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps.at("a"), ScalpMap{});
    EXPECT_EQ(maps.at("1 b"), (ScalpMap{"vertices", {1, 0, 0, 0, 2.5f}, "", 1}));
    EXPECT_EQ(maps.at("t"), (ScalpMap{"texture", {}, "maps/t.png", 4}));
}

TEST(ScalpMaps, RefusesBadSections) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The fifth-row style of message prints the count as read. 4294967300 is 2^32 + 4, so
    // narrowing it to 32 bits first would give 4. The last row has two faults and shows that the
    // kind is checked before the channels.
    const Case cases[] = {
        {"[]", "scalpMaps: expected an object of maps"},
        {"5", "scalpMaps: expected an object of maps"},
        {R"({"m":3})", "scalpMaps: map 'm' is not an object"},
        {R"({"m":{"kind":"image"}})", "scalpMaps: map 'm' has unknown kind 'image'"},
        {R"({"m":{"channels":3}})", "scalpMaps: map 'm' has 3 channels (1 or 4)"},
        // Compared before narrowing: neither wraps into a valid count.
        {R"({"m":{"channels":4294967300}})", "scalpMaps: map 'm' has 4294967300 channels (1 or 4)"},
        {R"({"m":{"channels":1e30}})", "scalpMaps: map 'm' has 1e+30 channels (1 or 4)"},
        {R"({"m":{"kind":"image","channels":3}})", "scalpMaps: map 'm' has unknown kind 'image'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readError(c.text), c.message) << c.text;
    // Only the start is compared, because the parser words the rest.
    EXPECT_EQ(readError(R"({"m":{)").rfind("scalpMaps: bad JSON: ", 0), 0u);
    for (const char* text : {R"({"m":{"kind":5}})", R"({"m":{"channels":"4"}})"}) {
        const std::string error = readError(text);
        EXPECT_NE(error, "no error") << text;
        EXPECT_EQ(error.rfind("scalpMaps: ", 0), std::string::npos) << text << ": " << error;
    }
}

TEST(ScalpMaps, WritesRoundedValuesInNameOrder) {
    EXPECT_EQ(writeScalpMaps({}), "");
    // Vertices lose their texture path, a texture loses its values, and a channel count of 1 is
    // left out as the default. Values are rounded to three decimals, so 0.0005 becomes 0.001 and
    // -0.0004 keeps its sign as -0.0.
    const ScalpMaps maps{{"b", {"vertices", {0.12345f, 0.0005f, -0.0004f, 1}, "dropped", 1}},
                         {"a", {"vertices", {0.5f}, "", 4}},
                         {"t", {"texture", {1, 2}, "t.png", 1}}};
    const std::string text = writeScalpMaps(maps);
    EXPECT_EQ(text, R"({"a":{"channels":4,"kind":"vertices","values":[0.5]},)"
                    R"("b":{"kind":"vertices","values":[0.123,0.001,-0.0,1.0]},)"
                    R"("t":{"kind":"texture","texture":"t.png"}})");
    EXPECT_EQ(writeScalpMaps(readScalpMaps(text)), text);

    // JSON has no NaN or infinity, so both are written as null and come back as 0.
    const ScalpMaps nonFinite{{"n", {"vertices", {std::nanf(""), INFINITY}, "", 1}}};
    EXPECT_EQ(writeScalpMaps(nonFinite), R"({"n":{"kind":"vertices","values":[null,null]}})");
    EXPECT_EQ(readScalpMaps(writeScalpMaps(nonFinite)).at("n").values, (std::vector<float>{0, 0}));
}

TEST(ScalpMaps, HashAndCatalogue) {
    EXPECT_EQ(scalpMapsHash({}), 0xf7a547b3f628cd05ull);
    const ScalpMaps base{{"m", {"vertices", {0.25f, 0.5f}, "", 1}}};
    ScalpMaps lowestBit = base;
    // The next float above 0.5 is still written as 0.5, so the hash must see more than the rounded
    // text.
    lowestBit["m"].values[1] = std::nextafter(0.5f, 1.0f);
    ScalpMaps fourChannels = base;
    fourChannels["m"].channels = 4;
    EXPECT_NE(scalpMapsHash(lowestBit), scalpMapsHash(base));
    EXPECT_NE(scalpMapsHash(fourChannels), scalpMapsHash(base));
    EXPECT_EQ(scalpMapsHash(ScalpMaps(base)), scalpMapsHash(base));

    // A count other than 4 is listed as 1, here 3.
    const ScalpMaps maps{{"v", {"vertices", {1, 2}, "", 4}}, {"t", {"texture", {}, "t.png", 3}}};
    EXPECT_EQ(buildScalpMapLayers(maps),
              (std::map<std::string, MapCatalogEntry>{{"t", {"texture", "t.png", 1}},
                                                      {"v", {"vertices", "", 4}}}));
}

} // namespace
} // namespace velloran
