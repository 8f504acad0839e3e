// The display setting text, the readings of its values and the camera line, without a window.
#include "app/render/OrbitCamera.h"
#include "app/window/ScriptedInput.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <variant>

namespace velloran::app {
namespace {

// The name loses its case and outer spaces, while the value loses only its outer spaces and keeps
// its case. Later equals signs belong to the value, so "a=b=c" gives "a" and "b=c". An empty value
// is accepted, an empty name is not.
TEST(DisplaySetting, SplitsAtTheFirstEqualsTrimmedAndLowerCasesTheName) {
    const struct {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"Guides = On", "guides", "On"},
        {"colorMode=Attribute", "colormode", "Attribute"},
        {"a=b=c", "a", "b=c"},
        {"scalpmap=", "scalpmap", ""},
        {" x =  two words ", "x", "two words"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseDisplaySetting(c.text);
        // Stops the test on the wrong alternative, because std::get would throw on it in the next
        // lines.
        ASSERT_TRUE(std::holds_alternative<DisplaySetting>(parsed)) << c.text;
        EXPECT_EQ(std::get<DisplaySetting>(parsed).name, c.name) << c.text;
        EXPECT_EQ(std::get<DisplaySetting>(parsed).value, c.value) << c.text;
    }
    // A text that cannot be split comes back as a QString in the same variant, and that message
    // quotes the text as it was given.
    for (const char* text : {"=1", "guides", ""}) {
        const auto parsed = parseDisplaySetting(text);
        ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << text;
        EXPECT_EQ(std::get<QString>(parsed),
                  QString("Expected name=value for the display, got %1").arg(text));
    }
}

// The returned value and the valid flag are separate answers. An unknown word such as "yes"
// returns false just as "off" does, so a caller has to look at the flag to tell them apart.
TEST(DisplaySetting, SwitchWordsAreOnOffOrOffAndInvalid) {
    const struct {
        const char* word;
        bool on;
        bool valid;
    } cases[] = {{"1", true, true},     {"TRUE", true, true},   {"On", true, true},
                 {"0", false, true},    {"false", false, true}, {"OFF", false, true},
                 {"yes", false, false}, {"", false, false},     {"2", false, false}};
    for (const auto& c : cases) {
        // Starts true so that a change to false must come from this call.
        bool valid = true;
        EXPECT_EQ(readDisplaySwitch(c.word, valid), c.on) << c.word;
        EXPECT_EQ(valid, c.valid) << c.word;
    }
}

TEST(DisplaySetting, NumbersReadTheWholeTextInTheCLocaleAndClamp) {
    // The user's locale writes decimal commas; the setting never does.
    const QLocale saved;
    // With a German default, a reader that followed the default locale would accept "0,25" and
    // misread the point in "-0.25".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    bool valid = true;
    EXPECT_DOUBLE_EQ(readDisplayNumber("2000000", valid), 2000000.0);
    EXPECT_DOUBLE_EQ(readDisplayNumber("-0.25", valid), -0.25);
    EXPECT_TRUE(valid);
    for (const char* text : {"0,25", "x", "1 2", ""}) {
        // Set back to true for each text, or the failure of the first would hide a later one that
        // was wrongly accepted.
        valid = true;
        EXPECT_EQ(readDisplayNumber(text, valid), 0.0) << text;
        EXPECT_FALSE(valid) << text;
    }

    // The error is kept between 0.01 and 0.45, so "1" gives 0.45 and "0" gives 0.01. An unreadable
    // text also gives 0.01, and only the flag sets it apart from "0".
    const struct {
        const char* text;
        float error;
        bool valid;
    } errors[] = {{"1", 0.45f, true}, {"0", 0.01f, true}, {"0.2", 0.2f, true}, {"x", 0.01f, false}};
    for (const auto& c : errors) {
        valid = true;
        EXPECT_FLOAT_EQ(readClumpLodError(c.text, valid), c.error) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }

    // Whole numbers are held to the range 0 to 2, so "7" becomes 2 and "-3" becomes 0, both still
    // valid. A fraction is refused rather than rounded: "1.5" gives 0 and an invalid flag.
    const struct {
        const char* text;
        int points;
        bool valid;
    } points[] = {
        {"7", 2, true}, {"-3", 0, true}, {"1", 1, true}, {"1.5", 0, false}, {"x", 0, false}};
    for (const auto& c : points) {
        valid = true;
        EXPECT_EQ(readGuidePoints(c.text, valid), c.points) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    // The default locale belongs to the whole process, so tests that run later would otherwise
    // inherit the German one.
    QLocale::setDefault(saved);
}

// Case does not matter, but the spelling does: "ColorSet" is 1 while "color set" with a space is
// -1, the result for an unknown or empty word.
TEST(DisplaySetting, StrandColorWordsNameTheirItems) {
    const struct {
        const char* word;
        int mode;
    } cases[] = {{"solid", 0},   {"ColorSet", 1}, {"Attribute", 2}, {"random", 3},    {"CLUMP", 4},
                 {"density", 5}, {"lit", -1},     {"", -1},         {"color set", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(strandColorMode(c.word), c.mode) << c.word;
}

TEST(CameraLine, TheDefaultCameraReadsTheSameInAnyLocale) {
    const OrbitCamera camera;
    // The eye lies 10 units from the target, 20 degrees up and 30 degrees round from the z axis:
    // 10 sin 20 = 3.4202 for y, and 10 cos 20 = 9.39693 splits into 4.69846 for x and 8.13798 for
    // z.
    const QString expected = "camera eye 4.69846 3.4202 8.13798 target 0 0 0 fov 40";
    EXPECT_EQ(cameraLine(camera), expected);
    // The application object has set the user's locale by now; a German one writes commas.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // Copied before the next call, because setlocale may reuse the storage its returned pointer
    // refers to.
    const std::string restore = savedNumeric ? savedNumeric : "C";
    // Changes the C library's number format as well as Qt's, since text made by either one could
    // pick up a comma.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the German locale is installed";
    EXPECT_EQ(cameraLine(camera), expected);
    std::setlocale(LC_NUMERIC, restore.c_str());
    QLocale::setDefault(saved);

    // With yaw and pitch at zero the eye sits straight along z from the target, so x and y match
    // the target and z is 2 + 2 = 4.
    OrbitCamera moved;
    moved.target = {0.5f, -1.25f, 2.0f};
    moved.distance = 2.0f;
    moved.yaw = 0.0f;
    moved.pitch = 0.0f;
    moved.fov = 27.5f;
    EXPECT_EQ(cameraLine(moved), "camera eye 0.5 -1.25 4 target 0.5 -1.25 2 fov 27.5");
}

} // namespace
} // namespace velloran::app
