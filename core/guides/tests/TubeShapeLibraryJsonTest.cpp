/*
 * Checks how a hierarchy's tube shape library is read from JSON and written back. Two kinds of bad
 * input are kept apart: a shape that breaks a geometric rule is skipped with a warning, while a
 * wrong JSON type or a missing name throws out of the read. The round trip goes through the
 * writer's text, which is a bare array and has to be wrapped under "tubeShapes" before the reader
 * takes it.
 */
#include "guides/TubeShapeLibraryJson.h"

#include "guides/GuideHierarchy.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velloran {
namespace {

using nlohmann::json;

// Reads into a throwaway hierarchy and turns the outcome into text, so a case that unexpectedly
// succeeds fails with "<no error>" beside the message it wanted.
std::string tubeShapesReadError(const json& document) {
    GuideHierarchy h;
    try {
        readTubeShapes(h, document);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(TubeShapeLibraryJson, BadShapesAreLeftOutWithAWarning) {
    GuideHierarchy h;
    // "pair" has four numbers, so two points, one short of the minimum. It comes first to show
    // that the read goes on to "tri" after leaving a shape out.
    readTubeShapes(h, json::parse(R"({"tubeShapes":[
        {"name":"pair","points":[0,0,1,1]},
        {"name":"tri","points":[-1,-1,1,-1,0,1,5]}]})"));
    EXPECT_EQ(h.tubeShape("pair"), nullptr);
    EXPECT_EQ(h.warnings, (std::vector<std::string>{"tube shape library: tube shape 'pair': at "
                                                    "least 3 points, apart (left out)"}));
    const auto tri = h.tubeShape("tri");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->points.size(), 3u) << "an odd last number is dropped";
    EXPECT_TRUE(tri->smooth) << "smooth by default";
}

TEST(TubeShapeLibraryJson, ADocumentWithoutShapesEmptiesTheLibrary) {
    GuideHierarchy h;
    h.defineTubeShape("tri", {{-1, -1}, {1, -1}, {0, 1}}, false);
    // The document has no "tubeShapes" key, and the shape defined beforehand still goes: a read
    // replaces the library instead of adding to it.
    readTubeShapes(h, json::parse(R"({"guides":[]})"));
    EXPECT_TRUE(h.tubeShapes.empty());
}

TEST(TubeShapeLibraryJson, WrittenShapesReadBack) {
    GuideHierarchy h;
    h.defineTubeShape("tri", {{-1, -1}, {1, -1}, {0, 1}}, false);
    h.defineTubeShape("a leaf", {{-1, 0}, {0, -0.5f}, {1, 0}, {0, 0.5f}}, true);
    const std::string text = writeTubeShapes(h.tubeShapes);
    // The first 28 characters end just before the first coordinate, so the order of names and keys
    // is pinned but not how numbers are printed. "tri" was defined first, yet "a leaf" leads.
    EXPECT_EQ(text.substr(0, 28), R"([{"name":"a leaf","points":[)") << "in name order";
    GuideHierarchy back;
    readTubeShapes(back, json::parse(R"({"tubeShapes":)" + text + "}"));
    // The loop below walks only the original shapes, so this count is what would catch an extra
    // one in the copy.
    ASSERT_EQ(back.tubeShapes.size(), 2u);
    for (const auto& [name, shape] : h.tubeShapes) {
        const auto read = back.tubeShape(name);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->smooth, shape->smooth) << name;
        ASSERT_EQ(read->points.size(), shape->points.size()) << name;
        for (std::size_t i = 0; i < read->points.size(); ++i) {
            EXPECT_NEAR(read->points[i].x, shape->points[i].x, 1e-5f) << name;
            EXPECT_NEAR(read->points[i].y, shape->points[i].y, 1e-5f) << name;
        }
    }
    GuideHierarchy fromObject;
    // The shape is found as "tri", its "name" value, and the member key "k" plays no part in the
    // lookup.
    readTubeShapes(fromObject,
                   json::parse(R"({"tubeShapes":{"k":{"name":"tri","points":[-1,-1,1,-1,0,1]}}})"));
    EXPECT_NE(fromObject.tubeShape("tri"), nullptr) << "an object's member values count";
}

TEST(TubeShapeLibraryJson, FormatErrorsEndTheRead) {
    // The messages are nlohmann::json's own, compared whole. The case with "smooth":1 also has no
    // points, which alone would only earn a warning; the type error wins.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"tubeShapes":[{"points":[]}]})",
         "[json.exception.out_of_range.403] key 'name' not found"},
        {R"({"tubeShapes":[{"name":3,"points":[]}]})",
         "[json.exception.type_error.302] type must be string, but is number"},
        {R"({"tubeShapes":[{"name":"x","points":[1,"2"]}]})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {R"({"tubeShapes":[{"name":"x","points":[],"smooth":1}]})",
         "[json.exception.type_error.302] type must be boolean, but is number"},
        {R"({"tubeShapes":5})",
         "[json.exception.type_error.302] type must be array, but is number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tubeShapesReadError(json::parse(c.text)), c.message) << c.text;
}

} // namespace
} // namespace velloran
