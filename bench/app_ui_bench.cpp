// The theme accessors widgets call while painting, in playful (a glass theme: fixed colours after
// the glass flag) and charcoal (colours read and resolved from the theme), beside reading one
// colour literal (QColor::fromString), which every accessor of charcoal ends in; the style sheet
// built once; and one 80-byte log line beside writing and flushing the same bytes to a file.
// Offscreen platform. The pairs are timed in turns within one row (counters accessor_ns or
// log_ns, literal_ns or write_ns, and ratio), as the machine is shared.
#include "app/ui/graphColors.h"
#include "app/ui/logFile.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeChoice.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace velloran::app {
namespace {

// Argument 0: playful, 1: charcoal.
void useTheme(benchmark::State& state) {
    const QString name = state.range(0) ? QStringLiteral("charcoal") : QStringLiteral("playful");
    theme::setTheme(name);
    theme::currentThemeJson(); // merged before timing starts
    state.SetLabel(name.toStdString());
}

// Times `read` and the literal in turns, 1000 calls each, so that both see the same load of this
// shared machine; reports each per call and their ratio.
template <typename Read>
void timeBesideLiteral(benchmark::State& state, Read read) {
    using Clock = std::chrono::steady_clock;
    constexpr int batch = 1000;
    Clock::duration accessor{};
    Clock::duration literal{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < batch; ++i)
            benchmark::DoNotOptimize(read());
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < batch; ++i)
            benchmark::DoNotOptimize(QColor::fromString("#2F7BF6"));
        const Clock::time_point end = Clock::now();
        accessor += middle - start;
        literal += end - middle;
    }
    const double calls = double(state.iterations()) * batch;
    state.counters["accessor_ns"] =
        std::chrono::duration<double, std::nano>(accessor).count() / calls;
    state.counters["literal_ns"] =
        std::chrono::duration<double, std::nano>(literal).count() / calls;
    state.counters["ratio"] = double(accessor.count()) / double(literal.count());
}

void BM_Text(benchmark::State& state) {
    useTheme(state);
    timeBesideLiteral(state, [] { return theme::text(); });
}
BENCHMARK(BM_Text)->Arg(0)->Arg(1);

void BM_PanelFill(benchmark::State& state) {
    useTheme(state);
    timeBesideLiteral(state, [] { return theme::panelFill(); });
}
BENCHMARK(BM_PanelFill)->Arg(0)->Arg(1);

void BM_NodeCategoryColor(benchmark::State& state) {
    useTheme(state);
    const std::string deform = "deform";
    timeBesideLiteral(state, [&deform] { return theme::nodeCategoryColor(deform); });
}
BENCHMARK(BM_NodeCategoryColor)->Arg(0)->Arg(1);

void BM_PortColor(benchmark::State& state) {
    useTheme(state);
    const std::string strands = "strands";
    timeBesideLiteral(state, [&strands] { return theme::portColor(strands); });
}
BENCHMARK(BM_PortColor)->Arg(0)->Arg(1);

void BM_StyleSheet(benchmark::State& state) {
    useTheme(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(theme::styleSheet());
}
BENCHMARK(BM_StyleSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The text of a message whose log line is 80 bytes: 23 for the time, " info: ", 49, "\n".
const QString logText = QStringLiteral("evaluated 12800 strands, 40960 points in 12.5 ms.");

// The handler the log passes messages on to: nothing, so that only the log itself is timed.
void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Each iteration logs one line and writes and flushes the same 80 bytes to a file of its own,
// timing the two apart: taken in turns, both see the same load of this shared machine.
void BM_LogMessageBesideFileWrite(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const QTemporaryDir folder;
    QFile peer(folder.filePath(QStringLiteral("peer.log")));
    const QtMessageHandler previous = qInstallMessageHandler(discardMessage);
    if (!openLog(folder.path()) ||
        !peer.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        state.SkipWithError("cannot open the files");
        return;
    }
    const QByteArray line = QByteArray("2026-01-31T14:05:09.123 info: ") + logText.toUtf8() + '\n';
    if (line.size() != 80)
        state.SkipWithError("the line is not 80 bytes");
    const QMessageLogContext context;
    Clock::duration logged{};
    Clock::duration written{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        logMessage(QtInfoMsg, context, logText);
        const Clock::time_point middle = Clock::now();
        peer.write(line);
        peer.flush();
        const Clock::time_point end = Clock::now();
        logged += middle - start;
        written += end - middle;
    }
    stopLogging();
    qInstallMessageHandler(previous);
    const double calls = double(state.iterations());
    state.counters["log_ns"] = std::chrono::duration<double, std::nano>(logged).count() / calls;
    state.counters["write_ns"] = std::chrono::duration<double, std::nano>(written).count() / calls;
    state.counters["ratio"] = double(logged.count()) / double(written.count());
}
BENCHMARK(BM_LogMessageBesideFileWrite);

} // namespace
} // namespace velloran::app

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QGuiApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
