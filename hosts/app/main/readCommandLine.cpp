/*
 * Turns the program's arguments into a RunOptions in one pass from left to right, or into an exit
 * code with its text. Many options that store a single value sit in four tables, one per field
 * type, which are tried first. A chain of branches handles the rest, such as flags, repeatable
 * options, options with several numbers and exports. Taking a value moves the loop's index, so
 * that value is not looked at again as an option. A repeated option replaces its earlier value
 * unless it adds to a list.
 */
#include "app/main/readCommandLine.h"

#include "app/main/programVersion.h"
#include "app/main/usageText.h"
#include "cards/builtinCardMapPresets.h"
#include "cards/cardMapPresetFiles.h"

#include <array>
#include <cstdlib>

namespace velloran::app {
namespace {

// The C library's readings: the longest numeric prefix, 0 without one.
int cInt(const QString& text) { return std::atoi(text.toLocal8Bit().constData()); }
double cDouble(const QString& text) { return std::atof(text.toLocal8Bit().constData()); }

// The argument's bytes read as Latin-1.
QString latin1(const QString& text) { return QString::fromLatin1(text.toLocal8Bit()); }

// Case does not matter, and any other word, "yes" included, reads as off.
bool switchedOn(const QString& text) {
    const QString word = latin1(text).toLower();
    return word == u"on" || word == u"1" || word == u"true";
}

// Strict floats of the comma-separated parts (0 where a part is no number), or none unless
// there are exactly `count` parts.
std::optional<std::vector<float>> commaFloats(const QString& text, qsizetype count) {
    // Empty parts are kept so that they count: "1,,3" is three values with 0 in the middle.
    const QStringList parts = latin1(text).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != count)
        return std::nullopt;
    std::vector<float> values;
    for (const QString& part : parts)
        values.push_back(part.toFloat());
    return values;
}

// "a-b[:step]" into the export options' frames; false when the range is not two parts.
bool readExportFrames(const QString& text, ExportOptions& options) {
    // "0-24:2" gives start 0, end 24 and step 2; without the ":" the step is 1, and parts after
    // the step are ignored.
    const QStringList parts = latin1(text).split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const QStringList range = parts.front().split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (range.size() != 2)
        return false;
    options.frameStart = range[0].toDouble();
    options.frameEnd = range[1].toDouble();
    options.frameStep = parts.size() > 1 ? parts[1].toDouble() : 1.0;
    return true;
}

// Pairs an option's name with the RunOptions field it fills, so that one loop can store every row
// of the table.
struct TextOption {
    QStringView name;
    QString RunOptions::*value;
};

// The size must match the number of rows here and in the tables below: a spare element would have
// an empty name and a null member pointer, and an empty argument would match it.
constexpr std::array<TextOption, 22> textOptions{{
    {u"--screenshot", &RunOptions::screenshot},
    {u"--graph", &RunOptions::graph},
    {u"--save", &RunOptions::save},
    {u"--material", &RunOptions::material},
    {u"--lighting", &RunOptions::lighting},
    {u"--quality", &RunOptions::quality},
    {u"--interactive-quality", &RunOptions::interactiveQuality},
    {u"--tonemap", &RunOptions::tonemap},
    {u"--scalp-material", &RunOptions::scalpMaterial},
    {u"--tool", &RunOptions::tool},
    {u"--theme", &RunOptions::theme},
    {u"--bake-name", &RunOptions::bakeName},
    {u"--ui-screenshot", &RunOptions::uiScreenshot},
    {u"--ui-mode", &RunOptions::uiMode},
    {u"--ui-panel", &RunOptions::uiPanel},
    {u"--ui-look-tab", &RunOptions::uiLookTab},
    {u"--ui-node", &RunOptions::uiNode},
    {u"--ui-hover", &RunOptions::uiHover},
    {u"--ui-preset", &RunOptions::uiPreset},
    {u"--ui-menu", &RunOptions::uiMenu},
    {u"--ui-prompt", &RunOptions::uiPrompt},
    {u"--ui-paint-param", &RunOptions::uiPaintParam},
}};

// Values of these rows are read with cInt, so text that does not start with a number stores 0 and
// "12abc" stores 12.
struct IntOption {
    QStringView name;
    int RunOptions::*value;
};

constexpr std::array<IntOption, 5> intOptions{{
    {u"--frames", &RunOptions::frames},
    {u"--benchmark", &RunOptions::benchmark},
    {u"--live-benchmark", &RunOptions::liveBenchmark},
    {u"--benchmark-orbit", &RunOptions::benchmarkOrbit},
    {u"--occlusion-rays", &RunOptions::occlusionRays},
}};

struct DoubleOption {
    QStringView name;
    double RunOptions::*value;
};

constexpr std::array<DoubleOption, 4> doubleOptions{{
    {u"--density", &RunOptions::density},
    {u"--point-budget", &RunOptions::pointBudget},
    {u"--simulate", &RunOptions::simulate},
    {u"--bake-simulation", &RunOptions::bakeSimulation},
}};

// Read as a double first and then narrowed to float.
struct FloatOption {
    QStringView name;
    float RunOptions::*value;
};

constexpr std::array<FloatOption, 2> floatOptions{{
    {u"--dolly", &RunOptions::dolly},
    {u"--distance", &RunOptions::distance},
}};

// The words that may follow "--export-". Each is handed on unchanged as the kind of its
// ExportEntry, so a new one also has to be understood by the window's exportTo.
constexpr std::array<QStringView, 6> exportKinds{u"alembic", u"usd",   u"unreal",
                                                 u"unity",   u"cards", u"maps"};

// Options such as --export-frames and --export-scale share this prefix but name no kind; their own
// branches read them.
constexpr QStringView exportPrefix = u"--export-";

bool isExportKind(const QString& kind) {
    for (QStringView known : exportKinds)
        if (kind == known)
            return true;
    return false;
}

// The code has the value of exitBadCommandLine.
CommandLineExit failure(const QString& message) { return CommandLineExit{2, message}; }

} // namespace

// Returns at the first error, help or version request, so options read before it have no effect
// and those after it are not checked.
std::variant<RunOptions, CommandLineExit> readCommandLine(const QStringList& arguments) {
    RunOptions run;
    // front() needs the built-in list to hold at least one preset.
    run.exportOptions.mapPreset = builtinCardMapPresets().front();
    // A reference into `run`, so whatever is written through it is part of the returned options.
    ExportOptions& exports = run.exportOptions;

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Moves the index, so it may be called once per value and only after a check that the
        // value exists. `argument` refers to the list's element and still names the option
        // afterwards.
        const auto next = [&]() -> const QString& { return arguments[++i]; };
        // False for an option that comes last without its value. A final "--frames" therefore
        // matches no row and ends as an unknown option.
        const auto is = [&](QStringView name) { return hasValue && argument == name; };

        // Seen only in an option's place: in "--graph --help" the second word is the graph's
        // value.
        if (argument == u"--help" || argument == u"-h")
            return CommandLineExit{0, usageText()};
        if (argument == u"--version")
            return CommandLineExit{0, QStringLiteral("Velloran %1\n").arg(programVersion)};

        // `hasValue` and `argument` do not change when a value is taken, so this flag is what
        // keeps a second matching row from taking the next argument too.
        bool matched = false;
        for (const TextOption& option : textOptions)
            if (!matched && is(option.name)) {
                run.*option.value = next();
                matched = true;
            }
        for (const IntOption& option : intOptions)
            if (!matched && is(option.name)) {
                run.*option.value = cInt(next());
                matched = true;
            }
        for (const DoubleOption& option : doubleOptions)
            if (!matched && is(option.name)) {
                run.*option.value = cDouble(next());
                matched = true;
            }
        for (const FloatOption& option : floatOptions)
            if (!matched && is(option.name)) {
                run.*option.value = float(cDouble(next()));
                matched = true;
            }
        if (matched)
            continue;

        if (is(u"--set")) {
            run.edits.append(next());
        } else if (is(u"--bypass")) {
            // Shares the list with --set, so both kinds are applied in the order they were given;
            // runScriptedSteps tells them apart by this prefix.
            run.edits.append(QStringLiteral("bypass:") + next());
        } else if (is(u"--live-mode")) {
            run.liveMode = latin1(next());
        } else if (is(u"--benchmark-drag")) {
            run.drags.append(next());
        } else if (is(u"--display")) {
            run.displays.append(next());
        } else if (argument == u"--draw-dabs") {
            run.drawDabs = true;
        } else if (is(u"--gpu-preview")) {
            run.gpuPreview = switchedOn(next());
        } else if (is(u"--size")) {
            const QStringList sides = latin1(next()).split(QLatin1Char('x'), Qt::KeepEmptyParts);
            // "1280x720" gives 1280 by 720. Text that does not split into exactly two sides leaves
            // the size as it was.
            if (sides.size() == 2) {
                run.width = sides[0].toInt(nullptr, 10);
                run.height = sides[1].toInt(nullptr, 10);
            }
        } else if (argument == u"--no-lookdev") {
            run.lookdev = false;
        } else if (argument == u"--hide-scalp") {
            run.scalpShown = false;
        } else if (is(u"--prop")) {
            // Starts a new entry, which a following --prop-material then fills in, as that option
            // always means the last prop given.
            PropEntry prop;
            prop.meshPath = next();
            run.props.push_back(std::move(prop));
        } else if (is(u"--prop-material")) {
            // The value is taken even when there is no prop yet; otherwise the loop would go on to
            // read it as an argument of its own.
            const QString& preset = next();
            if (!run.props.empty())
                run.props.back().preset = preset;
        } else if (is(u"--prop-set")) {
            const QString& setting = next();
            if (!run.eyes.empty())
                run.eyes.back().settings.append(setting);
            else if (!run.props.empty())
                run.props.back().settings.append(setting);
        } else if (is(u"--eye")) {
            const std::optional<std::vector<float>> values = commaFloats(next(), 7);
            if (!values)
                return failure(QStringLiteral("--eye takes cx,cy,cz,fx,fy,fz,r"));
            // "0,1,2,0,0,1,0.5" is an eye centred at (0,1,2), facing (0,0,1), with radius 0.5.
            const std::vector<float>& v = *values;
            EyeEntry eye;
            eye.centre = Vec3f{v[0], v[1], v[2]};
            eye.forward = Vec3f{v[3], v[4], v[5]};
            eye.radius = v[6];
            run.eyes.push_back(std::move(eye));
        } else if (is(u"--eye-material")) {
            // As with --prop-material, the value is taken whether or not there is an eye to
            // receive it.
            const QString& preset = next();
            if (!run.eyes.empty())
                run.eyes.back().preset = preset;
        } else if (argument == u"--orbit" && i + 2 < arguments.size()) {
            // The condition asks for two arguments after the option because `is` vouches for only
            // one. Separate statements fix the order, yaw before pitch.
            run.orbitYaw = float(cDouble(next()));
            run.orbitPitch = float(cDouble(next()));
        } else if (is(u"--look-at")) {
            const std::optional<std::vector<float>> values = commaFloats(next(), 3);
            if (!values)
                return failure(QStringLiteral("--look-at takes x,y,z"));
            run.lookAt = Vec3f{(*values)[0], (*values)[1], (*values)[2]};
        } else if (is(u"--brush")) {
            // Brush settings and strokes share one list, since a setting has to reach the strokes
            // after it and not those before it.
            run.brushAndStrokes.push_back(BrushOrStroke{false, next()});
        } else if (is(u"--stroke")) {
            run.brushAndStrokes.push_back(BrushOrStroke{true, next()});
        } else if (is(u"--stroke-world")) {
            // The prefix becomes the leading token that marks the points as world points, so this
            // entry is handled like any other stroke later on.
            run.brushAndStrokes.push_back(BrushOrStroke{true, QStringLiteral("world: ") + next()});
        } else if (argument == u"--ui-graph") {
            // An optional on or off: a bare --ui-graph shows the editor.
            const QString word = hasValue ? latin1(arguments[i + 1]).toLower() : QString();
            run.uiGraph = word != u"off";
            // Only an exact on or off is consumed. Any other word stays in place and is read next,
            // so "--ui-graph groom" shows the editor and opens groom.
            if (word == u"on" || word == u"off")
                ++i;
        } else if (is(u"--ui-search")) {
            run.uiSearch = next();
        } else if (is(u"--time")) {
            run.time = cDouble(next());
        } else if (is(u"--follow-scalp")) {
            run.followScalp = switchedOn(next());
        } else if (argument == u"--show-cards") {
            run.showCards = true;
        } else if (is(u"--export-frames")) {
            if (!readExportFrames(next(), exports))
                return failure(QStringLiteral("--export-frames takes a-b[:step]"));
            // Recorded separately because the frame fields alone cannot show whether a range was
            // given; without one, runScriptedSteps uses the current frame.
            run.exportFramesGiven = true;
        } else if (is(u"--export-density")) {
            exports.density = float(cDouble(next()));
        } else if (is(u"--points-per-strand")) {
            exports.pointsPerStrand = cInt(next());
        } else if (is(u"--export-scale")) {
            exports.scale = float(cDouble(next()));
        } else if (is(u"--cards-resolution")) {
            // One number sets the card bake, the exported cards and their maps, which keeps the
            // three in step.
            const int resolution = cInt(next());
            run.bakeResolution = resolution;
            exports.cardsResolution = resolution;
            exports.maps.resolution = resolution;
        } else if (is(u"--map-preset")) {
            const QString& name = next();
            std::optional<CardMapPreset> preset = findCardMapPreset(name.toStdString());
            // An unknown name ends the reading instead of going on with the first built-in preset.
            if (!preset)
                return failure(QStringLiteral("no card map preset named '%1'").arg(name));
            exports.mapPreset = std::move(*preset);
        } else if (is(u"--map-format")) {
            exports.maps.formatOverride = next().toLocal8Bit().toStdString();
        } else if (is(u"--map-bit-depth")) {
            exports.maps.bitDepthOverride = cInt(next());
        } else if (is(u"--map-supersample")) {
            exports.maps.supersample = cInt(next());
        } else if (is(u"--bake-cards")) {
            run.bakeCards = next();
        } else if (hasValue && argument.startsWith(exportPrefix) &&
                   isExportKind(latin1(argument.mid(exportPrefix.size())))) {
            // "--export-usd out.usd" adds kind "usd" with path "out.usd". Repeating the option
            // adds another export, and the exports run in this order.
            const QString kind = latin1(argument.mid(exportPrefix.size()));
            run.exports.push_back(ExportEntry{kind, next()});
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // Also reached by a known option whose value is missing, and by a lone "-".
            return failure(QStringLiteral("unknown option %1").arg(argument));
        } else {
            // When several bare arguments are given, the last one is the file.
            run.file = argument;
        }
    }
    return run;
}

} // namespace velloran::app
