// The main job end to end: the sample part of ./run through the real program, its numbers under
// a locale with a decimal comma, and the log file of interactive runs.
#include "ProgramRunner.h"

#include "exchange/AlembicCurvesReader.h"
#include "session/GroomScene.h"
#include "strands/StrandSet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace velloran::app {
namespace {

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. The sample script and the validators are looked up under this path.
const QString sourceDir = QStringLiteral(VELLORAN_SOURCE_DIR);

// Test `finished` before trusting `exitCode`: after a crash, a failed start or a timeout the code
// says nothing about the command's own result.
struct CommandRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command to its end; after the timeout it is killed with its children and counts as
// not finished.
CommandRun runToEnd(const QString& command, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    // The modifier runs in the child just before the program is loaded. setsid makes the child the
    // leader of a new process group whose id is its own process id, which is what the kill below
    // aims at. Without it, no group of that id would exist and the command's children would
    // outlive a timeout.
    process.setChildProcessModifier([] { ::setsid(); });
    // The look-dev frames on the CPU rasteriser are most of a sample run: it may use every core
    // (the test preset holds the rasteriser to one thread for the tests that run side by side).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LP_NUM_THREADS"));
    process.setProcessEnvironment(environment);
    process.start(command, arguments);
    CommandRun run;
    // The order matters: a command that cannot start is not waited for any longer, and the exit
    // status, which tells a normal end from a crash, is asked only once the process has ended.
    run.finished = process.waitForStarted(30000) && process.waitForFinished(timeoutMs) &&
                   process.exitStatus() == QProcess::NormalExit;
    // Still true only when the wait above gave up. The negative id sends the signal to the whole
    // process group, so a script's own children end with it.
    if (process.state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        // Waits for the killed process to be gone, so that the state and the output read below are
        // final.
        process.waitForFinished(10000);
    }
    run.exitCode = process.exitCode();
    // The output is collected even after a timeout, so a failure message can show how far the
    // command came.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

std::string describe(const CommandRun& run) {
    // The three strings go into one arg() call, which fills %2 to %4 in a single pass. Chained
    // calls would search the text already inserted, so a "%4" printed by the command would be
    // taken for a placeholder.
    return QStringLiteral("exit %1%2\n-- stdout:\n%3\n-- stderr:\n%4")
        .arg(run.exitCode)
        .arg(run.finished ? QString() : QStringLiteral(" (did not finish)"), run.out, run.err)
        .toStdString();
}

// A missing or empty file makes the parser throw, which GoogleTest reports as a failure of the
// running test; callers need no check of their own.
nlohmann::json readJsonFile(const QString& path) {
    std::ifstream in(path.toStdString());
    return nlohmann::json::parse(in);
}

// The result points into `groom`, so the document must outlive it and stay unchanged; do not pass
// a temporary. The first node of the name wins, and nullptr means there is none.
const nlohmann::json* nodeNamed(const nlohmann::json& groom, const std::string& name) {
    for (const nlohmann::json& node : groom.at("graph").at("nodes"))
        if (node.at("name") == name)
            return &node;
    return nullptr;
}

// pngcheck's verdict on the file and the size it reports.
void expectValidPng(const QString& path, int width, int height) {
    const CommandRun check = runToEnd(QStringLiteral("pngcheck"), {path}, 60000);
    EXPECT_EQ(check.exitCode, 0) << describe(check);
    // The opening bracket and the comma belong to the pattern: "(800x450," cannot match inside a
    // report of 1800x450 or 800x4500. A pngcheck that could not start prints nothing, so it fails
    // here as well.
    EXPECT_TRUE(check.out.contains(QStringLiteral("(%1x%2,").arg(width).arg(height)))
        << describe(check);
}

// The independent reader's verdict; skipped with its message when it is not installed, as the
// exporters' own checks are.
void expectNodeReaderAccepts(const QString& script, const QString& file) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        std::printf("%s check skipped: node is not installed (scripts/setup installs it)\n",
                    qPrintable(script));
        return;
    }
    const CommandRun check =
        runToEnd(node, {sourceDir + QStringLiteral("/tools/validators/") + script, file}, 120000);
    // The script ends with 77 to say that it could not do its check; its message is passed on and
    // the test goes on without a failure.
    if (check.exitCode == 77) {
        std::printf("%s", qPrintable(check.out));
        return;
    }
    EXPECT_EQ(check.exitCode, 0) << script.toStdString() << ": " << describe(check);
}

// The names of the glTF binary's meshes and of its scene's root nodes.
struct GlbNames {
    // Both lists keep the order of the file, so comparing them checks the order too. An entry
    // without a name gives an empty string.
    std::vector<std::string> meshes;
    std::vector<std::string> roots;
};

// A file that cannot be opened, is too short or lacks the glTF magic gives two empty lists, which
// then fail the caller's comparison with the expected names.
GlbNames glbNames(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Twenty bytes are the 12-byte file header and the 8-byte header of the first chunk, the least
    // needed before the chunk's length can be read.
    if (bytes.size() < 20 || !bytes.startsWith("glTF"))
        return {};
    std::uint32_t jsonLength = 0;
    // The length of the JSON chunk stands at byte 12. It is copied rather than read through a cast
    // pointer, which could be misaligned; glTF stores it little-endian, so the plain copy counts
    // on a host of that byte order.
    std::memcpy(&jsonLength, bytes.constData() + 12, 4);
    // The JSON text starts after both headers: a length of 100 covers bytes 20 to 119. The chunk's
    // padding is spaces, which the parser skips.
    const nlohmann::json gltf =
        nlohmann::json::parse(bytes.constData() + 20, bytes.constData() + 20 + jsonLength);
    GlbNames names;
    for (const nlohmann::json& mesh : gltf.at("meshes"))
        names.meshes.push_back(mesh.value("name", ""));
    // A file that names no default scene is read as if it named the first one.
    const nlohmann::json& scene = gltf.at("scenes").at(gltf.value("scene", 0));
    // A scene lists its roots as indices into the file's own node array, so each name takes a
    // second lookup.
    for (const nlohmann::json& index : scene.at("nodes"))
        names.roots.push_back(gltf.at("nodes").at(index.get<std::size_t>()).value("name", ""));
    return names;
}

// The time codes of the time samples of the layer's first "points" attribute.
std::vector<double> pointsTimeCodes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("points.timeSamples = {"));
    if (start < 0)
        return {};
    // The first closing brace ends the samples, because the values inside are written with square
    // and round brackets only.
    const qsizetype end = text.indexOf(QLatin1Char('}'), start);
    const QString block = text.mid(start, end - start);
    std::vector<double> codes;
    // A time code is a number that begins a line and is followed by a colon: a line "    0: [(1,
    // 2, 3)]" gives 0, while the coordinates have no colon after them and are passed over.
    static const QRegularExpression code(QStringLiteral("\\n\\s*(-?[0-9.]+)\\s*:"));
    for (auto match = code.globalMatch(block); match.hasNext();)
        codes.push_back(match.next().captured(1).toDouble());
    return codes;
}

TEST(MainJob, GroomsTheBundledSampleIntoEveryOutput) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The script gets the folder to fill and the program to run. Its fifteen minutes cover all the
    // runs it starts, and the two assertions after it stop the test before it reads files that may
    // not exist.
    const CommandRun run = runToEnd(sourceDir + QStringLiteral("/scripts/run-sample"),
                                    {out.path(), QStringLiteral(VELLORAN_PROGRAM)}, 900000);
    ASSERT_TRUE(run.finished) << describe(run);
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // Matches a whole line of the output: the pattern has to start at a line's beginning and end
    // at its line break, and a dot does not cross lines. A pattern with a bare "|" would need
    // brackets of its own, since none are added here.
    const auto printed = [&](const QString& pattern) {
        return QRegularExpression(QStringLiteral("(^|\\n)") + pattern + QStringLiteral("\\n"))
            .match(run.out)
            .hasMatch();
    };
    EXPECT_TRUE(printed(QStringLiteral("Velloran: camera eye .+ target .+ fov .+")))
        << run.out.toStdString();
    EXPECT_TRUE(printed(QStringLiteral(
        "Velloran: 32 frames at 800x450 on OpenGL: [0-9]+\\.[0-9]{2} ms/frame \\(GPU "
        "[0-9]+\\.[0-9]{2} ms\\); creation \\(open, evaluate\\) [0-9]+\\.[0-9] ms, the first frame "
        "[0-9]+\\.[0-9] ms")))
        << run.out.toStdString();
    // The runs start inside the folder and name their outputs relative to it.
    EXPECT_TRUE(printed(
        QStringLiteral("Velloran: wrote viewport\\.png \\(800x450, 32 frames, [0-9]+\\.[0-9]{2} "
                       "ms/frame on OpenGL\\)")))
        << run.out.toStdString();
    for (const char* picture : {"window", "graph", "cards", "export"})
        EXPECT_TRUE(printed(QStringLiteral("Velloran: wrote ") + QLatin1String(picture) +
                            QStringLiteral("\\.png \\(1600x900, the window with its UI\\)")))
            << run.out.toStdString();
    EXPECT_TRUE(printed(QStringLiteral("run: the sample took [0-9]+\\.[0-9] s")))
        << run.out.toStdString();

    // The saved groom holds the two edits and every other parameter as the sample has it.
    const QString saved = out.filePath(QStringLiteral("sample.groom"));
    const nlohmann::json edited = readJsonFile(saved);
    const nlohmann::json original = readJsonFile(ProgramRunner::sampleGroom());
    // Equal counts, with each original name found again below, show that the edits neither added
    // nor dropped a node.
    ASSERT_EQ(edited.at("graph").at("nodes").size(), original.at("graph").at("nodes").size());
    for (const nlohmann::json& node : original.at("graph").at("nodes")) {
        const std::string name = node.at("name");
        const nlohmann::json* written = nodeNamed(edited, name);
        ASSERT_NE(written, nullptr) << name;
        // Starts from a copy of the sample's parameters and changes just the edited value, so an
        // unwanted change to any other parameter of the node fails too. Numbers compare by value:
        // 1 and 1.0 are equal.
        nlohmann::json expected = node.at("params");
        if (name == "clump")
            expected["strength"] = 0.8;
        if (name == "curl")
            expected["radius"] = 0.5;
        EXPECT_EQ(written->at("params"), expected) << name;
    }
    // Guards the loop above: if the sample itself held 0.8 or 0.5, the comparison would pass
    // without any edit having been made.
    EXPECT_NE(nodeNamed(original, "clump")->at("params").at("strength"), 0.8);
    EXPECT_NE(nodeNamed(original, "curl")->at("params").at("radius"), 0.5);

    // The sample opens on its first frame, which the exports write.
    GroomScene scene(saved.toStdString());
    // The strand count to expect comes from evaluating the saved groom here, so it follows the
    // sample when that changes.
    const EvaluationResult& evaluated = scene.evaluateAt(0.0, 1.0f);
    ASSERT_TRUE(evaluated.strands);
    const std::uint64_t strands = evaluated.strands->strandCount();
    // Without this, an empty groom and an empty export would agree with each other and pass.
    ASSERT_GT(strands, 0u);

    const std::string abc = out.filePath(QStringLiteral("sample.abc")).toStdString();
    const std::vector<CurveSample> samples = readCurveSamples(abc, "");
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].time, 0.0);
    EXPECT_EQ(AlembicCurvesReader(abc, "").read(0.0).strandCount(), strands);

    const QString usda = out.filePath(QStringLiteral("sample.usda"));
    // The helper returns an empty list for a file it cannot read or one without time samples, so
    // this one comparison covers those cases as well as a wrong time.
    EXPECT_EQ(pointsTimeCodes(usda), std::vector<double>{0.0});
    expectNodeReaderAccepts(QStringLiteral("checkUsda.mjs"), usda);

    const QString glb = out.filePath(QStringLiteral("sample.glb"));
    const GlbNames names = glbNames(glb);
    EXPECT_EQ(names.roots, std::vector<std::string>{"sample"});
    EXPECT_EQ(names.meshes, (std::vector<std::string>{"sample_cards", "sample_scalpCap"}));
    // This script is handed the whole output folder, where the USD one gets a single file.
    expectNodeReaderAccepts(QStringLiteral("checkGltf.mjs"), out.path());
    // The cards shown in Cards mode were baked into a folder of their own.
    EXPECT_FALSE(QDir(out.filePath(QStringLiteral("cards"))).isEmpty());

    expectValidPng(out.filePath(QStringLiteral("viewport.png")), 800, 450);
    for (const char* picture : {"window.png", "graph.png", "cards.png", "export.png"})
        expectValidPng(out.filePath(QLatin1String(picture)), 1600, 900);
    const QImage viewport(out.filePath(QStringLiteral("viewport.png")));
    ASSERT_FALSE(viewport.isNull());
    // A picture of one flat colour is still a valid PNG, so the centre, where the groom should be,
    // is compared with the corner, which should show background.
    EXPECT_NE(viewport.pixel(viewport.width() / 2, viewport.height() / 2), viewport.pixel(0, 0));
}

std::uint64_t strandsInCurvesFile(const QString& path) {
    return AlembicCurvesReader(path.toStdString(), "").read(0.0).strandCount();
}

// Exports the sample twice, once whole and once at half density under a German locale, and
// compares the strand counts. A parser that followed the locale would stop at the dot of "0.5" and
// read 0, which the count would show; the printed numbers are checked after that.
TEST(ProgramLocale, ADecimalCommaLocaleReadsTheDensityAndPrintsDots) {
    ProgramRunner runner;
    const ProgramRun reference =
        runner.run({ProgramRunner::sampleGroom(), QStringLiteral("--export-alembic"),
                    QStringLiteral("full.abc")});
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    const ProgramRun german =
        runner.run({ProgramRunner::sampleGroom(), QStringLiteral("--export-density"),
                    QStringLiteral("0.5"), QStringLiteral("--export-alembic"),
                    QStringLiteral("h.abc"), QStringLiteral("--benchmark"), QStringLiteral("1")},
                   {QStringLiteral("LC_ALL=de_DE.UTF-8")});
    ASSERT_EQ(german.exitCode, 0) << german.err.toStdString();

    const double full = double(strandsInCurvesFile(runner.path(QStringLiteral("full.abc"))));
    const double half = double(strandsInCurvesFile(runner.path(QStringLiteral("h.abc"))));
    // With no strands at all, the comparison below would hold trivially.
    ASSERT_GT(full, 0.0);
    // The tolerance is one per cent of the half, as thinning need not hit it exactly: for 13,080
    // strands the export may differ from 6,540 by about 65.
    EXPECT_NEAR(half, full / 2.0, 0.01 * full / 2.0);

    // The benchmark line's numbers are fractions; no number of any line has a decimal comma.
    static const QRegularExpression benchmark(QStringLiteral(
        "Velloran: 1 frames at 1280x720 on \\S+: [0-9]+\\.[0-9]{2} ms/frame \\(GPU "
        "[0-9]+\\.[0-9]{2} ms\\); creation \\(open, evaluate\\) [0-9]+\\.[0-9] ms, the first "
        "frame [0-9]+\\.[0-9] ms\\n"));
    EXPECT_TRUE(benchmark.match(german.out).hasMatch()) << german.out.toStdString();
    // A comma between two digits, as in "0,5". The commas that separate parts of a line are
    // followed by a space and do not match.
    static const QRegularExpression commaNumber(QStringLiteral("[0-9],[0-9]"));
    for (const QString& line : (german.out + german.err).split(QLatin1Char('\n'))) {
        // Lines that other processes put on the streams are left out, since their commas say
        // nothing about the program.
        if (line.startsWith(QStringLiteral("Velloran: "))) {
            EXPECT_FALSE(commaNumber.match(line).hasMatch()) << line.toStdString();
        }
    }
}

// A missing file reads as empty, so a caller that polls for the log needs no separate test for its
// existence.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An interactive run on the sample on the tests' own display, ended once the log holds a first
// line other than `previous` (the file the run finds is moved away first); that line, empty when
// none came.
QByteArray interactiveRunFirstLogLine(const ProgramRunner& runner, const QByteArray& previous) {
    const QString log = runner.dataHome() + QStringLiteral("/Velloran/logs/Velloran.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The run keeps its data, configuration and cache in the runner's folders instead of the
    // user's. Two calls with the same runner share them, which is how the second run finds the log
    // of the first.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), runner.dataHome());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       runner.path(QStringLiteral("home/config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), runner.path(QStringLiteral("home/cache")));
    environment.insert(QStringLiteral("VELLORAN_NO_UPDATES"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The groom is the only argument: with no export or screenshot asked for, the program stays
    // open until it is ended below.
    process.start(QStringLiteral(VELLORAN_PROGRAM), {ProgramRunner::sampleGroom()});
    if (!process.waitForStarted(30000))
        return {};
    QByteArray firstLine;
    // Looks at the log every 50 ms for up to two minutes of sleeping, and stops early when the
    // program ends by itself.
    for (int waited = 0; waited < 120000 && process.state() == QProcess::Running; waited += 50) {
        const QByteArray bytes = fileBytes(log);
        const qsizetype end = bytes.indexOf('\n');
        // A line counts only once its line break is there, so a half-written one is never
        // returned. Until the new run has moved the old log away, the file still starts with the
        // old line; the comparison with `previous` skips it.
        if (end >= 0 && bytes.left(end) != previous) {
            firstLine = bytes.left(end);
            break;
        }
        QThread::msleep(50);
    }
    // Asks the program to end and kills it only if it has not done so in 20 seconds. Waiting
    // matters, because the caller reads the logs or starts the next run right after.
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return firstLine;
}

TEST(ProgramLog, InteractiveRunsKeepThePreviousLogAndUnattendedRunsLeaveBoth) {
    ProgramRunner runner;
    const QString logs = runner.dataHome() + QStringLiteral("/Velloran/logs");
    const QString log = logs + QStringLiteral("/Velloran.log");
    const QString previous = logs + QStringLiteral("/Velloran.previous.log");

    const QByteArray first = interactiveRunFirstLogLine(runner, {});
    ASSERT_FALSE(first.isEmpty());
    // Passing the first run's line makes the helper wait for the new log. The two lines differ by
    // their time stamps, which go down to the millisecond.
    const QByteArray second = interactiveRunFirstLogLine(runner, first);
    ASSERT_FALSE(second.isEmpty());

    // The program's version is written out in the pattern, so it has to change together with the
    // version the program prints.
    static const QRegularExpression started(QStringLiteral(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} info: Velloran "
        "0\\.19\\.1 started \\(Qt [0-9]+\\.[0-9]+\\.[0-9]+, .+\\)$"));
    EXPECT_TRUE(started.match(QString::fromUtf8(first)).hasMatch()) << first.toStdString();
    EXPECT_TRUE(started.match(QString::fromUtf8(second)).hasMatch()) << second.toStdString();
    EXPECT_TRUE(fileBytes(previous).startsWith(first + '\n')) << fileBytes(previous).toStdString();
    EXPECT_TRUE(fileBytes(log).startsWith(second + '\n')) << fileBytes(log).toStdString();

    // Both files are kept whole before the unattended runs and compared byte for byte after them,
    // so an added line shows up as well as a replaced file.
    const QByteArray logBefore = fileBytes(log);
    const QByteArray previousBefore = fileBytes(previous);
    const ProgramRun render = runner.run(
        {ProgramRunner::sampleGroom(), QStringLiteral("--screenshot"), QStringLiteral("shot.png"),
         QStringLiteral("--size"), QStringLiteral("320x240")});
    EXPECT_EQ(render.exitCode, 0) << render.err.toStdString();
    const ProgramRun capture =
        runner.run({ProgramRunner::sampleGroom(), QStringLiteral("--ui-screenshot"),
                    QStringLiteral("ui.png"), QStringLiteral("--size"), QStringLiteral("800x600")});
    EXPECT_EQ(capture.exitCode, 0) << capture.err.toStdString();
    EXPECT_EQ(fileBytes(log), logBefore);
    EXPECT_EQ(fileBytes(previous), previousBefore);
}

} // namespace
} // namespace velloran::app
