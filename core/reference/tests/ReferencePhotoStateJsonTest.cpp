/*
 * Pins down the JSON form of PhotoAnnotations: the exact text written, the defaults and errors on
 * reading, and agreement with nlohmann::json. Fixed examples come first. After them,
 * generatedAnnotations supplies seeded states, and stateDocument rebuilds each one with the
 * library so that its dump can be compared with toJson. For reading, readByFromJson and
 * readThroughTheDocument turn the same text into StateRead values, which must be equal down to the
 * wording of the error.
 */
#include "oneByteChanges.h"
#include "reference/ReferencePhotoState.h"
#include "reference/detail/JsonCursor.h"
#include "reference/detail/photoAnnotationsJson.h"
#include "reference/strokePointsJson.h"

#include "thrownMessage.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

// Starts the message of a failed fromJson. It is part of what callers see, so the tests compare it
// literally.
const std::string prefix = "reference photo state: ";

std::string readFailure(const std::string& text) {
    return testkit::thrownMessage<std::invalid_argument>(
        [&] { ReferencePhotoState::fromJson(text); });
}

// Triangle -1 and zero barycentric coordinates are what a read mesh point carries, because the
// text holds only the position. With other values here the equality checks after reading would
// fail.
MarkerPoint meshPoint(float x, float y, float z) { return {{-1, 0.0f, 0.0f}, {x, y, z}, 0}; }

// The text has no spaces and its keys are in alphabetical order. Whole numbers keep a ".0", and
// floats are widened to double before printing, so 0.1f comes out as 0.10000000149011612.
TEST(ReferencePhotoStateJson, WritesCompactSortedText) {
    EXPECT_EQ(ReferencePhotoState::toJson({}),
              R"({"landmarks":[],"mask_strokes":[],"strokes":[]})");

    PhotoAnnotations annotations;
    // Two image points against one mesh point: the list is as long as the longer side, and the
    // second entry gets a null mesh.
    annotations.landmarks.add(0, photoPoint(10, 20.5f));
    annotations.landmarks.add(0, photoPoint(30, 40));
    // Triangle and barycentric coordinates are not saved.
    annotations.landmarks.add(1, {{3, 0.25f, 0.5f}, {1, 2, 3}, 0});
    annotations.maskStrokes.push_back({{{1, 2}}, 8.0f, false});
    annotations.flowArrows.push_back({{{0, 0}, {0.1f, 5}}, true});
    EXPECT_EQ(ReferencePhotoState::toJson(annotations),
              R"({"landmarks":[{"image":[10.0,20.5],"mesh":[1.0,2.0,3.0]},)"
              R"({"image":[30.0,40.0],"mesh":null}],)"
              R"("mask_strokes":[{"include":false,"points":[[1.0,2.0]],"radius":8.0}],)"
              R"("strokes":[{"directed":true,"points":[[0.0,0.0],[0.10000000149011612,5.0]]}]})");
}

// Floats must survive the trip through text exactly, since the comparison is by equality. The
// state also holds things the editing calls would refuse or alter, namely an arrow with one point
// and a radius of 0.2, and these have to come back unchanged.
TEST(ReferencePhotoStateJson, ReadsBackWhatItWrote) {
    PhotoAnnotations annotations;
    annotations.landmarks.add(0, photoPoint(10, 20));
    annotations.landmarks.add(0, photoPoint(30.25f, 40));
    // Three mesh points against two image points, so here the gap is on the image side of the last
    // entry.
    annotations.landmarks.add(1, meshPoint(1, 2, 3));
    annotations.landmarks.add(1, meshPoint(4, 5, 6));
    annotations.landmarks.add(1, meshPoint(0.1f, -7, 1e-8f));
    annotations.flowArrows.push_back({{{0, 0}, {1, 1}, {2, 0.3f}}, false});
    annotations.flowArrows.push_back({{{5, 5}}, true});
    annotations.maskStrokes.push_back({{{1, 2}}, 0.2f, true});
    annotations.maskStrokes.push_back({{{3, 4}, {5, 6}}, 12.5f, false});
    EXPECT_EQ(ReferencePhotoState::fromJson(ReferencePhotoState::toJson(annotations)), annotations);
}

TEST(ReferencePhotoStateJson, ReadsDefaultsAndIgnoresExtras) {
    EXPECT_EQ(ReferencePhotoState::fromJson(""), PhotoAnnotations{});
    EXPECT_EQ(ReferencePhotoState::fromJson("{}"), PhotoAnnotations{});
    EXPECT_EQ(ReferencePhotoState::fromJson(R"({"landmarks":null,"other":[1]})"),
              PhotoAnnotations{});

    // Surplus numbers in a point are dropped, so [4,5,6,7] reads as (4, 5, 6). Booleans count as
    // numbers, so [true,false] is the point (1, 0). An object in place of a point list is read by
    // its values, whatever the keys.
    const PhotoAnnotations read = ReferencePhotoState::fromJson(
        R"({"landmarks":[{"image":[10,20],"mesh":[4,5,6,7]},{"image":[1,2,99]}],)"
        R"("mask_strokes":[{"points":[[1,2,3]]},{"points":[],"radius":null,"include":null}],)"
        R"("strokes":[{"points":[[true,false]]},{"points":{"a":[1,2]},"directed":null}]})");
    EXPECT_EQ(read.landmarks.sides[0], (std::vector{photoPoint(10, 20), photoPoint(1, 2)}));
    EXPECT_EQ(read.landmarks.sides[1], std::vector{meshPoint(4, 5, 6)});
    ASSERT_EQ(read.maskStrokes.size(), 2u);
    // A missing radius gives 8 and a missing include gives true; the next stroke shows that null
    // does the same.
    EXPECT_EQ(read.maskStrokes[0], (MaskStroke{{{1, 2}}, 8.0f, true}));
    EXPECT_EQ(read.maskStrokes[1], (MaskStroke{{}, 8.0f, true}));
    ASSERT_EQ(read.flowArrows.size(), 2u);
    EXPECT_EQ(read.flowArrows[0], (FlowArrow{{{1, 0}}, true}));
    EXPECT_EQ(read.flowArrows[1], (FlowArrow{{{1, 2}}, true}));
}

// Landmarks are paired by index, so a hole in the middle of one side would shift the later points
// onto the wrong partners. A side may therefore only run out at the end. Here the mesh side stops
// after entry 1, and the too short [1] in entry 4 counts as no point.
TEST(ReferencePhotoStateJson, AcceptsOnlyTrailingGapsInTheLandmarkList) {
    // The writer's nulls after the shorter side's end.
    const PhotoAnnotations trailing = ReferencePhotoState::fromJson(
        R"({"landmarks":[{"image":[1,2],"mesh":[1,2,3]},{"image":[3,4],"mesh":null},)"
        R"({"image":[5,6]},{"image":[7,8],"mesh":[1]}]})");
    EXPECT_EQ(trailing.landmarks.sides[0].size(), 4u);
    EXPECT_EQ(trailing.landmarks.sides[1].size(), 1u);

    struct Case {
        std::string landmarks;
        std::string message;
    };
    // Messages count landmarks from 1 and name the first hole, not the point that exposes it: in
    // the second case entries 2 and 3 lack an image, entry 4 has one, and landmark 2 is reported.
    // Null, a missing key, a short list and a string all make a hole. A side with no points at all
    // is fine, as in the last case.
    const std::vector<Case> cases = {
        {R"([{"image":[1]},{"image":[3,4]}])", "landmark 1 has no image point"},
        {R"([{"image":[1,2],"mesh":[1,2,3]},{"image":null,"mesh":[1,2,3]},{"mesh":[1,2,3]},)"
         R"({"image":[3,4]}])",
         "landmark 2 has no image point"},
        {R"([{"image":[1,2],"mesh":[1,2]},{"image":[3,4],"mesh":[1,2,3]}])",
         "landmark 1 has no mesh point"},
        {R"([{"mesh":[1,2,3]},{"mesh":"x"},{"mesh":[4,5,6]}])", "landmark 2 has no mesh point"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFailure(R"({"landmarks":)" + c.landmarks + "}"), prefix + c.message)
            << c.landmarks;
}

// JSON has no NaN or infinity, so both become null, and infinity comes back as NaN. The checks go
// field by field because NaN never equals itself and comparing whole annotations would fail.
TEST(ReferencePhotoStateJson, NonFiniteNumbersAreWrittenAsNullAndReadAsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PhotoAnnotations annotations;
    annotations.landmarks.add(0, photoPoint(nan, 2));
    annotations.landmarks.add(1, meshPoint(1, std::numeric_limits<float>::infinity(), 3));
    annotations.flowArrows.push_back({{{nan, 1}, {2, nan}}, true});
    annotations.maskStrokes.push_back({{{1, 1}}, nan, true});
    const std::string text = ReferencePhotoState::toJson(annotations);
    EXPECT_EQ(text, R"({"landmarks":[{"image":[null,2.0],"mesh":[1.0,null,3.0]}],)"
                    R"("mask_strokes":[{"include":true,"points":[[1.0,1.0]],"radius":null}],)"
                    R"("strokes":[{"directed":true,"points":[[null,1.0],[2.0,null]]}]})");
    const PhotoAnnotations read = ReferencePhotoState::fromJson(text);
    ASSERT_EQ(read.landmarks.pairCount(), 1u);
    EXPECT_TRUE(std::isnan(read.landmarks.sides[0][0].position.x));
    EXPECT_EQ(read.landmarks.sides[0][0].position.y, 2.0f);
    EXPECT_TRUE(std::isnan(read.landmarks.sides[1][0].position.y));
    EXPECT_EQ(read.landmarks.sides[1][0].position.z, 3.0f);
    ASSERT_EQ(read.flowArrows.size(), 1u);
    EXPECT_TRUE(std::isnan(read.flowArrows[0].points[0].x));
    EXPECT_TRUE(std::isnan(read.flowArrows[0].points[1].y));
    ASSERT_EQ(read.maskStrokes.size(), 1u);
    // Unlike a coordinate, a null radius falls back to the default instead of becoming NaN.
    EXPECT_EQ(read.maskStrokes[0].radius, 8.0f);
}

TEST(ReferencePhotoStateJson, ReportsBadTextWithThePrefix) {
    struct Case {
        std::string text;
        std::string message; // after the prefix; "" checks the prefix only
    };
    // Problems range from broken syntax to wrong types deep inside a stroke. Null is accepted for
    // a top-level key but not as the whole document, and directed must be a real boolean although
    // coordinates accept booleans as numbers.
    const std::vector<Case> cases = {
        {"null", ""},
        {"[]", ""},
        {"5", ""},
        {"{", ""},
        {R"({"landmarks":[] /* note */})", ""},
        {R"({"landmarks":[5]})", ""},
        {R"({"landmarks":[{"image":["a",2]}]})", "type must be number, but is string"},
        {R"({"strokes":[{"directed":true}]})", "key 'points' not found"},
        {R"({"strokes":[{"points":[],"directed":1}]})", "type must be boolean, but is number"},
        {R"({"strokes":[[1,2]]})", ""},
        {R"({"mask_strokes":[{"radius":4}]})", "key 'points' not found"},
        {R"({"mask_strokes":[{"points":[],"radius":"4"}]})", "type must be number, but is string"},
        {R"({"strokes":[{"points":[[1]]}]})", "a stroke point is [u, v]"},
        {R"({"strokes":[{"points":[5]}]})", "a stroke point is [u, v]"},
        {R"({"mask_strokes":[{"points":5}]})", "a stroke point is [u, v]"},
        {R"({"strokes":[{"points":[[1,{}]]}]})", "type must be number, but is object"},
    };
    for (const Case& c : cases) {
        const std::string message = readFailure(c.text);
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" check.
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << c.text << ": " << message;
        if (!c.message.empty()) {
            // Messages that come from the JSON library carry extra text around the quoted part, so
            // only a substring is required.
            EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
        }
        // This message is the reader's own wording, so nothing may surround it except the prefix.
        if (c.message == "a stroke point is [u, v]") {
            EXPECT_EQ(message, prefix + c.message) << c.text;
        }
    }
}

TEST(ReferencePhotoStateJson, StrokePointsAreTwoNumberLists) {
    PhotoAnnotations annotations;
    annotations.flowArrows.push_back({{{1, 2}, {3.5f, -4}}, false});
    annotations.flowArrows.push_back({{}, true});
    EXPECT_EQ(ReferencePhotoState::toJson(annotations),
              R"({"landmarks":[],"mask_strokes":[],"strokes":[{"directed":false,)"
              R"("points":[[1.0,2.0],[3.5,-4.0]]},{"directed":true,"points":[]}]})");
    // Null stands for a stroke without points, while a point with fewer than two numbers is an
    // error.
    EXPECT_EQ(readStrokePoints(nlohmann::json()), std::vector<PhotoPoint>{});
    EXPECT_EQ(readStrokePoints(nlohmann::json::parse("[[1,2,3],[4.5,6]]")),
              (std::vector<PhotoPoint>{{1, 2}, {4.5f, 6}}));
    EXPECT_THROW(readStrokePoints(nlohmann::json::parse("[[1]]")), std::invalid_argument);
}

// Coordinates of every kind the writer meets: ordinary, tiny, huge, signed zero, not finite.
class CoordinateSource {
public:
    // The seed fixes the sequence, so a failure reported with its seed can be run again.
    explicit CoordinateSource(unsigned seed) : random_(seed) {}
    float next() {
        static constexpr float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             -0.0f,
                                             std::numeric_limits<float>::denorm_min(),
                                             std::numeric_limits<float>::max(),
                                             0.1f,
                                             1e-8f};
        // Eight of the sixteen values pick a special, so half of the coordinates are special and 3
        // in 16 are not finite.
        const unsigned pick = random_() % 16;
        if (pick < 8)
            return specials[pick];
        return std::uniform_real_distribution<float>(-4000.0f, 4000.0f)(random_);
    }
    // The limit itself can be drawn: count(1) is 0 or 1 and serves as a coin toss below.
    std::size_t count(std::size_t limit) { return random_() % (limit + 1); }

private:
    std::mt19937 random_;
};

// Draws come from one generator in a fixed sequence of steps, so adding a draw changes everything
// after it for the same seed. The result can hold empty strokes and arrows, which the editing
// calls refuse but the writer must handle.
PhotoAnnotations generatedAnnotations(unsigned seed, std::size_t limit) {
    CoordinateSource source(seed);
    PhotoAnnotations annotations;
    // The count is drawn once, in the loop's initialiser; in the condition it would be drawn anew
    // on each pass. Both sides draw their own count, so they often differ in length.
    for (std::size_t i = source.count(limit); i > 0; --i)
        annotations.landmarks.add(0, photoPoint(source.next(), source.next()));
    for (std::size_t i = source.count(limit); i > 0; --i)
        annotations.landmarks.add(1, meshPoint(source.next(), source.next(), source.next()));
    auto points = [&] {
        std::vector<PhotoPoint> line;
        for (std::size_t i = source.count(limit); i > 0; --i)
            line.push_back({source.next(), source.next()});
        return line;
    };
    for (std::size_t i = source.count(limit); i > 0; --i)
        annotations.flowArrows.push_back({points(), source.count(1) == 0});
    for (std::size_t i = source.count(limit); i > 0; --i)
        annotations.maskStrokes.push_back({points(), source.next(), source.count(1) == 0});
    return annotations;
}

// The state's document built with the JSON library, key by key.
nlohmann::json stateDocument(const PhotoAnnotations& annotations) {
    using nlohmann::json;
    auto coordinates = [](std::initializer_list<float> values) {
        // Created as an array on purpose: a default json value is null, so a line without points
        // would dump as null instead of [].
        json list = json::array();
        for (const float value : values)
            list.push_back(double(value));
        return list;
    };
    auto points = [&](const std::vector<PhotoPoint>& line) {
        json list = json::array();
        for (const PhotoPoint& point : line)
            list.push_back(coordinates({point.x, point.y}));
        return list;
    };
    const auto& sides = annotations.landmarks.sides;
    json landmarks = json::array();
    for (std::size_t i = 0; i < std::max(sides[0].size(), sides[1].size()); ++i) {
        // A null pointer marks the side that has run out, and it becomes a JSON null in the entry
        // below.
        const Vec3f* image = i < sides[0].size() ? &sides[0][i].position : nullptr;
        const Vec3f* mesh = i < sides[1].size() ? &sides[1][i].position : nullptr;
        landmarks.push_back(
            {{"image", image ? coordinates({image->x, image->y}) : json(nullptr)},
             {"mesh", mesh ? coordinates({mesh->x, mesh->y, mesh->z}) : json(nullptr)}});
    }
    json arrows = json::array();
    for (const FlowArrow& arrow : annotations.flowArrows)
        arrows.push_back({{"directed", arrow.directed}, {"points", points(arrow.points)}});
    json masks = json::array();
    for (const MaskStroke& stroke : annotations.maskStrokes)
        masks.push_back({{"include", stroke.include},
                         {"points", points(stroke.points)},
                         {"radius", double(stroke.radius)}});
    // The library keeps object keys sorted, whatever the order given here, and that sets the key
    // order toJson has to match.
    return {{"landmarks", landmarks}, {"mask_strokes", masks}, {"strokes", arrows}};
}

// Compares whole strings, so number formatting, key order and nulls must all match the library
// byte for byte.
TEST(ReferencePhotoStateJson, WritesTheJsonLibrarysDumpOfTheSameDocument) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const PhotoAnnotations annotations = generatedAnnotations(seed, 6);
        EXPECT_EQ(ReferencePhotoState::toJson(annotations), stateDocument(annotations).dump())
            << seed;
    }
}

// What a reader made of a text: the annotations as written again, or the message.
struct StateRead {
    // Results are compared as text because annotations with NaN in them are never equal to
    // themselves. As text, NaN is null on both sides.
    std::string written;
    // Empty after a successful read; otherwise written is empty.
    std::string message;
    friend bool operator==(const StateRead&, const StateRead&) = default;
};

// Lets a failed EXPECT_EQ print the text or the message instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const StateRead& read) {
    return out << (read.message.empty() ? read.written : "throws " + read.message);
}

// Catches only std::invalid_argument. Another exception type would escape and fail the test, so
// this also checks that library exceptions do not leak out of fromJson.
StateRead readByFromJson(const std::string& text) {
    try {
        return {ReferencePhotoState::toJson(ReferencePhotoState::fromJson(text)), ""};
    } catch (const std::invalid_argument& error) {
        return {"", error.what()};
    }
}

// The reader of record: the JSON library's document.
StateRead readThroughTheDocument(const std::string& text) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // Only the syntax error gets the prefix here. Errors from photoAnnotationsFromJson below
        // are used as they come, since they must already carry it to equal those of fromJson.
        return {"", prefix + error.what()};
    }
    try {
        return {ReferencePhotoState::toJson(detail::photoAnnotationsFromJson(value)), ""};
    } catch (const std::invalid_argument& error) {
        return {"", error.what()};
    }
}

// Whatever toJson writes must be readable through JsonCursor alone, up to the last byte, and give
// the same annotations as the library's document.
TEST(ReferencePhotoStateJson, WrittenTextReadsWithoutADocument) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::string text = ReferencePhotoState::toJson(generatedAnnotations(seed, 5));
        detail::JsonCursor cursor(text);
        PhotoAnnotations read;
        ASSERT_TRUE(detail::readPhotoAnnotations(cursor, read)) << text;
        EXPECT_TRUE(cursor.atEnd());
        // A radius that is not finite is written as null and reads as the default.
        EXPECT_EQ(ReferencePhotoState::toJson(read), readThroughTheDocument(text).written);
    }
}

TEST(ReferencePhotoStateJson, ReadsRareFormsAndProblemsAsTheDocumentDoes) {
    const std::string written = ReferencePhotoState::toJson(generatedAnnotations(3, 3));
    // Covers a byte order mark, outer whitespace, trailing text, repeated keys, wrong types and
    // numbers beyond float or double. 1152921573326323713 is 2^60 + 2^36 + 1: rounded straight to
    // float it goes up to 2^60 + 2^37, but rounded to double first it becomes a tie and falls to
    // 2^60, so both readers must round the same way.
    const std::vector<std::string> texts = {
        stateDocument(generatedAnnotations(4, 3)).dump(2),
        "\xEF\xBB\xBF" + written,
        " " + written + " \n",
        written + "x",
        R"({"landmarks":[{"image":[1,2],"image":[3,4]}]})",
        R"({"landmarks":[],"landmarks":[{"image":[1,2]}]})",
        R"({"landmarks":[{"image":[true,2],"mesh":[1,null,false]}]})",
        R"({"landmarks":[{"image":[1,2,"x"]},{"image":["x"]}]})",
        R"({"landmarks":[{"image":"x","mesh":{}},{"image":[1,2]}]})",
        R"({"landmarks":{"a":{"image":[1,2]}}})",
        R"({"landmarks":[{"image":[1e400,2]},{"image":[1e39,-1e39]}]})",
        R"({"landmarks":[{"image":[1152921573326323713,-0]}]})",
        R"({"landmarks":[{"image":[1,2],"mesh":[1,2,3]},{"mesh":[4,5,6]}]})",
        R"({"strokes":[{"points":{"a":[1,2]}},{"points":null,"directed":null}]})",
        R"({"strokes":[{"points":[[1,2]],"points":[]}]})",
        R"({"strokes":[{"points":[[1,2]],"directed":"yes"}]})",
        R"({"strokes":5})",
        R"({"strokes":[5]})",
        R"({"mask_strokes":[{"points":[],"radius":true,"include":null}]})",
        R"({"mask_strokes":[{"points":[[0,0]],"radius":"8"}]})",
        R"({"mask_strokes":null,"strokes":null,"landmarks":null,"other":{"x":[1,{}]}})",
        R"({"landmarks":[{"image":[1,2]}],"strokes":[{"points":[[1]]}]})",
        R"([{"landmarks":[]}])",
        R"("x")",
        R"({"landmarks":[{"image":[1,2]}]} {})",
    };
    // Texts with several problems also fix which one is reported, because the messages must be
    // equal.
    for (const std::string& text : texts)
        EXPECT_EQ(readByFromJson(text), readThroughTheDocument(text)) << text;
}

// Every one-byte change of a written state, at every depth, reads as the document reads it:
// the same annotations or the same message.
TEST(ReferencePhotoStateJson, EveryOneByteChangeReadsAsTheDocumentReadsIt) {
    PhotoAnnotations annotations;
    annotations.landmarks.add(0, photoPoint(10, 20.5f));
    annotations.landmarks.add(0, photoPoint(-3, 0.1f));
    annotations.landmarks.add(1, meshPoint(1, 2, 3));
    annotations.flowArrows.push_back({{{0, 0}, {1.5f, 5}}, false});
    annotations.maskStrokes.push_back({{{1, 2}}, 4.0f, true});
    const std::string text = ReferencePhotoState::toJson(annotations);
    // Quotes, brackets and separators disturb the structure; digits, signs, "e" and the dot
    // disturb the numbers.
    const std::string replacements = "x\"{}[],:0-.en ";
    int failures = 0;
    for (const std::string& mutated : testing::oneByteChanges(text, replacements)) {
        const StateRead expected = readThroughTheDocument(mutated);
        // Counted from the document's result, so the total does not depend on the reader under
        // test.
        failures += expected.message.empty() ? 0 : 1;
        EXPECT_EQ(readByFromJson(mutated), expected) << mutated;
    }
    // Guards against an empty test: with few or harmless changes the loop above would pass without
    // checking any error.
    EXPECT_GT(failures, 1000); // the changes reach the problems
}

} // namespace
} // namespace velloran
