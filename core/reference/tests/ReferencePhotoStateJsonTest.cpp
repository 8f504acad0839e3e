#include "reference/ReferencePhotoState.h"
#include "reference/strokePointsJson.h"

#include "thrownMessage.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace velloran {
namespace {

const std::string prefix = "reference photo state: ";

std::string readFailure(const std::string& text) {
    return testkit::thrownMessage<std::invalid_argument>(
        [&] { ReferencePhotoState::fromJson(text); });
}

MarkerPoint meshPoint(float x, float y, float z) { return {{-1, 0.0f, 0.0f}, {x, y, z}, 0}; }

TEST(ReferencePhotoStateJson, WritesCompactSortedText) {
    EXPECT_EQ(ReferencePhotoState::toJson({}),
              R"({"landmarks":[],"mask_strokes":[],"strokes":[]})");

    PhotoAnnotations annotations;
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

TEST(ReferencePhotoStateJson, ReadsBackWhatItWrote) {
    PhotoAnnotations annotations;
    annotations.landmarks.add(0, photoPoint(10, 20));
    annotations.landmarks.add(0, photoPoint(30.25f, 40));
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

    const PhotoAnnotations read = ReferencePhotoState::fromJson(
        R"({"landmarks":[{"image":[10,20],"mesh":[4,5,6,7]},{"image":[1,2,99]}],)"
        R"("mask_strokes":[{"points":[[1,2,3]]},{"points":[],"radius":null,"include":null}],)"
        R"("strokes":[{"points":[[true,false]]},{"points":{"a":[1,2]},"directed":null}]})");
    EXPECT_EQ(read.landmarks.sides[0], (std::vector{photoPoint(10, 20), photoPoint(1, 2)}));
    EXPECT_EQ(read.landmarks.sides[1], std::vector{meshPoint(4, 5, 6)});
    ASSERT_EQ(read.maskStrokes.size(), 2u);
    EXPECT_EQ(read.maskStrokes[0], (MaskStroke{{{1, 2}}, 8.0f, true}));
    EXPECT_EQ(read.maskStrokes[1], (MaskStroke{{}, 8.0f, true}));
    ASSERT_EQ(read.flowArrows.size(), 2u);
    EXPECT_EQ(read.flowArrows[0], (FlowArrow{{{1, 0}}, true}));
    EXPECT_EQ(read.flowArrows[1], (FlowArrow{{{1, 2}}, true}));
}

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
    EXPECT_EQ(read.maskStrokes[0].radius, 8.0f);
}

TEST(ReferencePhotoStateJson, ReportsBadTextWithThePrefix) {
    struct Case {
        std::string text;
        std::string message; // after the prefix; "" checks the prefix only
    };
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
        EXPECT_EQ(message.rfind(prefix, 0), 0u) << c.text << ": " << message;
        if (!c.message.empty()) {
            EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
        }
        if (c.message == "a stroke point is [u, v]") {
            EXPECT_EQ(message, prefix + c.message) << c.text;
        }
    }
}

TEST(ReferencePhotoStateJson, StrokePointsAreTwoNumberLists) {
    EXPECT_EQ(writeStrokePoints({{1, 2}, {3.5f, -4}}).dump(), "[[1.0,2.0],[3.5,-4.0]]");
    EXPECT_EQ(writeStrokePoints({}).dump(), "[]");
    EXPECT_EQ(readStrokePoints(nlohmann::json()), std::vector<PhotoPoint>{});
    EXPECT_EQ(readStrokePoints(nlohmann::json::parse("[[1,2,3],[4.5,6]]")),
              (std::vector<PhotoPoint>{{1, 2}, {4.5f, 6}}));
    EXPECT_THROW(readStrokePoints(nlohmann::json::parse("[[1]]")), std::invalid_argument);
}

} // namespace
} // namespace velloran
