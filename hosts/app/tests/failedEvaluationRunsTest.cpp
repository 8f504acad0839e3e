// The built program on the sample with a node that fails: a run that exports, bakes, renders or
// benchmarks says why and returns 1 with none of those files written, where the same run with a
// value the node takes writes them all and returns 0.
#include "ProgramRunner.h"

#include "file/readGroomFile.h"
#include "graph/GraphJson.h"

#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velloran::app {
namespace {

using testing::Contains;

// Edits are in the form the program's --set option takes; the text after the equals sign is also
// compared with the saved graph.
const QString failingEdit = QStringLiteral("color.mode=map");
const QString goodEdit = QStringLiteral("color.mode=color");
// The end of the failure line shared by the rows. Each row puts its own beginning before it, so a
// change in the node's wording is made here alone.
const QString nodeFailure =
    QStringLiteral("node 'color': HairColor: mode must be melanin or color");

// One run of the program and what it must leave behind. The exit code, message and files are
// stated separately because they do not go together: the window screenshot row prints the node's
// failure, yet returns 0 and writes its picture.
struct FailedEvaluationRow {
    const char* name;
    QString edit;
    QStringList arguments;
    int exitCode;
    // A line the standard error stream must hold; empty: none of the node's failure at all.
    QString message;
    // Names are relative to the runner's working folder, where the program's relative arguments
    // land as well; "maps" is looked up in the same way as a file.
    QStringList written;
    QStringList notWritten;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace.
// Without it a failing case would print the row's raw bytes.
void PrintTo(const FailedEvaluationRow& row, std::ostream* out) { *out << row.name; }

// These strings stand above the table because globals in one source file are initialised in the
// order they are written, and the rows copy them.
const QString screenshot = QStringLiteral("--screenshot");
const QString size = QStringLiteral("--size");
const QString smallView = QStringLiteral("160x100");

// Where a run has several outputs that fail, one message names them together, as in "a.abc,
// s.png". The two rows with a good value repeat kinds of run that fail above, which shows that the
// missing files are due to the node and not to the arguments.
const FailedEvaluationRow failedEvaluationRows[] = {
    {"ScreenshotOfAFailingNode",
     failingEdit,
     {screenshot, QStringLiteral("s.png"), size, smallView},
     1,
     QStringLiteral("Velloran: Cannot write s.png: ") + nodeFailure,
     {},
     {QStringLiteral("s.png")}},
    {"ExportAndScreenshotOfAFailingNode",
     failingEdit,
     {QStringLiteral("--export-alembic"), QStringLiteral("a.abc"), screenshot,
      QStringLiteral("s.png"), size, smallView},
     1,
     QStringLiteral("Velloran: Cannot write a.abc, s.png: ") + nodeFailure,
     {},
     {QStringLiteral("a.abc"), QStringLiteral("s.png")}},
    {"UsdExportOfAFailingNode",
     failingEdit,
     {QStringLiteral("--export-usd"), QStringLiteral("a.usda")},
     1,
     QStringLiteral("Velloran: Cannot write a.usda: ") + nodeFailure,
     {},
     {QStringLiteral("a.usda")}},
    {"CardBakeOfAFailingNode",
     failingEdit,
     {QStringLiteral("--bake-cards"), QStringLiteral("maps")},
     1,
     QStringLiteral("Velloran: Cannot write maps: ") + nodeFailure,
     {},
     {QStringLiteral("maps")}},
    {"BenchmarkOfAFailingNode",
     failingEdit,
     {QStringLiteral("--benchmark"), QStringLiteral("1"), size, smallView},
     1,
     QStringLiteral("Velloran: Cannot finish the run: ") + nodeFailure,
     {},
     {}},
    // The save is the user's edited file, which shows the failure on opening: it is written.
    {"SaveAndExportOfAFailingNode",
     failingEdit,
     {QStringLiteral("--save"), QStringLiteral("e.groom"), QStringLiteral("--export-alembic"),
      QStringLiteral("a.abc")},
     1,
     QStringLiteral("Velloran: Cannot write a.abc: ") + nodeFailure,
     {QStringLiteral("e.groom")},
     {QStringLiteral("a.abc")}},
    // A picture of the window is of the window, which shows the failure.
    {"UiScreenshotOfAFailingNode",
     failingEdit,
     {QStringLiteral("--ui-screenshot"), QStringLiteral("u.png")},
     0,
     QStringLiteral("Velloran: ") + nodeFailure,
     {QStringLiteral("u.png")},
     {}},
    {"ExportAndScreenshotOfAGoodValue",
     goodEdit,
     {QStringLiteral("--export-alembic"), QStringLiteral("a.abc"), screenshot,
      QStringLiteral("s.png"), size, smallView},
     0,
     {},
     {QStringLiteral("a.abc"), QStringLiteral("s.png")},
     {}},
    {"SaveAndUsdExportOfAGoodValue",
     goodEdit,
     {QStringLiteral("--save"), QStringLiteral("e.groom"), QStringLiteral("--export-usd"),
      QStringLiteral("a.usda")},
     0,
     {},
     {QStringLiteral("e.groom"), QStringLiteral("a.usda")},
     {}},
};

class FailedEvaluationRuns : public testing::TestWithParam<FailedEvaluationRow> {};

// Runs one row and checks the exit code, the message, the files and, where a groom was saved, its
// contents. The checks are EXPECTs, so one mismatch does not hide the others.
TEST_P(FailedEvaluationRuns, WriteNothingOfTheFailedGroomAndSaySo) {
    const FailedEvaluationRow& row = GetParam();
    // A new runner for each row means a new temporary folder, so a file left by one row cannot
    // satisfy or break another.
    const ProgramRunner runner;
    // The arguments are the sample, then --set with the edit, then the row's own: the first row
    // ends up as sample, --set, color.mode=map, --screenshot, s.png, --size, 160x100.
    const ProgramRun run =
        runner.run(QStringList{ProgramRunner::sampleGroom(), QStringLiteral("--set"), row.edit} +
                   row.arguments);
    SCOPED_TRACE("standard error:\n" + run.err.toStdString());
    EXPECT_EQ(run.exitCode, row.exitCode);
    // A good value only rules out the node's name on standard error; other output there is
    // allowed.
    if (row.message.isEmpty()) {
        EXPECT_FALSE(run.err.contains(QStringLiteral("HairColor")));
    } else {
        // The message must equal a whole line, not just a part of one, while other lines may stand
        // around it.
        EXPECT_THAT(run.errLines(), Contains(row.message));
    }
    // The benchmark row names no files, so the absence of timings on standard output is what shows
    // that no result was reported.
    if (row.arguments.contains(QStringLiteral("--benchmark"))) {
        EXPECT_FALSE(run.out.contains(QStringLiteral("ms/frame"))) << run.out.toStdString();
    }
    for (const QString& name : row.written)
        EXPECT_TRUE(QFileInfo::exists(runner.path(name))) << name.toStdString();
    for (const QString& name : row.notWritten)
        EXPECT_FALSE(QFileInfo::exists(runner.path(name))) << name.toStdString();
    // The saved groom must keep the edit even if the node rejects it: for "color.mode=map" the
    // part after the equals sign is "map", and the saved color node must hold that mode.
    if (row.written.contains(QStringLiteral("e.groom"))) {
        const GroomFile saved = readGroomFile(runner.path(QStringLiteral("e.groom")).toStdString());
        EXPECT_EQ(parseGraphJson(saved.graph).findNode("color")["params"]["mode"],
                  row.edit.section(QLatin1Char('='), 1).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(OnTheSample, FailedEvaluationRuns, testing::ValuesIn(failedEvaluationRows),
                         [](const testing::TestParamInfo<FailedEvaluationRow>& info) {
                             // The row's name becomes the end of the test's name, as in
                             // OnTheSample/FailedEvaluationRuns.WriteNothingOfTheFailedGroomAndSaySo/UsdExportOfAFailingNode.
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velloran::app
