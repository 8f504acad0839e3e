#include "brush/readScriptedStroke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

// The points as "x,y x,y ...", then the keys.
std::string described(const ScriptedStrokePixels& stroke) {
    std::string text;
    for (const StrokePixel& point : stroke.points) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(point.x) + ',' + std::to_string(point.y);
    }
    return text + (stroke.ctrl ? " ctrl" : "") + (stroke.shift ? " shift" : "");
}

// Projects a world point to (10 x, 10 y); behind the camera where z is negative.
bool projectAhead(const Vec3f& point, StrokePixel& pixel) {
    if (point.z < 0.0f)
        return false;
    pixel = {10.0 * point.x, 10.0 * point.y};
    return true;
}

std::variant<ScriptedStrokePixels, std::string> read(const std::string& text) {
    return readScriptedStroke(text, projectAhead);
}

TEST(readScriptedStroke, LeadingKeysThenPixelsOrProjectedWorldPoints) {
    const struct {
        const char* text;
        const char* stroke;
    } cases[] = {
        {"ctrl: 10,20 30,40", "10.000000,20.000000 30.000000,40.000000 ctrl"},
        // "ctrl:10" is not a number, and not a key.
        {"ctrl:10,20", "0.000000,20.000000"},
        {"  shift:   ctrl:  shift: 1.5,2 ", "1.500000,2.000000 ctrl shift"},
        {"", ""},
        {"shift:", " shift"},
        {"1e1,-.5\xe2\x80\x83\t2,x", "10.000000,-0.500000 2.000000,0.000000"},
        // A key after the first point is a malformed token, below; "world:" projects the
        // three-number tokens and keeps the pixels.
        {"world: ctrl: 1,2,3 4,5", "10.000000,20.000000 4.000000,5.000000 ctrl"},
        {"world: 1,2,x", "10.000000,20.000000"},
    };
    for (const auto& c : cases) {
        const auto stroke = read(c.text);
        ASSERT_TRUE(std::holds_alternative<ScriptedStrokePixels>(stroke))
            << c.text << ": " << std::get<std::string>(stroke);
        EXPECT_EQ(described(std::get<ScriptedStrokePixels>(stroke)), c.stroke) << c.text;
    }
}

// The first token that fails names the message, whichever way it fails.
TEST(readScriptedStroke, TheFirstFailingTokenEndsItWithItsMessage) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"10,20 30", "--stroke takes \"x,y x,y ...\", got 30"},
        {"10,20 1,2,3", "--stroke takes \"x,y x,y ...\", got 1,2,3"},
        {"10,20 ctrl:", "--stroke takes \"x,y x,y ...\", got ctrl:"},
        {"1,2,,", "--stroke takes \"x,y x,y ...\", got 1,2,,"},
        {"world: 1,2,-3 5", "--stroke-world: 1,2,-3 is behind the camera"},
        {"world: 5 1,2,-3", "--stroke takes \"x,y x,y ...\", got 5"},
        {"world: 1,2,3,4", "--stroke takes \"x,y x,y ...\", got 1,2,3,4"},
    };
    for (const auto& c : cases) {
        const auto stroke = read(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(stroke)) << c.text;
        EXPECT_EQ(std::get<std::string>(stroke), c.message);
    }
}

TEST(readScriptedStroke, WorldPointsReachTheProjectionInOrderAsFloats) {
    std::vector<Vec3f> asked;
    const auto stroke =
        readScriptedStroke("world: 0.1,2e-46,3 4,5,6 7,8", [&](const Vec3f& point, StrokePixel&) {
            asked.push_back(point);
            return true;
        });
    ASSERT_TRUE(std::holds_alternative<ScriptedStrokePixels>(stroke));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (Vec3f{0.1f, 0.0f, 3.0f})) << "a float too small is 0";
    EXPECT_EQ(asked[1], (Vec3f{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(std::get<ScriptedStrokePixels>(stroke).points.size(), 3u);
}

} // namespace
} // namespace velloran
