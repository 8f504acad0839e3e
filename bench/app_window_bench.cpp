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
// - BM_ExportThroughWindow: exportTo("alembic") of 200 frames of a 1,000-strand static groom,
//   its progress callback processing events after each frame, beside GroomDocument::exportAlembic
//   of the same with an empty callback (window_ms, document_ms and the medians' ratio vsDocument;
//   goal vsDocument <= 1.1).
// - BM_PresetsMenuFill: the presets menu filled from 10, 50 and 200 preset files of 20 KB (it
//   lists and parses the disk at every opening), beside `jq -r '.about.title // empty'` run as a
//   child process over the same files (menu_ms, jq_ms, vsJq; goals vsJq <= 2 at 200 files and
//   menu_ms <= 50 at 50 files).
// - BM_ReferenceLandmarkDrag: one landmark drag move in the reference window (moveLandmarkTo:
//   the solve without the outlier pass, the mesh lines rebuilt, the photo view painted into a
//   QImage) on a 4000 x 3000 photo with 12 pairs over a 200,000-triangle scalp, beside
//   solveReferenceCamera and meshOverlayLines alone on the same data (move_ms, limit_ms,
//   vsLimit; goal vsLimit <= 1.10).
// - BM_ReferenceAnalysisPaint: the photo view's paint with "Mask tint" and a stale preview,
//   beside previewReferenceView alone with the photo warm in the texture cache (paint_ms,
//   preview_ms, vsPreview; goal vsPreview <= 1.05).
// - BM_ReferencePhotoImport: importing the 12-megapixel JPEG (Qt's decode and the core's probe),
//   then the first preview beside a warm one (import_ms, firstPreview_ms, warmPreview_ms,
//   firstVsWarm; goal firstVsWarm <= 1.1).
// - BM_MarkerViewRender: a marker view of a 200,000-triangle scalp at 640 x 480 and 4 samples on
//   llvmpipe, rendered again after a camera move, beside OffscreenTarget::render with read-back
//   of the same frame on a renderer of the same settings (view_ms, limit_ms, vsLimit; goal
//   vsLimit <= 1.05); and a hover repaint of 100 markers over the kept image (hover_ms,
//   hoverVsRender; goal hoverVsRender <= 0.05).
// - BM_PickMarker: picking among 256 markers (goal under 20 us).
// - BM_PhotoListReadWrite: writing and reading a photo list of 20 photos with 200 landmark pairs
//   and 50 flow arrows each (write_ms, read_ms; goals under 5 ms each), beside the JSON library's
//   document reader of the same text (documentRead_ms).
// - BM_OffscreenFrameKeptView: renderOffscreenFrame(false) on the kept view of a 200,000-strand
//   groom of 16 points on the line path at 1280 x 720, beside OffscreenTarget::render of a
//   renderer loaded once with the same frame (kept_ms, bare_ms, vsBare; goal vsBare <= 1.05).
// - BM_RenderOffscreenOnce: renderOffscreen(size, 1) of the same, a QRhi, renderer and display
//   rebuild per call (once_ms), to read beside kept_ms.
// - BM_RefreshDisplayColorMode: refreshDisplay after a colour-mode change on 1,000,000 strands,
//   beside GroomDocument::updateDisplay alone (window_ms, display_ms, vsDisplay; goal
//   vsDisplay <= 1.05).
// - BM_DragBenchmarkStep: benchmarkDrag of 4 steps of noise.amplitude on a 200,000-strand groom
//   at 1280 x 720, a step, beside the same calls made directly (drag_ms, direct_ms, vsDirect;
//   goal vsDirect <= 1.02).
// - BM_ScriptedDab: benchmarkStroke, a dab, beside the brush session's calls, the
//   forced refresh and the offscreen frame made directly (stroke_ms, direct_ms, vsDirect; goal
//   vsDirect <= 1.05).
// - BM_OrbitBenchmark: benchmarkOrbit's frames per second (fps).
// - BM_LiveFrameBookkeeping: the live benchmark's frame handler's own bookkeeping on a filled
//   run, a frame (frame_ms; goal under 0.05 ms).
// - BM_OffThreadDab: a comb dab on 1,000,000 strands grown (Interpolate -> Clump ->
//   Curl -> Noise) from the viewport's strokeDabbed through the window's dab runner to its
//   adoption, beside the same chained evaluation detached, run and adopted directly (dab_ms,
//   dabP95_ms, floor_ms, floorP95_ms over 20 dabs each, vsFloor, threads, the strands and
//   points shown; goals at 8 threads dab_ms <= 100 and vsFloor <= 1.2).
// - BM_AddProps: addProp of generated spheres of 50,002 vertices with 32 rays, prop k for k = 1 to
//   6 (each add recomputes k occlusion passes), beside k calls of vertexOcclusion on the same
//   meshes and occluders (add<k>_ms, passes<k>_ms, vsPasses over the run; goal vsPasses <=
//   1.05; add6VsAdd1 shows the quadratic growth).
// - BM_SaveImage: saveImage of a 1920 x 1080 view (1 frame) until it ends, beside renderOffscreen
//   alone and QImage::save of its image (save_ms, render_ms, write_ms, overRenderVsWrite; goal
//   <= 1).
#include "../hosts/app/window/tests/propObjFixtures.h"
#include "interpolateChainGroom.h"
#include "uvGridScalp.h"

// After the GPU planner's headers, whose member `slots` Qt's keyword macro would erase.
#include "../hosts/app/tools/tests/TestToolHost.h"
#include "app/benchmarks/LiveBenchmarkProgress.h"
#include "app/benchmarks/benchmarkDrag.h"
#include "app/benchmarks/benchmarkOrbit.h"
#include "app/benchmarks/benchmarkStroke.h"
#include "app/document/ExportOptions.h"
#include "app/document/GroomDocument.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceGeometry.h"
#include "app/render/OffscreenTarget.h"
#include "app/render/createOffscreenRhi.h"
#include "app/tools/MarkerView.h"
#include "app/tools/MarkerViewHost.h"
#include "app/tools/PhotoList.h"
#include "app/tools/PhotoView.h"
#include "app/tools/ReferenceWindow.h"
#include "app/tools/photoListJson.h"
#include "app/ui/ValueSlider.h"
#include "app/viewport/GroomRenderer.h"
#include "app/viewport/Viewport.h"
#include "app/viewport/setBrushView.h"
#include "app/window/DisplayPage.h"
#include "app/window/ImageSaveRun.h"
#include "app/window/MainWindow.h"
#include "display/DisplayBuilder.h"
#include "file/GroomFile.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "reference/ReferenceView.h"
#include "reference/loadRefImage.h"
#include "reference/meshOverlayLines.h"
#include "reference/previewReferenceView.h"
#include "reference/scalpMarkerLocations.h"
#include "reference/solveReferenceCamera.h"
#include "session/DetachedEvaluation.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

// Scatter on a grid (250 x 400 unless told), Interpolate from 8 x 8 guides, Resample to 16
// points, HairColor.
std::unique_ptr<GroomDocument> benchGroom(int gridRows = 250, int gridColumns = 400) {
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
    json nodes = json::array(
        {{{"name", "scalp"}, {"type", "Scalp"}},
         {{"name", "guides"}, {"type", "Guides"}},
         {{"name", "scatter"},
          {"type", "Scatter"},
          {"params", {{"layout", "uvGrid"}, {"gridRows", gridRows}, {"gridColumns", gridColumns}}}},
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
    window->views().displayPage->pointBudgetSlider()->setValue(1000000);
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
        window->document()->setParam("scatter", "seed", ++seed, true);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        window->refresh(true);
        const double total = millisecondsOf(clock);
        evaluate += window->refreshReadings().lastRefreshMs;
        outside += total - window->refreshReadings().lastRefreshMs;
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
    GroomSession& session = window->document()->session();
    std::vector<double> poll;
    std::vector<double> limit;
    double level = 0.0;
    for (auto _ : state) {
        // Through the window: the edit, the background job, the 4 ms poll and the refresh.
        level = level == 0.0 ? 0.5 : 0.0;
        QElapsedTimer clock;
        clock.start();
        window->document()->setParam("color", "melanin", level, true);
        window->graphChanged();
        const uint64_t landed = window->refreshReadings().commitsLanded;
        if (window->lender().commitRunner().currentJob())
            while (window->refreshReadings().commitsLanded == landed)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        poll.push_back(millisecondsOf(clock));

        // The limit: the same edit's job, its thread posting the landing when done.
        level = level == 0.0 ? 0.5 : 0.0;
        clock.restart();
        window->document()->setParam("color", "melanin", level, true);
        EvaluationRequest request = *window->refreshReadings().lastRequest;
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

void BM_ExportThroughWindow(benchmark::State& state) {
    MainWindow window;
    window.setDocument(benchGroom(25, 40));
    QTemporaryDir folder;
    ExportOptions options;
    options.frameStart = 1.0;
    options.frameEnd = 200.0;
    const QString path = folder.filePath("window.abc");
    const std::string direct = folder.filePath("document.abc").toStdString();
    std::vector<double> throughWindow;
    std::vector<double> document;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!window.parts().exportCommand.exportTo("alembic", path, options)) {
            state.SkipWithError(window.lastMessage().toStdString().c_str());
            break;
        }
        throughWindow.push_back(millisecondsOf(clock));
        clock.restart();
        window.document()->exportAlembic(direct, options, {});
        document.push_back(millisecondsOf(clock));
        state.SetIterationTime(throughWindow.back() / 1000.0);
    }
    state.counters["window_ms"] = median(throughWindow);
    state.counters["document_ms"] = median(document);
    state.counters["vsDocument"] =
        median(document) > 0.0 ? median(throughWindow) / median(document) : 0.0;
}
BENCHMARK(BM_ExportThroughWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

// `count` preset files of at least 20 KB each (a chain of Noise nodes with their layout), in
// categories and without, written into `folder`; their paths.
QStringList writeBenchPresets(const QTemporaryDir& folder, int count) {
    static const char* categories[] = {"Hair", "Fur", "Feathers", "Motion", "Games", "Studio", ""};
    QStringList paths;
    for (int index = 0; index < count; ++index) {
        using nlohmann::json;
        json preset = {{"about",
                        {{"title", "Look " + std::to_string(index)},
                         {"description", "A bench look of Noise nodes"},
                         {"category", categories[index % 7]}}},
                       {"size", 1.0},
                       {"nodes", json::array()},
                       {"connections", json::array()}};
        for (int node = 0; preset.dump().size() < 20 * 1024; ++node) {
            const std::string name = "noise" + std::to_string(node);
            preset["nodes"].push_back({{"name", name},
                                       {"type", "Noise"},
                                       {"params", {{"amplitude", 0.1}, {"frequency", 2.5}}},
                                       {"ui", {{"x", 220.0 * node}, {"y", 40.0}}}});
            if (node > 0)
                preset["connections"].push_back({{"from", "noise" + std::to_string(node - 1)},
                                                 {"to", name},
                                                 {"input", "strands"}});
        }
        const QString path = folder.filePath(QStringLiteral("look_%1.json").arg(index));
        QFile file(path);
        const std::string text = preset.dump();
        if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0)
            return {};
        paths << path;
    }
    return paths;
}

void BM_PresetsMenuFill(benchmark::State& state) {
    const QTemporaryDir folder;
    const QTemporaryDir user;
    const QStringList paths = writeBenchPresets(folder, int(state.range(0)));
    if (paths.size() != state.range(0)) {
        state.SkipWithError("cannot write the preset files");
        return;
    }
    qputenv("VELLORAN_PRESET_PATH", folder.path().toUtf8());
    qputenv("VELLORAN_USER_PRESETS", user.path().toUtf8());
    MainWindow window;
    std::vector<double> menu;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window.parts().presets.fillMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menu.push_back(millisecondsOf(clock));
    }
    // The same read-and-parse work in a child process, started and ended each time.
    std::vector<double> jq;
    for (int run = 0; run < 7; ++run) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start("jq", QStringList{"-r", ".about.title // empty"} + paths);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("jq did not run");
            break;
        }
        process.readAllStandardOutput();
        jq.push_back(millisecondsOf(clock));
    }
    qunsetenv("VELLORAN_PRESET_PATH");
    qunsetenv("VELLORAN_USER_PRESETS");
    state.counters["menu_ms"] = median(menu);
    state.counters["jq_ms"] = median(jq);
    state.counters["vsJq"] = median(jq) > 0.0 ? median(menu) / median(jq) : 0.0;
}
BENCHMARK(BM_PresetsMenuFill)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// The reference window's photo: 4000 x 3000 JPEG of the grid scalp seen from above through a
// 50 mm lens, 12 landmark pairs on grid points, over a 200,000-triangle scalp.
class ReferenceBench {
public:
    static constexpr int width = 4000;
    static constexpr int height = 3000;

    ReferenceBench() : scalp(bench::uvGridScalp(317)) {
        const Vec3d eye{0.45, 0.4, 1.6};
        const Vec3d target{0.5, 0.5, 0.0};
        const Vec3d backward = normalized(eye - target);
        const Vec3d right = normalized(cross(Vec3d{0.0, 1.0, 0.0}, backward));
        camera.rotation = fromColumns(right, cross(backward, right), backward);
        camera.position = eye;
        camera.focalPx = width * 50.0 / 36.0;
        camera.imageWidth = width;
        camera.imageHeight = height;
        QImage photo(width, height, QImage::Format_RGB32);
        photo.fill(QColor(205, 212, 220));
        QPainter painter(&photo);
        painter.setPen(QPen(QColor(70, 44, 26), 3.0));
        for (int line = 0; line <= 200; ++line) {
            QPolygonF strand;
            for (int k = 0; k <= 20; ++k) {
                float x = 0.0f, y = 0.0f;
                const Vec3f p{line / 200.0f, k / 20.0f, 0.0f};
                if (camera.project(p, x, y))
                    strand << QPointF(x, y);
            }
            painter.drawPolyline(strand);
        }
        painter.end();
        photoPath = folder.filePath("photo.jpg");
        photo.save(photoPath, "JPEG", 90);
        for (int i = 0; i < 12; ++i) {
            const Vec3f p{0.15f + 0.7f * float(i % 4) / 3.0f, 0.2f + 0.6f * float(i / 4) / 2.0f,
                          0.0f};
            MarkerPoint onMesh;
            nearestScalpLocation(*scalp, p, &onMesh);
            float x = 0.0f, y = 0.0f;
            camera.project(onMesh.position, x, y);
            landmarks.add(0, photoPoint(x, y));
            landmarks.add(1, onMesh);
        }
    }

    // A tool window host on the scalp whose document holds the photo, for its reference window.
    std::unique_ptr<toolstest::TestToolHost> host() const {
        GroomFile file;
        file.scalp = std::const_pointer_cast<ScalpMesh>(scalp);
        file.graph = R"({"version":1,"nodes":[{"name":"scalp","type":"Scalp"},)"
                     R"({"name":"output","type":"Output"}],"connections":[],"output":"output"})";
        auto document = std::make_unique<GroomDocument>(std::move(file), std::string());
        PhotoList list;
        PhotoRecord photo;
        photo.name = "photo";
        photo.imagePath = photoPath;
        photo.width = width;
        photo.height = height;
        photo.state.load(PhotoAnnotations{landmarks, {}, {}});
        list.photos.push_back(std::move(photo));
        document->setReferences(writePhotoList(list));
        auto host = std::make_unique<toolstest::TestToolHost>();
        host->show(std::move(document));
        return host;
    }

    QTemporaryDir folder;
    std::shared_ptr<const ScalpMesh> scalp;
    ReferenceCamera camera;
    QString photoPath;
    MarkerPairs landmarks;
};

ReferenceBench& referenceBench() {
    static ReferenceBench bench;
    return bench;
}

// The reference window, never shown, its photo view 800 x 600.
std::unique_ptr<ReferenceWindow> benchReferenceWindow(ToolWindowHost& host) {
    auto window = std::make_unique<ReferenceWindow>(host, nullptr);
    window->photoView->resize(800, 600);
    window->photoView->fitPhoto();
    return window;
}

void BM_ReferenceLandmarkDrag(benchmark::State& state) {
    ReferenceBench& bench = referenceBench();
    const auto host = bench.host();
    const auto window = benchReferenceWindow(*host);
    if (!window->currentPhoto() || !window->currentPhoto()->linedUp) {
        state.SkipWithError("the bench photo is not lined up");
        return;
    }
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    const MarkerPoint start = bench.landmarks.sides[0][5];
    std::vector<double> moves;
    std::vector<double> paints;
    std::vector<double> solves;
    std::vector<double> limits;
    int step = 0;
    for (auto _ : state) {
        const float dx = (step++ % 2 == 0) ? 0.5f : -0.5f;
        QElapsedTimer clock;
        clock.start();
        window->moveLandmarkTo(0, 5, start.position.x + dx, start.position.y, 0.0, false);
        const double edited = millisecondsOf(clock);
        window->photoView->render(&canvas);
        moves.push_back(millisecondsOf(clock));
        paints.push_back(moves.back() - edited);
        // The limit: the same solve and mesh lines alone.
        MarkerPairs moved = window->currentPhoto()->state.annotations().landmarks;
        clock.restart();
        const CameraSolve solve =
            solveReferenceCamera(moved, ReferenceBench::width, ReferenceBench::height,
                                 bench.camera.focalPx, false, &bench.camera, false);
        solves.push_back(millisecondsOf(clock));
        benchmark::DoNotOptimize(meshOverlayLines(*bench.scalp, solve.camera, true));
        limits.push_back(millisecondsOf(clock));
        state.SetIterationTime(moves.back() / 1000.0);
    }
    state.counters["move_ms"] = median(moves);
    state.counters["paint_ms"] = median(paints);
    state.counters["solve_ms"] = median(solves);
    state.counters["limit_ms"] = median(limits);
    state.counters["vsLimit"] = median(limits) > 0.0 ? median(moves) / median(limits) : 0.0;
}
BENCHMARK(BM_ReferenceLandmarkDrag)->Unit(benchmark::kMillisecond)->UseManualTime();

// The options and view the analysis preview is built from, as the window builds them.
ReferenceView benchReferenceView(const PhotoRecord& photo) {
    ReferenceView view;
    view.camera = photo.camera;
    view.image = loadRefImage(photo.imagePath.toStdString(), 3);
    return view;
}

void BM_ReferenceAnalysisPaint(benchmark::State& state) {
    ReferenceBench& bench = referenceBench();
    const auto host = bench.host();
    const auto window = benchReferenceWindow(*host);
    window->maskTintBox->setChecked(true);
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    window->photoView->render(&canvas); // the photo warm in the texture cache
    std::vector<double> paints;
    std::vector<double> previews;
    for (auto _ : state) {
        window->analysisKey.reset();
        QElapsedTimer clock;
        clock.start();
        window->photoView->render(&canvas);
        paints.push_back(millisecondsOf(clock));
        clock.restart();
        benchmark::DoNotOptimize(previewReferenceView(
            *bench.scalp, benchReferenceView(*window->currentPhoto()), {}, 0.0f));
        previews.push_back(millisecondsOf(clock));
        state.SetIterationTime(paints.back() / 1000.0);
    }
    state.counters["paint_ms"] = median(paints);
    state.counters["preview_ms"] = median(previews);
    state.counters["vsPreview"] = median(previews) > 0.0 ? median(paints) / median(previews) : 0.0;
}
BENCHMARK(BM_ReferenceAnalysisPaint)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ReferencePhotoImport(benchmark::State& state) {
    ReferenceBench& bench = referenceBench();
    const auto host = bench.host();
    std::vector<double> imports;
    std::vector<double> firstPreviews;
    std::vector<double> warmPreviews;
    const auto window = benchReferenceWindow(*host);
    window->maskTintBox->setChecked(true);
    QImage canvas(800, 600, QImage::Format_ARGB32_Premultiplied);
    int copy = 0;
    for (auto _ : state) {
        // A new file each time, so that the texture cache has not seen it.
        const QString path = bench.folder.filePath(QStringLiteral("import%1.jpg").arg(copy++));
        QFile::copy(bench.photoPath, path);
        QElapsedTimer clock;
        clock.start();
        const int index = window->importPhoto(path);
        imports.push_back(millisecondsOf(clock));
        if (index < 0) {
            state.SkipWithError(window->messageLabel->text().toStdString().c_str());
            break;
        }
        // Lined up with the bench camera, to preview it.
        PhotoRecord& photo = *window->currentPhoto();
        photo.camera = bench.camera;
        photo.linedUp = true;
        clock.restart();
        window->photoView->render(&canvas);
        firstPreviews.push_back(millisecondsOf(clock));
        window->analysisKey.reset();
        clock.restart();
        window->photoView->render(&canvas);
        warmPreviews.push_back(millisecondsOf(clock));
        state.SetIterationTime(imports.back() / 1000.0);
        window->removePhoto(index);
        QFile::remove(path);
    }
    state.counters["import_ms"] = median(imports);
    state.counters["firstPreview_ms"] = median(firstPreviews);
    state.counters["warmPreview_ms"] = median(warmPreviews);
    state.counters["firstVsWarm"] =
        median(warmPreviews) > 0.0 ? median(firstPreviews) / median(warmPreviews) : 0.0;
}
BENCHMARK(BM_ReferencePhotoImport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// --- Marker view and photo list ---

// Hosts one marker view with a QRhi of its own and fixed markers.
class MarkerBenchHost : public MarkerViewHost {
public:
    MarkerBenchHost() : rhi_(createOffscreenRhi()) {}
    const MarkerPairs& markers() const override { return pairs; }
    bool markersEnabled() const override { return enabled; }
    const std::optional<MarkerRef>& highlight() const override { return highlighted; }
    void setHighlight(const std::optional<MarkerRef>& next) override { highlighted = next; }
    std::size_t addMarker(int side, const MarkerPoint& point) override {
        return pairs.add(side, point);
    }
    std::vector<std::size_t> removeMarker(int, std::size_t) override { return {}; }
    void moveMarker(int, std::size_t, const MarkerPoint&, bool) override {}
    void markersChanged(bool) override {}
    QRhi* rhi() override { return rhi_.get(); }

    MarkerPairs pairs;
    bool enabled = true;
    std::optional<MarkerRef> highlighted;

private:
    std::unique_ptr<QRhi> rhi_;
};

// Markers spread over the bench scalp's grid, on side 0.
void spreadBenchMarkers(MarkerPairs& pairs, int count) {
    const int columns = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        const float x = (float(i % columns) + 0.5f) / float(columns);
        const float y = (float(i / columns) + 0.5f) / float(columns);
        pairs.add(0, {{-1, 0.0f, 0.0f}, {x, y, 0.0f}, 0});
    }
}

void BM_MarkerViewRender(benchmark::State& state) {
    MarkerBenchHost host;
    if (!host.rhi()) {
        state.SkipWithError("no QRhi");
        return;
    }
    const std::shared_ptr<const ScalpMesh> scalp = bench::uvGridScalp(317);
    std::vector<double> view, limit, hover;
    double hoverRenders = 0;
    {
        MarkerView marker(&host, 0, nullptr);
        marker.resize(640, 480);
        marker.setMesh(scalp);
        spreadBenchMarkers(host.pairs, 100);
        marker.grab();
        // The limit: the same frame on a renderer of the same settings, read back.
        GroomRenderer renderer;
        renderer.setLookdev(false);
        renderer.background = QColor(46, 48, 53);
        renderer.setScalp(scalp);
        OffscreenTarget target(QSize(640, 480), host.rhi(), 4);
        target.render(renderer, marker.camera(), true);
        for (auto _ : state) {
            // The mesh image alone; the markers are timed as the hover below.
            host.enabled = false;
            marker.camera().orbit(1.0f, 0.0f);
            marker.invalidate();
            QElapsedTimer clock;
            clock.start();
            marker.grab();
            view.push_back(millisecondsOf(clock));
            host.enabled = true;
            clock.restart();
            benchmark::DoNotOptimize(target.render(renderer, marker.camera(), true).image);
            limit.push_back(millisecondsOf(clock));
            // Hovering repaints the kept image and the markers only.
            host.highlighted = MarkerRef{0, std::size_t(view.size() % 100)};
            const uint64_t rendersBefore = marker.renderCount();
            clock.restart();
            marker.grab();
            hover.push_back(millisecondsOf(clock));
            hoverRenders += double(marker.renderCount() - rendersBefore);
            state.SetIterationTime(view.back() / 1e3);
        }
        renderer.releaseResources();
    }
    state.counters["view_ms"] = median(view);
    state.counters["limit_ms"] = median(limit);
    state.counters["vsLimit"] = median(limit) > 0.0 ? median(view) / median(limit) : 0.0;
    state.counters["hover_ms"] = median(hover);
    state.counters["hoverRenders"] = hoverRenders;
    state.counters["hoverVsRender"] = median(view) > 0.0 ? median(hover) / median(view) : 0.0;
}
BENCHMARK(BM_MarkerViewRender)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_PickMarker(benchmark::State& state) {
    MarkerBenchHost host;
    MarkerView marker(&host, 0, nullptr);
    marker.resize(640, 480);
    marker.setMesh(bench::uvGridScalp(64));
    spreadBenchMarkers(host.pairs, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(marker.pickMarker(QPointF(320.5, 240.5), 10.0f));
}
BENCHMARK(BM_PickMarker)->Unit(benchmark::kMicrosecond);

// 20 photos of 200 landmark pairs and 50 flow arrows of 12 points each, lined up.
PhotoList benchPhotoList() {
    PhotoList list;
    for (int p = 0; p < 20; ++p) {
        PhotoRecord photo;
        photo.name = QString("photo %1").arg(p);
        photo.imagePath = QString("/photos/photo%1.jpg").arg(p);
        photo.width = 4000;
        photo.height = 3000;
        PhotoAnnotations annotations;
        for (int i = 0; i < 200; ++i) {
            annotations.landmarks.add(0, photoPoint(float(10 * i), float(7 * i)));
            annotations.landmarks.add(1, {{-1, 0.0f, 0.0f}, {0.01f * i, 0.5f, -0.002f * i}, 0});
        }
        for (int a = 0; a < 50; ++a) {
            FlowArrow arrow;
            for (int k = 0; k < 12; ++k)
                arrow.points.push_back({float(20 * a + k), float(15 * k)});
            annotations.flowArrows.push_back(std::move(arrow));
        }
        photo.state.load(std::move(annotations));
        photo.camera.focalPx = 3200.0;
        photo.camera.position = {0.0, 0.5, 4.0};
        photo.linedUp = true;
        list.photos.push_back(std::move(photo));
    }
    return list;
}

void BM_PhotoListReadWrite(benchmark::State& state) {
    const PhotoList list = benchPhotoList();
    std::vector<double> write, read, documentRead;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::string text = writePhotoList(list);
        write.push_back(millisecondsOf(clock));
        clock.restart();
        const PhotoListRead back = readPhotoList(text);
        read.push_back(millisecondsOf(clock));
        clock.restart();
        const PhotoListRead document = readPhotoListDocument(text);
        documentRead.push_back(millisecondsOf(clock));
        if (back.list.photos.size() != list.photos.size() ||
            document.list.photos.size() != list.photos.size() ||
            writePhotoList(back.list) != text) {
            state.SkipWithError("the photo list did not read back");
            break;
        }
        state.SetIterationTime((write.back() + read.back()) / 1e3);
    }
    state.counters["write_ms"] = median(write);
    state.counters["read_ms"] = median(read);
    state.counters["documentRead_ms"] = median(documentRead);
}
BENCHMARK(BM_PhotoListReadWrite)->Unit(benchmark::kMillisecond)->UseManualTime();

// The bench groom of 200,000 strands on the line path, its kept offscreen view at 1280 x 720.
std::unique_ptr<MainWindow> offscreenBenchWindow() {
    auto window = std::make_unique<MainWindow>();
    window->views().displayPage->pointBudgetSlider()->setValue(1000000);
    window->parts().viewSettings.setLookdev(false);
    window->setDocument(benchGroom(400, 500));
    return window;
}

void BM_OffscreenFrameKeptView(benchmark::State& state) {
    const QSize size(1280, 720);
    const std::unique_ptr<MainWindow> window = offscreenBenchWindow();
    if (!window->parts().offscreen.prepare(size)) {
        state.SkipWithError("no offscreen device");
        return;
    }
    // The bare limit: a target and a renderer of their own loaded once with the same frame.
    OffscreenTarget target(size, nullptr, 1);
    GroomRenderer bare;
    bare.setLookdev(false);
    GroomDocument& document = *window->document();
    const EvaluationResult& result = document.session().lastResult();
    bare.setScalp(result.scalp);
    bare.setHair(result.strands, result.strandsRevision, {});
    document.displayBuilder().invalidateAll();
    bare.setDisplayFrame(document.updateDisplay(window->shown().display));
    window->refreshDisplay();
    const OrbitCamera camera = window->views().viewport->camera();
    window->parts().offscreen.renderFrame(false);
    target.render(bare, camera, false);
    std::vector<double> kept;
    std::vector<double> limit;
    for (auto _ : state) {
        const OffscreenResult frame = window->parts().offscreen.renderFrame(false);
        const OffscreenResult bareFrame = target.render(bare, camera, false);
        kept.push_back(frame.msPerFrame);
        limit.push_back(bareFrame.msPerFrame);
        state.SetIterationTime(frame.msPerFrame / 1e3);
    }
    bare.releaseResources();
    state.counters["kept_ms"] = median(kept);
    state.counters["bare_ms"] = median(limit);
    state.counters["vsBare"] = median(limit) > 0.0 ? median(kept) / median(limit) : 0.0;
}
BENCHMARK(BM_OffscreenFrameKeptView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_RenderOffscreenOnce(benchmark::State& state) {
    const QSize size(1280, 720);
    const std::unique_ptr<MainWindow> window = offscreenBenchWindow();
    std::vector<double> once;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(
            window->parts().offscreen.render(size, 1, nullptr, nullptr, nullptr, nullptr, nullptr));
        once.push_back(millisecondsOf(clock));
        state.SetIterationTime(once.back() / 1e3);
    }
    state.counters["once_ms"] = median(once);
}
BENCHMARK(BM_RenderOffscreenOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_RefreshDisplayColorMode(benchmark::State& state) {
    auto window = std::make_unique<MainWindow>();
    window->views().displayPage->pointBudgetSlider()->setValue(1000000);
    window->parts().viewSettings.setLookdev(false);
    window->setDocument(benchGroom(1000, 1000));
    GroomDocument& document = *window->document();
    std::vector<double> throughWindow;
    std::vector<double> alone;
    QComboBox& colorMode = *window->views().displayPage->colorModeCombo();
    int mode = 3;
    for (auto _ : state) {
        // As the Display page's control sets it: its handler refreshes the display.
        mode = mode == 3 ? 4 : 3;
        QElapsedTimer clock;
        clock.start();
        colorMode.setCurrentIndex(mode);
        throughWindow.push_back(millisecondsOf(clock));
        state.SetIterationTime(throughWindow.back() / 1e3);

        DisplaySettings display = window->shown().display;
        display.colorMode = mode == 3 ? 4 : 3;
        clock.restart();
        benchmark::DoNotOptimize(document.updateDisplay(display));
        alone.push_back(millisecondsOf(clock));
        // The builder back at the window's settings, so that the next change is one for both.
        document.updateDisplay(window->shown().display);
    }
    state.counters["window_ms"] = median(throughWindow);
    state.counters["display_ms"] = median(alone);
    state.counters["vsDisplay"] = median(alone) > 0.0 ? median(throughWindow) / median(alone) : 0.0;
}
BENCHMARK(BM_RefreshDisplayColorMode)->Unit(benchmark::kMillisecond)->UseManualTime();

// The offscreen bench window on a groom with a Noise "noise" between the resample and the
// colour.
std::unique_ptr<MainWindow> noiseBenchWindow() {
    auto window = std::make_unique<MainWindow>();
    window->views().displayPage->pointBudgetSlider()->setValue(1000000);
    window->parts().viewSettings.setLookdev(false);
    GroomFile file = benchGroom(400, 500)->currentFile();
    nlohmann::json graph = nlohmann::json::parse(file.graph);
    graph["nodes"].push_back({{"name", "noise"}, {"type", "Noise"}});
    for (nlohmann::json& connection : graph["connections"])
        if (connection["from"] == "resample" && connection["to"] == "color")
            connection["to"] = "noise";
    graph["connections"].push_back({{"from", "noise"}, {"to", "color"}, {"input", "strands"}});
    file.graph = graph.dump();
    window->setDocument(std::make_unique<GroomDocument>(std::move(file), std::string()));
    return window;
}

constexpr int dragBenchSteps = 4;

// benchmarkDrag of 4 steps of noise.amplitude at 1280 x 720, beside the same setParam,
// refresh(true) and renderOffscreenFrame(false) calls (with the warm-up frame and the release)
// made directly (drag_ms and direct_ms a step, vsDirect; goal vsDirect <= 1.02).
void BM_DragBenchmarkStep(benchmark::State& state) {
    const QSize size(1280, 720);
    const std::unique_ptr<MainWindow> window = noiseBenchWindow();
    if (!window->parts().offscreen.prepare(size)) {
        state.SkipWithError("no offscreen device");
        return;
    }
    GroomDocument& document = *window->document();
    std::vector<double> drag;
    std::vector<double> direct;
    double from = 0.1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmarkDrag(*window, "noise", "amplitude", from, from + 0.2, dragBenchSteps, size);
        drag.push_back(millisecondsOf(clock) / dragBenchSteps);
        state.SetIterationTime(drag.back() / 1e3);

        from += 0.01;
        clock.restart();
        const nlohmann::json before = document.paramValue("noise", "amplitude");
        window->parts().offscreen.renderFrame(false);
        for (int i = 0; i < dragBenchSteps; ++i) {
            document.setParam("noise", "amplitude",
                              from + 0.2 * double(i) / double(dragBenchSteps - 1), false);
            window->refresh(true);
            window->parts().offscreen.renderFrame(false);
        }
        document.recordParamChange("noise", "amplitude", before,
                                   document.paramValue("noise", "amplitude"));
        window->refresh(true);
        window->parts().offscreen.renderFrame(false);
        window->refreshUndoRedo();
        direct.push_back(millisecondsOf(clock) / dragBenchSteps);
        from += 0.01;
    }
    state.counters["drag_ms"] = median(drag);
    state.counters["direct_ms"] = median(direct);
    state.counters["vsDirect"] = median(direct) > 0.0 ? median(drag) / median(direct) : 0.0;
}
BENCHMARK(BM_DragBenchmarkStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// A stroke across the middle of the view: 1280 x 720 from (480, 360) in steps of 40.
std::vector<QPointF> benchStrokePoints(int count) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(480.0 + 40.0 * i, 360.0);
    return points;
}

// benchmarkStroke of a 1 + 4 point comb stroke at 1280 x 720, per dab, beside the
// same press, moves each with refresh(true) and renderOffscreenFrame(false), release,
// guidesChanged and frame made directly through the brush session (stroke_ms and direct_ms a
// dab, vsDirect; goal vsDirect <= 1.05).
void BM_ScriptedDab(benchmark::State& state) {
    const QSize size(1280, 720);
    const std::unique_ptr<MainWindow> window = noiseBenchWindow();
    if (!window->parts().offscreen.prepare(size)) {
        state.SkipWithError("no offscreen device");
        return;
    }
    window->frameAll();
    window->setBrushSetting("mode=comb");
    window->setBrushSetting("maskbyscalp=off");
    const std::vector<QPointF> points = benchStrokePoints(5);
    const int dabs = int(points.size()) - 1;
    std::vector<double> stroke;
    std::vector<double> direct;
    BrushSession& brush = window->brushSession();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmarkStroke(*window, points, size, false, false);
        stroke.push_back(millisecondsOf(clock) / dabs);
        state.SetIterationTime(stroke.back() / 1e3);

        clock.restart();
        window->parts().offscreen.prepare(size);
        window->parts().offscreen.renderFrame(false);
        window->startCommit();
        setBrushView(brush, window->views().viewport->camera(), size.width(), size.height());
        brush.press(points.front(), 1.0f, 0);
        window->refresh(true);
        window->parts().offscreen.renderFrame(false);
        for (int i = 1; i <= dabs; ++i) {
            brush.move(points[std::size_t(i)], 1.0f);
            window->refresh(true);
            window->parts().offscreen.renderFrame(false);
        }
        brush.release();
        window->guidesChanged();
        window->parts().offscreen.renderFrame(false);
        window->views().viewport->syncBrushView();
        direct.push_back(millisecondsOf(clock) / dabs);
    }
    state.counters["stroke_ms"] = median(stroke);
    state.counters["direct_ms"] = median(direct);
    state.counters["vsDirect"] = median(direct) > 0.0 ? median(stroke) / median(direct) : 0.0;
}
BENCHMARK(BM_ScriptedDab)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// benchmarkOrbit of 60 frames at 1280 x 720 on the line path (fps).
void BM_OrbitBenchmark(benchmark::State& state) {
    const std::unique_ptr<MainWindow> window = noiseBenchWindow();
    double fps = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        fps = benchmarkOrbit(*window, QSize(1280, 720), 60);
        state.SetIterationTime(millisecondsOf(clock) / 1e3);
    }
    if (fps <= 0.0)
        state.SkipWithError("no offscreen device");
    state.counters["fps"] = fps;
}
BENCHMARK(BM_OrbitBenchmark)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The live benchmark's frame handler's own bookkeeping, a frame, on a run whose lists already
// hold 10,000 measured frames, every frame seeing a hair update (frame_ms; goal under 0.05 ms).
void BM_LiveFrameBookkeeping(benchmark::State& state) {
    LiveBenchmarkProgress progress = liveBenchmarkProgress(1 << 30);
    LiveFrameReadings readings;
    readings.renderMs = 2.5;
    readings.evaluateMs = 11.0;
    readings.dabMs = 4.0;
    readings.gpuMs = 1.5;
    readings.gpuPreviewDrew = true;
    readings.workerDabMs = 30.0;
    for (int frame = 0; frame < 10010; ++frame) {
        ++readings.hairUpdates;
        recordLiveFrame(progress, readings);
    }
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        ++readings.hairUpdates;
        benchmark::DoNotOptimize(recordLiveFrame(progress, readings));
    }
    state.counters["frame_ms"] = millisecondsOf(clock) / double(state.iterations());
}
BENCHMARK(BM_LiveFrameBookkeeping)->Unit(benchmark::kMicrosecond)->Iterations(100000);

// The element at index min(count x 95 / 100, count - 1) of a sorted copy.
double p95Of(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() * 95 / 100, values.size() - 1)];
}

// A window on 1,000,000 strands grown Interpolate -> Clump -> Curl -> Noise from guides of 16
// points on the 2 x 2 plane, its point budget lifted, dabs evaluated by its dab runner.
std::unique_ptr<MainWindow> millionStrandWindow() {
    auto window = std::make_unique<MainWindow>();
    window->views().displayPage->pointBudgetSlider()->setValue(20000);
    window->parts().viewSettings.setLookdev(false);
    // The dabs go to the dab runner only while no GPU preview takes them.
    window->parts().viewSettings.setGpuPreview(false);
    window->setAsyncDabs(true);
    const std::shared_ptr<ScalpMesh> plane = bench::interpolatePlane();
    GroomFile file;
    file.scalp = plane;
    file.hierarchy = bench::interpolateGuideData(*plane);
    file.graph = bench::interpolateGraph(1000000, 0.0, bench::GrownChain::sampled);
    window->setDocument(std::make_unique<GroomDocument>(std::move(file), std::string()));
    window->frameAll();
    return window;
}

constexpr int offThreadBenchDabs = 20;

// One comb stroke of 1 + 41 moves at 1280 x 720 on the million-strand window, alternating two
// kinds of dab: from the viewport's strokeDabbed through the dab runner to landDabs adopting
// the chained evaluation (the landing refresh after the adoption left out), and the floor,
// the same dab's detachChainedEvaluation, runChained at the runner's thread count and
// adoptChainedEvaluation called directly. Median and p95 over 20 dabs each (dab_ms, dabP95_ms,
// floor_ms, floorP95_ms, vsFloor, threads, strands, points; goals at 8 threads dab_ms <= 100
// and vsFloor <= 1.2).
void BM_OffThreadDab(benchmark::State& state) {
    const std::unique_ptr<MainWindow> window = millionStrandWindow();
    GroomDocument& document = *window->document();
    GroomSession& session = document.session();
    BrushSession& brush = window->brushSession();
    Viewport& viewport = *window->views().viewport;
    window->setBrushSetting("mode=comb");
    window->setBrushSetting("maskbyscalp=off");
    window->setBrushSetting("radius=200");
    const std::size_t threads = std::size_t(window->lender().dabRunner().threadCount);
    std::vector<double> dab;
    std::vector<double> floor;
    for (auto _ : state) {
        setBrushView(brush, viewport.camera(), 1280, 720);
        QPointF point(420.0, 360.0);
        if (!brush.press(point, 1.0f, 0)) {
            state.SkipWithError(brush.error.c_str());
            return;
        }
        Q_EMIT viewport.strokeStarted();
        // The first dab goes to the dab runner too (after a commit under way): the measured
        // dabs start once it has landed, so that none of them is queued behind it.
        point.rx() += 10.0;
        brush.move(point, 1.0f);
        Q_EMIT viewport.strokeDabbed();
        while (window->lender().commitRunner().currentJob() ||
               window->lender().dabRunner().currentJob())
            QCoreApplication::processEvents();
        for (int i = 0; i < 2 * offThreadBenchDabs; ++i) {
            point.rx() += 10.0;
            brush.move(point, 1.0f);
            QElapsedTimer clock;
            clock.start();
            if (i % 2 == 0) {
                const uint64_t landed = window->refreshReadings().dabsLanded;
                const uint64_t started = window->lender().dabRunner().jobsStarted();
                Q_EMIT viewport.strokeDabbed();
                if (window->lender().dabRunner().jobsStarted() == started) {
                    state.SkipWithError("the dab ran on the user-interface thread");
                    return;
                }
                while (window->refreshReadings().dabsLanded == landed)
                    QCoreApplication::processEvents();
                dab.push_back(millisecondsOf(clock) - window->refreshReadings().lastDabRefreshMs);
                continue;
            }
            EvaluationRequest request = window->viewRequest();
            request.time = document.currentTime;
            document.scene->setTime(document.currentTime);
            const std::shared_ptr<DetachedEvaluation> job =
                session.detachChainedEvaluation(request);
            if (!job) {
                state.SkipWithError("the dab has no chained evaluation");
                return;
            }
            runWithThreads(
                threads,
                [](void* evaluation) {
                    static_cast<DetachedEvaluation*>(evaluation)->runChained();
                },
                job.get());
            // The stroke's edited guides stay, as the window's landing keeps them.
            const std::shared_ptr<const GuideHierarchy> edited = session.editedHierarchy();
            const bool editedFinal = session.editedHierarchyFinal();
            session.adoptChainedEvaluation(*job);
            if (edited)
                session.setEditedHierarchy(edited, editedFinal);
            floor.push_back(millisecondsOf(clock));
        }
        brush.release();
        window->guidesChanged();
        state.SetIterationTime(median(dab) / 1e3);
    }
    const StrandSet* strands = session.lastResult().strands.get();
    state.counters["dab_ms"] = median(dab);
    state.counters["dabP95_ms"] = p95Of(dab);
    state.counters["floor_ms"] = median(floor);
    state.counters["floorP95_ms"] = p95Of(floor);
    state.counters["vsFloor"] = median(floor) > 0.0 ? median(dab) / median(floor) : 0.0;
    state.counters["threads"] = double(threads);
    state.counters["strands"] = strands ? double(strands->strandCount()) : 0.0;
    state.counters["points"] = strands ? double(strands->pointCount()) : 0.0;
}
BENCHMARK(BM_OffThreadDab)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_AddProps(benchmark::State& state) {
    constexpr int props = 6;
    constexpr int rays = 32;
    QTemporaryDir folder;
    std::vector<QString> paths;
    for (int k = 0; k < props; ++k) {
        paths.push_back(folder.filePath(QStringLiteral("prop%1.obj").arg(k)));
        windowtest::writeTextFile(paths.back().toStdString(),
                                  windowtest::sphereObj("prop" + std::to_string(k),
                                                        {1.5f * float(k), 0, 0}, 1.0f, 201, 250));
    }
    std::vector<double> addMs(props, 0.0);
    std::vector<double> passMs(props, 0.0);
    for (auto _ : state) {
        MainWindow window;
        for (int k = 0; k < props; ++k) {
            QElapsedTimer clock;
            clock.start();
            if (!window.parts().props.addProp(paths[size_t(k)], "", rays)) {
                state.SkipWithError(window.lastMessage().toStdString().c_str());
                return;
            }
            addMs[size_t(k)] = millisecondsOf(clock);
            std::vector<std::shared_ptr<const ScalpMesh>> occluders;
            for (const std::shared_ptr<Surface>& surface : window.shown().surfaces)
                occluders.push_back(surface->mesh);
            const SceneBounds bounds = window.sceneBounds();
            const Vec3f extent = bounds.max - bounds.min;
            const float distance =
                0.5f * std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
            clock.restart();
            for (const std::shared_ptr<Surface>& surface : window.shown().surfaces)
                benchmark::DoNotOptimize(
                    vertexOcclusion(*surface->mesh, occluders, rays, distance));
            passMs[size_t(k)] = millisecondsOf(clock);
        }
    }
    double adds = 0.0;
    double passes = 0.0;
    for (int k = 0; k < props; ++k) {
        state.counters["add" + std::to_string(k + 1) + "_ms"] = addMs[size_t(k)];
        state.counters["passes" + std::to_string(k + 1) + "_ms"] = passMs[size_t(k)];
        adds += addMs[size_t(k)];
        passes += passMs[size_t(k)];
    }
    state.counters["vsPasses"] = passes > 0.0 ? adds / passes : 0.0;
    state.counters["add6VsAdd1"] = addMs[0] > 0.0 ? addMs[props - 1] / addMs[0] : 0.0;
}
BENCHMARK(BM_AddProps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveImage(benchmark::State& state) {
    auto window = benchWindow();
    window->parts().viewSettings.setLookdev(false);
    window->views().viewport->setFixedSize(1920, 1080);
    window->resize(2400, 1300);
    window->show();
    for (int k = 0; k < 50 && window->views().viewport->size() != QSize(1920, 1080); ++k)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The first offscreen render compiles the pipelines: neither side pays for it.
    window->parts().offscreen.render(QSize(1920, 1080), 1, nullptr, nullptr, nullptr, nullptr,
                                     nullptr);
    QTemporaryDir folder;
    const QString path = folder.filePath("view.png");
    std::vector<double> save;
    std::vector<double> render;
    std::vector<double> write;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!window->parts().imageSave.save(path)) {
            state.SkipWithError(window->lastMessage().toStdString().c_str());
            return;
        }
        // The save draws a frame a turn and writes on a worker: it holds the session until it
        // ends, so the direct render waits for it.
        std::optional<ImageSaveRun::Outcome> outcome;
        QEventLoop ended;
        QObject::connect(window->parts().imageSave.run(), &ImageSaveRun::finished, &ended,
                         [&](ImageSaveRun::Outcome o) {
                             outcome = o;
                             ended.quit();
                         });
        ended.exec();
        if (outcome != ImageSaveRun::Outcome::written) {
            state.SkipWithError(window->lastMessage().toStdString().c_str());
            return;
        }
        save.push_back(millisecondsOf(clock));
        clock.restart();
        const QImage image = window->parts().offscreen.render(
            window->views().viewport->size() * window->views().viewport->devicePixelRatioF(), 1,
            nullptr, nullptr, nullptr, nullptr, nullptr);
        render.push_back(millisecondsOf(clock));
        clock.restart();
        image.save(folder.filePath("direct.png"));
        write.push_back(millisecondsOf(clock));
        state.SetIterationTime(save.back() / 1000.0);
    }
    state.counters["save_ms"] = median(save);
    state.counters["render_ms"] = median(render);
    state.counters["write_ms"] = median(write);
    state.counters["overRenderVsWrite"] =
        median(write) > 0.0 ? (median(save) - median(render)) / median(write) : 0.0;
}
BENCHMARK(BM_SaveImage)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace velloran::app
