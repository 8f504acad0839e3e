// The main window (never shown) on a groom of 100,000 strands of 16 points interpolated from 64
// guides on a grid scalp, every hardware thread, in a QApplication on the display (Xvfb under
// ./run):
// - BM_RefreshOutsideEvaluation: refresh(true) after a Scatter seed change, so every node
//   evaluates anew; the time outside GroomDocument::evaluate (panels, notes, statistics, the
//   display frame) beside the evaluation itself (outside_ms, evaluate_ms, vsEvaluation; goal
//   vsEvaluation <= 0.10).
// - BM_CommitLanding: setParam and graphChanged to the landed refresh through the 4 ms commit
//   poll, beside the same kind of job landed by a queued call its thread posts when done, the
//   limit (poll_ms, limit_ms and the medians' difference overPoll_ms; goal overPoll_ms <= 4).
#include "uvGridScalp.h"

#include "app/document/GroomDocument.h"
#include "app/window/MainWindow.h"
#include "file/GroomFile.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

// Scatter on a 250 x 400 grid, Interpolate from 8 x 8 guides, Resample to 16 points, HairColor.
std::unique_ptr<GroomDocument> benchGroom() {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("main", 0);
    uint64_t id = 1;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column, ++id) {
            const float x = (float(column) + 0.5f) / 8.0f;
            const float y = (float(row) + 0.5f) / 8.0f;
            guides.addGuide(group, {{x, y, 0.0f}, {x, y, 0.5f}, {x + 0.1f, y, 1.0f}}, {}, id);
        }
    using nlohmann::json;
    json nodes =
        json::array({{{"name", "scalp"}, {"type", "Scalp"}},
                     {{"name", "guides"}, {"type", "Guides"}},
                     {{"name", "scatter"},
                      {"type", "Scatter"},
                      {"params", {{"layout", "uvGrid"}, {"gridRows", 250}, {"gridColumns", 400}}}},
                     {{"name", "interpolate"}, {"type", "Interpolate"}},
                     {{"name", "resample"}, {"type", "Resample"}, {"params", {{"segments", 15}}}},
                     {{"name", "color"}, {"type", "HairColor"}},
                     {{"name", "output"}, {"type", "Output"}}});
    json connections = json::array();
    for (const auto& [from, to, input] :
         std::vector<std::array<const char*, 3>>{{"scalp", "scatter", "scalp"},
                                                 {"scatter", "interpolate", "strands"},
                                                 {"guides", "interpolate", "guides"},
                                                 {"scalp", "interpolate", "scalp"},
                                                 {"interpolate", "resample", "strands"},
                                                 {"resample", "color", "strands"},
                                                 {"color", "output", "strands"}})
        connections.push_back({{"from", from}, {"to", to}, {"input", input}});
    GroomFile file;
    file.scalp = std::const_pointer_cast<ScalpMesh>(bench::uvGridScalp(32));
    file.hierarchy = writeGuideHierarchy(guides);
    file.graph = json{
        {"version", 1},
        {"nodes", std::move(nodes)},
        {"connections", std::move(connections)},
        {"output",
         "output"}}.dump();
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

// A window showing the bench groom, its point budget lifted so nothing is thinned.
std::unique_ptr<MainWindow> benchWindow() {
    auto window = std::make_unique<MainWindow>();
    window->setPointBudget(1000000);
    window->setDocument(benchGroom());
    return window;
}

double millisecondsOf(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_RefreshOutsideEvaluation(benchmark::State& state) {
    const std::unique_ptr<MainWindow> window = benchWindow();
    int64_t seed = 0;
    double outside = 0.0;
    double evaluate = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        window->document->setParam("scatter", "seed", ++seed, true);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window->refresh(true);
        const double total = millisecondsOf(clock);
        evaluate += window->lastRefreshMs;
        outside += total - window->lastRefreshMs;
    }
    const double n = double(state.iterations());
    state.counters["outside_ms"] = outside / n;
    state.counters["evaluate_ms"] = evaluate / n;
    state.counters["vsEvaluation"] = evaluate > 0.0 ? outside / evaluate : 0.0;
}
BENCHMARK(BM_RefreshOutsideEvaluation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommitLanding(benchmark::State& state) {
    const std::unique_ptr<MainWindow> window = benchWindow();
    window->setAsyncCommits(true);
    GroomSession& session = window->document->session();
    std::vector<double> poll;
    std::vector<double> limit;
    double level = 0.0;
    for (auto _ : state) {
        // Through the window: the edit, the background job, the 4 ms poll and the refresh.
        level = level == 0.0 ? 0.5 : 0.0;
        QElapsedTimer clock;
        clock.start();
        window->document->setParam("color", "melanin", level, true);
        window->graphChanged();
        const uint64_t landed = window->commitsLanded;
        if (window->commitRunner.currentJob())
            while (window->commitsLanded == landed)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        poll.push_back(millisecondsOf(clock));

        // The limit: the same edit's job, its thread posting the landing when done.
        level = level == 0.0 ? 0.5 : 0.0;
        clock.restart();
        window->document->setParam("color", "melanin", level, true);
        EvaluationRequest request = *window->lastRequest;
        std::shared_ptr<DetachedEvaluation> job = session.detachEvaluation(request);
        std::atomic<bool> adopted{false};
        std::thread runner([&, job] {
            job->runChained();
            QMetaObject::invokeMethod(
                window.get(),
                [&, job] {
                    session.adoptEvaluation(*job);
                    window->refresh(false);
                    adopted = true;
                },
                Qt::QueuedConnection);
        });
        while (!adopted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        runner.join();
        limit.push_back(millisecondsOf(clock));
        state.SetIterationTime(poll.back() / 1000.0);
    }
    state.counters["poll_ms"] = median(poll);
    state.counters["limit_ms"] = median(limit);
    state.counters["overPoll_ms"] = median(poll) - median(limit);
}
BENCHMARK(BM_CommitLanding)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace velloran::app
