// The theme accessors widgets call while painting, in playful (a glass theme: fixed colours after
// the glass flag) and charcoal (colours read and resolved from the theme), beside reading one
// colour literal (QColor::fromString), which every accessor of charcoal ends in; the style sheet
// built once; one 80-byte log line beside writing and flushing the same bytes to a file; a tinted
// icon from the cache beside rendering and tinting it; a brush rail repainted beside as many of
// the toolkit's own push buttons in its Fusion style; and a panel of 40 value sliders repainted.
// Offscreen platform, one thread (the user-interface thread's work). The pairs are timed in turns
// within one row (counters such as accessor_ns or log_ns, literal_ns or write_ns, and ratio), as
// the machine is shared.
#include "app/ui/IconPixmaps.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/graphColors.h"
#include "app/ui/logFile.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeChoice.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmapCache>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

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

using BenchClock = std::chrono::steady_clock;

double nanoseconds(BenchClock::duration duration) {
    return std::chrono::duration<double, std::nano>(duration).count();
}

const QString combIcon = QStringLiteral(":/velloran/icons/velloran_comb.svg");

// A miss renders the SVG at 24 px for ratio 2 and tints it; a hit finds the tint's key.
void BM_TintedIconHitBesideMiss(benchmark::State& state) {
    const QColor tint(110, 164, 255);
    BenchClock::duration hits{};
    BenchClock::duration misses{};
    for (auto _ : state) {
        QPixmapCache::clear();
        const BenchClock::time_point start = BenchClock::now();
        benchmark::DoNotOptimize(tintedIcon(combIcon, tint, 24, 2));
        const BenchClock::time_point middle = BenchClock::now();
        benchmark::DoNotOptimize(tintedIcon(combIcon, tint, 24, 2));
        const BenchClock::time_point end = BenchClock::now();
        misses += middle - start;
        hits += end - middle;
    }
    const double calls = double(state.iterations());
    state.counters["hit_ns"] = nanoseconds(hits) / calls;
    state.counters["miss_ns"] = nanoseconds(misses) / calls;
    state.counters["ratio"] = double(misses.count()) / double(hits.count());
}
BENCHMARK(BM_TintedIconHitBesideMiss);

// The brush rail's buttons: 23 tools of 44 by 44, one checked, on both sides.
constexpr int railTools = 23;
const char* const railIcons[] = {"comb",  "length", "cut",   "curl", "smooth", "clump",
                                 "noise", "lift",   "twist", "part", "flow",   "paint"};

QString railIcon(int i) {
    return QStringLiteral(":/velloran/icons/velloran_%1.svg")
        .arg(QLatin1StringView(railIcons[i % std::size(railIcons)]));
}

std::unique_ptr<QWidget> velloranRail() {
    auto rail = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(rail.get());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* strip = new Segmented(rail.get());
    strip->setItems({{QStringLiteral("Guides"), theme::blue(), Qt::white, {}},
                     {QStringLiteral("Strands"), theme::blue(), Qt::white, {}},
                     {QStringLiteral("Maps"), theme::blue(), Qt::white, {}},
                     {QStringLiteral("All"), theme::blue(), Qt::white, {}}});
    strip->setSegmentHeight(26);
    layout->addWidget(strip);
    for (int i = 0; i < railTools; ++i) {
        auto* button = new RoundButton(rail.get());
        button->setIcon(railIcon(i), 20);
        button->setCheckable(true);
        button->setChecked(i == 2);
        button->setCheckedRing(theme::blueLight(), 2);
        button->setFixedSize(44, 44);
        layout->addWidget(button);
    }
    return rail;
}

std::unique_ptr<QWidget> fusionRail(QStyle* fusion) {
    auto rail = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(rail.get());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    for (int i = 0; i < railTools; ++i) {
        auto* button = new QPushButton(QIcon(railIcon(i)), QString(), rail.get());
        button->setStyle(fusion);
        button->setIconSize(QSize(20, 20));
        button->setCheckable(true);
        button->setChecked(i == 2);
        button->setFixedSize(44, 44);
        layout->addWidget(button);
    }
    rail->setStyle(fusion);
    return rail;
}

// Paints the widget and its children into the image, as the overlay's repaint does.
void repaint(QWidget& widget, QImage& image) {
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Both rails at the same size, painted in turns; every icon is cached after the first paint.
void BM_BrushRailBesideFusionButtons(benchmark::State& state) {
    useTheme(state);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QWidget> ours = velloranRail();
    const std::unique_ptr<QWidget> peer = fusionRail(fusion.get());
    const QSize size = ours->sizeHint().expandedTo(peer->sizeHint());
    ours->resize(size);
    peer->resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    repaint(*ours, image);
    repaint(*peer, image);
    BenchClock::duration oursTime{};
    BenchClock::duration peerTime{};
    for (auto _ : state) {
        const BenchClock::time_point start = BenchClock::now();
        repaint(*ours, image);
        const BenchClock::time_point middle = BenchClock::now();
        repaint(*peer, image);
        const BenchClock::time_point end = BenchClock::now();
        oursTime += middle - start;
        peerTime += end - middle;
    }
    const double calls = double(state.iterations());
    state.counters["rail_us"] = nanoseconds(oursTime) / calls / 1000;
    state.counters["fusion_us"] = nanoseconds(peerTime) / calls / 1000;
    state.counters["ratio"] = double(oursTime.count()) / double(peerTime.count());
}
BENCHMARK(BM_BrushRailBesideFusionButtons)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A parameter panel of 40 stacked sliders repainted; the time per iteration is one repaint.
void BM_ValueSliderPanel(benchmark::State& state) {
    useTheme(state);
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    layout->setSpacing(8);
    for (int i = 0; i < 40; ++i) {
        auto* slider = new ValueSlider(&panel);
        slider->setStacked(true);
        slider->setCaption(QStringLiteral("Parameter %1").arg(i));
        slider->setRange(0, 10);
        slider->setValue(i * 0.25);
        layout->addWidget(slider);
    }
    panel.resize(280, panel.sizeHint().height());
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        repaint(panel, image);
}
BENCHMARK(BM_ValueSliderPanel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran::app
