/*
 * Checks how a list of arguments becomes either a filled RunOptions or a CommandLineExit with a
 * code and a text. Tests of good input go through optionsOf, which reports an unexpected exit as a
 * failure, and the exit test looks at the variant directly. No window or file is involved. Many
 * cases record how lenient the reading is: malformed numbers become zeros or keep their leading
 * digits instead of ending the program.
 */
#include "app/main/readCommandLine.h"

#include "app/main/usageText.h"
#include "cards/builtinCardMapPresets.h"

#include <gtest/gtest.h>

#include <optional>

namespace velloran::app {
namespace {

// The program's name is put in front, so that the tests list only what a user would type.
std::variant<RunOptions, CommandLineExit> read(const QStringList& arguments) {
    return readCommandLine(QStringList{QStringLiteral("Velloran")} + arguments);
}

// Yields the options of a command line that must be accepted. An exit is reported with its code
// and text, and default options are returned so that the calling test can go on.
RunOptions optionsOf(const QStringList& arguments) {
    std::variant<RunOptions, CommandLineExit> reading = read(arguments);
    if (const CommandLineExit* exit = std::get_if<CommandLineExit>(&reading)) {
        ADD_FAILURE() << "ended with " << exit->code << ": " << exit->text.toStdString();
        return {};
    }
    return std::get<RunOptions>(std::move(reading));
}

struct ExitCase {
    QStringList arguments;
    int code;
    // Empty: the usage text.
    QString text;
};

// The first argument that ends the reading decides: `--help --bogus` prints the usage with code 0,
// while `--bogus --help` ends with 2. An option that lacks its values is reported as unknown, as
// with a bare `--screenshot` or `--orbit 30`, which needs two numbers.
TEST(readCommandLine, EndsTheProgramWithTheUsageOrAMessage) {
    const std::vector<ExitCase> cases = {
        {{"--help", "--bogus"}, 0, {}},
        {{"-h"}, 0, {}},
        {{"--version", "--help"}, 0, "Velloran 0.19.1\n"},
        {{"--bogus", "--help"}, 2, "unknown option --bogus"},
        {{"--screenshot"}, 2, "unknown option --screenshot"},
        {{"-hx"}, 2, "unknown option -hx"},
        {{"-"}, 2, "unknown option -"},
        {{"--orbit", "30"}, 2, "unknown option --orbit"},
        {{"--export-foo", "out.x"}, 2, "unknown option --export-foo"},
        {{"--export-usd"}, 2, "unknown option --export-usd"},
        {{"--eye", "1,2,3,4,5,6"}, 2, "--eye takes cx,cy,cz,fx,fy,fz,r"},
        {{"--eye", "1,2,3,4,5,6,7,8"}, 2, "--eye takes cx,cy,cz,fx,fy,fz,r"},
        {{"--look-at", "1,2"}, 2, "--look-at takes x,y,z"},
        {{"--export-frames", "10"}, 2, "--export-frames takes a-b[:step]"},
        {{"--export-frames", "1-2-3"}, 2, "--export-frames takes a-b[:step]"},
        {{"--map-preset", "x"}, 2, "no card map preset named 'x'"},
        // Reading stops at the first message.
        {{"--look-at", "1", "--eye", "1"}, 2, "--look-at takes x,y,z"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        std::variant<RunOptions, CommandLineExit> reading = read(c.arguments);
        // Has to stop the test here, because std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<CommandLineExit>(reading));
        const CommandLineExit& exit = std::get<CommandLineExit>(reading);
        EXPECT_EQ(exit.code, c.code);
        EXPECT_EQ(exit.text.toStdString(), (c.text.isEmpty() ? usageText() : c.text).toStdString());
    }
}

// A size needs exactly two parts around a lower-case x. `1920X1080` and `1x2x3` do not have them
// and keep the default of 1280x720. Parts that are no numbers count as 0, so `axb` gives 0x0 and
// `x600` gives 0x600.
TEST(readCommandLine, ReadsSizesOnlyInTheirOneForm) {
    const struct {
        QString value;
        int width, height;
    } cases[] = {
        {"1920x1080", 1920, 1080}, {"1920X1080", 1280, 720}, {"0x0", 0, 0},
        {"x600", 0, 600},          {"1x2x3", 1280, 720},     {"axb", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const RunOptions options = optionsOf({"--size", c.value});
        EXPECT_EQ(options.width, c.width);
        EXPECT_EQ(options.height, c.height);
    }
    // The options keep the zeros as they were read; it is the two size methods that raise them to
    // a smallest usable size, which is larger for the shown window.
    const RunOptions zero = optionsOf({"--size", "0x0"});
    EXPECT_EQ(zero.viewSize(), QSize(16, 16));
    EXPECT_EQ(zero.shownWindowSize(), QSize(320, 240));
}

// The range is split at the minus signs and the step follows a colon. The step is 1 when left out,
// parts after a second colon are ignored (`3-4:2:9` has step 2), and letters give zeros, a step of
// 0 included.
TEST(readCommandLine, ReadsExportFrames) {
    const struct {
        QString value;
        double start, end, step;
    } cases[] = {
        {"1-24", 1, 24, 1},
        {"1-24:0.5", 1, 24, 0.5},
        // Empty parts around the minus signs are dropped.
        {"-5-10", 5, 10, 1},
        {"3-4:2:9", 3, 4, 2},
        {"a-b:c", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const RunOptions options = optionsOf({"--export-frames", c.value});
        // Set whenever the option is accepted, even if its values all came out as 0.
        EXPECT_TRUE(options.exportFramesGiven);
        EXPECT_EQ(options.exportOptions.frameStart, c.start);
        EXPECT_EQ(options.exportOptions.frameEnd, c.end);
        EXPECT_EQ(options.exportOptions.frameStep, c.step);
    }
    EXPECT_FALSE(optionsOf({}).exportFramesGiven);
}

// A number is read as far as it goes: `0.5abc` gives 0.5, `12.9` gives 12 for a whole number,
// `8rays` gives 8, and `x` or an empty text gives 0.
TEST(readCommandLine, ReadsNumbersAsTheirConversionsDo) {
    const RunOptions options =
        optionsOf({"--density", "0.5abc", "--frames", "x", "--benchmark", "12.9", "--orbit", "30",
                   "-15.5", "--dolly", "2e1", "--time", "48", "--simulate", "", "--occlusion-rays",
                   "8rays", "--eye", "a,b,c,d,e,f,g"});
    EXPECT_EQ(options.density, 0.5);
    EXPECT_EQ(options.frames, 0);
    EXPECT_EQ(options.benchmark, 12);
    EXPECT_EQ(options.orbitYaw, 30.0f);
    // The second orbit value begins with a minus sign and is still taken as a value, not as an
    // unknown option.
    EXPECT_EQ(options.orbitPitch, -15.5f);
    EXPECT_EQ(options.dolly, 20.0f);
    EXPECT_EQ(options.time, 48.0);
    EXPECT_EQ(options.simulate, 0.0);
    EXPECT_EQ(options.occlusionRays, 8);
    // Seven parts that are no numbers are all zeros.
    ASSERT_EQ(options.eyes.size(), 1u);
    EXPECT_EQ(options.eyes[0].centre, Vec3f{});
    EXPECT_EQ(options.eyes[0].radius, 0.0f);

    const RunOptions defaults = optionsOf({});
    // A default of -1 keeps "not given" apart from a given 0. The same holds for `simulate`, where
    // the empty value above gave 0.
    EXPECT_EQ(defaults.density, -1.0);
    EXPECT_EQ(defaults.frames, 1);
    // No value at all when the option is absent, so that time 0 can still be asked for.
    EXPECT_FALSE(defaults.time);
    EXPECT_EQ(defaults.simulate, -1.0);
    EXPECT_EQ(defaults.occlusionRays, 32);
    EXPECT_EQ(defaults.liveMode, "orbit");
}

// The case of the letters does not matter. Any other word is accepted without a message and counts
// as off, `yes` included.
TEST(readCommandLine, SwitchesAreOnOnlyForOnOneOrTrue) {
    const struct {
        QString value;
        bool on;
    } cases[] = {{"ON", true}, {"True", true}, {"1", true}, {"yes", false}, {"off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(optionsOf({"--gpu-preview", c.value}).gpuPreview, c.on);
        // Two options are tried with each value, to show that they follow the same rule.
        EXPECT_EQ(optionsOf({"--follow-scalp", c.value}).followScalp, c.on);
    }
    EXPECT_FALSE(optionsOf({}).gpuPreview);
}

// The graph editor's switch takes an on or off after it, else stays bare and leaves the next
// argument (here the groom) alone.
TEST(readCommandLine, UiGraphTakesAnOptionalOnOrOff) {
    const struct {
        QStringList arguments;
        // Has three states: no value when the option is absent, otherwise the switch that was
        // asked for.
        std::optional<bool> shown;
        QString file;
    } cases[] = {
        {{"a.groom"}, std::nullopt, "a.groom"},
        {{"--ui-graph"}, true, ""},
        {{"--ui-graph", "a.groom"}, true, "a.groom"},
        {{"--ui-graph", "on", "a.groom"}, true, "a.groom"},
        {{"--ui-graph", "OFF", "a.groom"}, false, "a.groom"},
        {{"a.groom", "--ui-graph", "off"}, false, "a.groom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunOptions options = optionsOf(c.arguments);
        // Compared as an optional, so an absent option does not pass for an `off`.
        EXPECT_EQ(options.uiGraph, c.shown);
        EXPECT_EQ(options.file, c.file);
    }
}

// Options of different kinds that share a list must keep their order relative to each other, not
// only within their own kind.
TEST(readCommandLine, KeepsListsInCommandLineOrder) {
    const RunOptions options = optionsOf({"--set",
                                          "a.b=1",
                                          "--bypass",
                                          "n",
                                          "--set",
                                          "c.d=2",
                                          "--brush",
                                          "radius=20",
                                          "--stroke",
                                          "10,20",
                                          "--stroke-world",
                                          "1,2,3",
                                          "--display",
                                          "guides=1",
                                          "--display",
                                          "tubes=0",
                                          "--export-usd",
                                          "b.usda",
                                          "--export-alembic",
                                          "a.abc",
                                          "--benchmark-drag",
                                          "x.y=0,1"});
    // A bypass goes into the same list as the settings, marked by a prefix. It stands between the
    // two settings here, as it did on the command line.
    EXPECT_EQ(options.edits, QStringList({"a.b=1", "bypass:n", "c.d=2"}));
    ASSERT_EQ(options.brushAndStrokes.size(), 3u);
    // Brush settings and strokes share a list, and the flag tells them apart. Their order counts,
    // since a brush setting can then apply to the strokes after it.
    EXPECT_FALSE(options.brushAndStrokes[0].stroke);
    EXPECT_EQ(options.brushAndStrokes[0].text, "radius=20");
    EXPECT_TRUE(options.brushAndStrokes[1].stroke);
    EXPECT_EQ(options.brushAndStrokes[1].text, "10,20");
    // A stroke in world space differs from a plain one only by the `world: ` prefix in its text.
    EXPECT_EQ(options.brushAndStrokes[2].text, "world: 1,2,3");
    EXPECT_EQ(options.displays, QStringList({"guides=1", "tubes=0"}));
    ASSERT_EQ(options.exports.size(), 2u);
    // The kind is the part of the option's name after `--export-`.
    EXPECT_EQ(options.exports[0].kind, "usd");
    EXPECT_EQ(options.exports[0].path, "b.usda");
    EXPECT_EQ(options.exports[1].kind, "alembic");
    EXPECT_EQ(options.drags, QStringList({"x.y=0,1"}));
}

// A setting lands on the newest prop or eye given before it. Those that come too early are dropped
// without a message: `metal` and `lost=1` precede the first prop and show up nowhere.
TEST(readCommandLine, PropAndEyeSettingsLandOnTheLastGiven) {
    const RunOptions options = optionsOf(
        {"--prop-material", "metal",           "--prop-set",    "lost=1",         "--prop",
         "a.obj",           "--prop-set",      "roughness=0.2", "--eye-material", "eye blue",
         "--eye",           "1,2,3,0,0,1,0.5", "--prop",        "head.obj",       "--prop-set",
         "roughness=0.5",   "--prop-material", "skin",          "--eye-material", "eye green"});
    ASSERT_EQ(options.props.size(), 2u);
    EXPECT_EQ(options.props[0].meshPath, "a.obj");
    // The default preset, because `metal` came before there was a prop to take it.
    EXPECT_EQ(options.props[0].preset, "clay");
    EXPECT_EQ(options.props[0].settings, QStringList({"roughness=0.2"}));
    EXPECT_EQ(options.props[1].preset, "skin");
    // head.obj came after the eye, yet `roughness=0.5` did not go to it: once an eye is given,
    // `--prop-set` goes to the eye. `--prop-material` still goes to the prop, hence `skin` above.
    EXPECT_TRUE(options.props[1].settings.isEmpty());
    ASSERT_EQ(options.eyes.size(), 1u);
    // The seven numbers are the centre (1,2,3), the forward direction (0,0,1) and the radius 0.5.
    EXPECT_EQ(options.eyes[0].centre, (Vec3f{1, 2, 3}));
    EXPECT_EQ(options.eyes[0].forward, (Vec3f{0, 0, 1}));
    EXPECT_EQ(options.eyes[0].radius, 0.5f);
    EXPECT_EQ(options.eyes[0].preset, "eye green");
    // An eye was given, so the later setting is the eye's.
    EXPECT_EQ(options.eyes[0].settings, QStringList({"roughness=0.5"}));
}

TEST(readCommandLine, TheLaterFileAndValueWin) {
    const RunOptions options = optionsOf(
        {"a.groom", "--theme", "polar", "b.groom", "--theme", "studio", "--ui-search", ""});
    EXPECT_EQ(options.file, "b.groom");
    EXPECT_EQ(options.theme, "studio");
    // An empty search text is a given value and differs from no option, which the next check
    // shows.
    EXPECT_EQ(options.uiSearch, QString());
    EXPECT_FALSE(optionsOf({}).uiSearch);
}

TEST(readCommandLine, FillsTheExportOptions) {
    const std::vector<CardMapPreset>& builtins = builtinCardMapPresets();
    // The second preset is used below. It has to be another one than the default, which is the
    // first, or the test could not tell that the option was read.
    ASSERT_GE(builtins.size(), 2u);
    EXPECT_EQ(optionsOf({}).exportOptions.mapPreset.name, builtins.front().name);

    const RunOptions options =
        optionsOf({"--map-preset",        QString::fromStdString(builtins[1].name),
                   "--cards-resolution",  "512",
                   "--map-format",        "png",
                   "--map-bit-depth",     "16",
                   "--map-supersample",   "4",
                   "--export-density",    "0.25",
                   "--points-per-strand", "9",
                   "--export-scale",      "100",
                   "--bake-cards",        "",
                   "--bake-name",         "hero"});
    const ExportOptions& exports = options.exportOptions;
    EXPECT_EQ(exports.mapPreset.name, builtins[1].name);
    // One option, `--cards-resolution`, fills this field and the two below, so the bake and the
    // exports agree on the size.
    EXPECT_EQ(options.bakeResolution, 512);
    EXPECT_EQ(exports.cardsResolution, 512);
    EXPECT_EQ(exports.maps.resolution, 512);
    EXPECT_EQ(exports.maps.formatOverride, "png");
    EXPECT_EQ(exports.maps.bitDepthOverride, 16);
    EXPECT_EQ(exports.maps.supersample, 4);
    EXPECT_EQ(exports.density, 0.25f);
    EXPECT_EQ(exports.pointsPerStrand, 9);
    EXPECT_EQ(exports.scale, 100.0f);
    // An empty folder still asks for a bake (the document's default folder).
    EXPECT_EQ(options.bakeCards, QString());
    EXPECT_EQ(options.bakeName, "hero");
}

} // namespace
} // namespace velloran::app
