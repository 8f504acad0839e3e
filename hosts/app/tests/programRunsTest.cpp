// The built program on the bundled sample, each run on a display of its own: what it prints,
// what it returns and the files it writes.
#include "ProgramRunner.h"

#include "exchange/AlembicCurvesReader.h"
#include "file/readGroomFile.h"
#include "graph/GraphJson.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace velloran::app {
namespace {

using testing::Contains;

// The groom goes first and the options follow, the order in which the rows below are written.
QStringList onSample(const QStringList& arguments) {
    return QStringList{ProgramRunner::sampleGroom()} + arguments;
}

// The program's own lines on the standard error stream; Xvfb's helpers may add others.
QStringList messages(const ProgramRun& run) {
    QStringList lines;
    for (const QString& line : run.errLines())
        if (line.startsWith(QStringLiteral("Velloran: ")))
            lines += line;
    return lines;
}

// A file that cannot be read gives an empty string, which then shows up as a difference from the
// text the program printed.
QString golden(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The share of the picture that differs from its top-left pixel, the background: a drawn groom,
// not a cleared picture.
double drawnShare(const QImage& image) {
    // Leaves before the corner pixel is read and before the division, as a null image has neither
    // pixels nor an area.
    if (image.isNull())
        return 0.0;
    const QRgb background = image.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != background;
    // The cast makes this a division of doubles; with integers every share below one would become
    // 0.
    return double(drawn) / (image.width() * image.height());
}

using RowCheck = std::function<void(const ProgramRunner&, const ProgramRun&)>;

// One run of the program and what is expected of it. The rows are aggregates filled by position,
// so a new field needs a place in each of them.
struct ProgramRow {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    QStringList arguments;
    // Extra variables for the run, each written as NAME=value; empty in the rows below.
    QStringList environment;
    int exitCode;
    // A line the standard error stream must hold (the program's status lines go there too).
    QString message;
    // What else the run must have done; may be empty.
    RowCheck check;
};

// GoogleTest finds this by its name and parameter types when it prints a parameter. Without it, a
// failure would list the raw bytes of the row.
void PrintTo(const ProgramRow& row, std::ostream* out) { *out << row.name; }

// Must stay above the rows: objects of one source file are initialised from top to bottom, and the
// rows copy this string while they are built.
const QString exportAlembic = QStringLiteral("--export-alembic");

// For runs that must fail before they write anything: a wrong option may not leave an export or a
// picture behind.
void expectNoFile(const ProgramRunner& runner, const char* name) {
    EXPECT_FALSE(QFileInfo::exists(runner.path(QLatin1String(name)))) << name;
}

// The rows are built before main starts, and with them the calls to onSample and
// ProgramRunner::sampleGroom, so neither may depend on anything a test sets up. An empty message
// or check means there is nothing more to test than the exit code.
const ProgramRow programRows[] = {
    {"Help",
     {QStringLiteral("--help")},
     {},
     0,
     {},
     [](const ProgramRunner&, const ProgramRun& run) {
         // Compared as std::string, which GoogleTest prints as readable text when the two differ.
         EXPECT_EQ(run.out.toStdString(),
                   golden(QStringLiteral(VELLORAN_USAGE_GOLDEN)).toStdString());
     }},
    {"UnknownOption",
     onSample({QStringLiteral("--bogus")}),
     {},
     2,
     QStringLiteral("Velloran: unknown option --bogus"),
     [](const ProgramRunner& runner, const ProgramRun& run) {
         // Ended while reading: no window, so no log and nothing of the groom.
         EXPECT_THAT(messages(run), testing::ElementsAre("Velloran: unknown option --bogus"));
         EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
         EXPECT_FALSE(QFileInfo::exists(runner.dataHome() + QStringLiteral("/Velloran")));
     }},
    {"DrawDabsAlone", onSample({QStringLiteral("--draw-dabs")}), {}, 0, {}, {}},
    {"SetOnAMissingNode",
     onSample({exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--set"),
               QStringLiteral("Nope.x=1")}),
     {},
     1,
     QStringLiteral("Velloran: Cannot set Nope.x=1: no node 'Nope'"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "a.abc"); }},
    {"BypassOfAMissingNode",
     onSample({exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--bypass"),
               QStringLiteral("Nope")}),
     {},
     1,
     QStringLiteral("Velloran: Cannot bypass Nope: no node 'Nope'"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "a.abc"); }},
    {"MissingGraph",
     onSample({exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--graph"),
               QStringLiteral("missing.json")}),
     {},
     1,
     QStringLiteral("Velloran: Cannot read the graph missing.json"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "a.abc"); }},
    {"DisplaySettingOfNoValue",
     onSample({exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--display"),
               QStringLiteral("guides=yes")}),
     {},
     1,
     QStringLiteral("Velloran: Cannot set the display's guides to yes"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "a.abc"); }},
    {"SetThenSave",
     onSample({exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--set"),
               QStringLiteral("clump.strength=0.7"), QStringLiteral("--save"),
               QStringLiteral("e.groom")}),
     {},
     0,
     {},
     [](const ProgramRunner& runner, const ProgramRun&) {
         // The saved file is read back and parsed, so the test does not depend on how the JSON is
         // laid out.
         const GroomFile saved =
             readGroomFile(runner.path(QStringLiteral("e.groom")).toStdString());
         const GraphJson graph = parseGraphJson(saved.graph);
         EXPECT_DOUBLE_EQ(graph.findNode("clump")["params"]["strength"].get<double>(), 0.7);
         const std::vector<CurveSample> samples =
             readCurveSamples(runner.path(QStringLiteral("a.abc")).toStdString(), "");
         // Guards the index below. A failed ASSERT leaves only this function, not the test that
         // called it, and it needs a function that returns nothing.
         ASSERT_EQ(samples.size(), 1u);
         // Every strand of the sample's 13,080, not the 5,299 its preview's point budget shows.
         EXPECT_GT(samples[0].strands.strandCount(), 10000u);
     }},
    {"ExportOfThreeFrames",
     onSample({exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--export-frames"),
               QStringLiteral("1-3")}),
     {},
     0,
     {},
     [](const ProgramRunner& runner, const ProgramRun&) {
         const std::vector<CurveSample> samples =
             readCurveSamples(runner.path(QStringLiteral("a.abc")).toStdString(), "");
         // Both ends of the range count: 1-3 stands for three frames.
         ASSERT_EQ(samples.size(), 3u);
         for (size_t i = 0; i < samples.size(); ++i)
             EXPECT_GT(samples[i].strands.strandCount(), 10000u) << i;
         // Only the order of the times is checked here; the row after this one pins a frame to its
         // time.
         EXPECT_LT(samples[0].time, samples[1].time);
         EXPECT_LT(samples[1].time, samples[2].time);
     }},
    {"ExportAtTheCurrentFrame",
     onSample(
         {exportAlembic, QStringLiteral("a.abc"), QStringLiteral("--time"), QStringLiteral("48")}),
     {},
     0,
     {},
     [](const ProgramRunner& runner, const ProgramRun&) {
         // Without a range the export writes the frame the groom is on: 48 at 24 a second.
         const std::vector<CurveSample> samples =
             readCurveSamples(runner.path(QStringLiteral("a.abc")).toStdString(), "");
         ASSERT_EQ(samples.size(), 1u);
         EXPECT_NEAR(samples[0].time, 2.0, 1e-9);
     }},
    {"UnknownUiMode",
     onSample({QStringLiteral("--ui-screenshot"), QStringLiteral("u.png"),
               QStringLiteral("--ui-mode"), QStringLiteral("x")}),
     {},
     1,
     QStringLiteral("Velloran: No UI mode 'x' (groom, look, cards, export)"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "u.png"); }},
    {"UnknownUiPanel",
     onSample({QStringLiteral("--ui-screenshot"), QStringLiteral("u.png"),
               QStringLiteral("--ui-panel"), QStringLiteral("x")}),
     {},
     1,
     QStringLiteral("Velloran: No panel 'x' (guides, nodes, maps, correctives, look, display, "
                    "brush, shortcuts)"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "u.png"); }},
    {"UnknownUiPreset",
     onSample({QStringLiteral("--ui-screenshot"), QStringLiteral("u.png"),
               QStringLiteral("--ui-preset"), QStringLiteral("nope")}),
     {},
     1,
     QStringLiteral("Velloran: No preset named nope"),
     [](const ProgramRunner& runner, const ProgramRun&) { expectNoFile(runner, "u.png"); }},
    {"Screenshot",
     onSample({QStringLiteral("--screenshot"), QStringLiteral("s.png"), QStringLiteral("--size"),
               QStringLiteral("320x200")}),
     {},
     0,
     {},
     [](const ProgramRunner& runner, const ProgramRun& run) {
         // Just the start of the line is compared, since the rest holds a measured time that
         // changes from run to run.
         EXPECT_TRUE(run.out.contains(QStringLiteral("Velloran: wrote s.png (320x200, 1 frame, ")))
             << run.out.toStdString();
         QProcess check;
         check.start(QStringLiteral("pngcheck"), {runner.path(QStringLiteral("s.png"))});
         // Also false when pngcheck could not be started, so a machine without it fails here
         // instead of passing unchecked.
         ASSERT_TRUE(check.waitForFinished());
         EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
         const QImage image = runner.picture(QStringLiteral("s.png"), QStringLiteral("screenshot"));
         EXPECT_EQ(image.size(), QSize(320, 200));
         // More than 5% of the 320x200 picture has to differ from the background, which is over
         // 3,200 of its 64,000 pixels.
         EXPECT_GT(drawnShare(image), 0.05);
     }},
};

class ProgramRuns : public testing::TestWithParam<ProgramRow> {};

TEST_P(ProgramRuns, PrintAndReturnAsTheCommandLineAsks) {
    const ProgramRow& row = GetParam();
    // Each row gets its own runner. Several rows name the same a.abc, some to write it and some to
    // prove it absent, so they must not share a folder.
    const ProgramRunner runner;
    const ProgramRun run = runner.run(row.arguments, row.environment);
    // Adds the program's error output to each failure reported below, those from the row's own
    // check included.
    SCOPED_TRACE("standard error:\n" + run.err.toStdString());
    EXPECT_EQ(run.exitCode, row.exitCode);
    // The message has to equal a complete line, prefix included; other lines of the program may
    // stand around it.
    if (!row.message.isEmpty()) {
        EXPECT_THAT(messages(run), Contains(row.message));
    }
    // An empty std::function converts to false; calling it would throw.
    if (row.check)
        row.check(runner, run);
}

INSTANTIATE_TEST_SUITE_P(OnTheSample, ProgramRuns, testing::ValuesIn(programRows),
                         [](const testing::TestParamInfo<ProgramRow>& info) {
                             // Names each test after its row, such as
                             // OnTheSample/ProgramRuns.PrintAndReturnAsTheCommandLineAsks/Help.
                             // The default is the row's index, which would shift whenever a row is
                             // put in between.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velloran::app
