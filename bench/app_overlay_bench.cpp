// The overlay host offscreen, one thread. BM_HostRelayout is a relayout of the host at 1920x1080
// in Groom mode with every control, three floating panels (Maps, Brush, Help) and the look card
// placed, run by an unchanged `setNodeCount`; beside it, a QVBoxLayout of as many widgets
// invalidated and activated. BM_BrushRailFrame and BM_PanelRailFrame are one animation frame
// of each rail (the animation's time set, the rail relaid out), beside a box layout of as many
// widgets. frame_ms is the 60 Hz frame (16.7 ms) all must fit in; moved counts the widgets a
// relayout with nothing changed moved (the goal is 0). Goals: host relayout within 1 ms and 2
// times the box layout; a rail frame within 0.1 ms.
#include "app/overlay/BrushRail.h"
#include "app/overlay/OverlayHost.h"
#include "app/overlay/PanelRail.h"
#include "app/ui/RoundButton.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace velloran::app {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the move and resize events of every watched widget.
class GeometryCounter : public QObject {
public:
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            ++events;
        return false;
    }
};

// Seconds per call of a box layout of `count` plain widgets, invalidated and activated.
double boxLayoutSeconds(int count, int calls) {
    QWidget box;
    auto* layout = new QVBoxLayout(&box);
    for (int i = 0; i < count; ++i)
        layout->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
    box.resize(400, 30 * count);
    box.show();
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        layout->invalidate();
        layout->activate();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

void reportAgainstBox(benchmark::State& state, double seconds, long long calls, int widgets) {
    const double own = seconds / double(calls);
    const double box = boxLayoutSeconds(widgets, 200);
    state.counters["own_ms"] = own * 1e3;
    state.counters["box_ms"] = box * 1e3;
    state.counters["ratio"] = own / box;
    state.counters["frame_ms"] = 1000.0 / 60.0;
    state.counters["widgets"] = widgets;
}

QWidget* panelContent(int rows) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (int i = 0; i < rows; ++i)
        layout->addWidget(new QLabel(QStringLiteral("setting %1").arg(i)));
    return content;
}

void BM_HostRelayout(benchmark::State& state) {
    OverlayHost host(new QWidget);
    host.resize(1920, 1080);
    host.setDocumentState(QStringLiteral("bench.groom"), true);
    host.setBrushMode("comb", false);
    host.addPanel(2, QStringLiteral("Maps"), Qt::yellow, panelContent(12));
    host.addPanel(6, QStringLiteral("Brush"), Qt::blue, panelContent(12));
    host.addPanel(8, QStringLiteral("Help"), Qt::white, panelContent(6));
    for (const int slot : {2, 6, 8})
        host.setPanelVisible(slot, true);
    host.show();
    host.setNodeCount(12);
    QApplication::processEvents();

    GeometryCounter counter;
    const QList<QWidget*> widgets = host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* widget : widgets)
        widget->installEventFilter(&counter);
    const auto start = Clock::now();
    long long calls = 0;
    for (auto _ : state) {
        host.setNodeCount(12);
        ++calls;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    reportAgainstBox(state, seconds, calls, static_cast<int>(widgets.size()));
    state.counters["moved"] = counter.events;
}
BENCHMARK(BM_HostRelayout)->Unit(benchmark::kMicrosecond);

// One frame: the animation's time alternates between two points of the expansion.
void railFrames(benchmark::State& state, QVariantAnimation* animation, int widgets) {
    animation->setCurrentTime(40);
    const auto start = Clock::now();
    long long calls = 0;
    for (auto _ : state) {
        animation->setCurrentTime(calls % 2 ? 40 : 80);
        ++calls;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    reportAgainstBox(state, seconds, calls, widgets);
}

void BM_BrushRailFrame(benchmark::State& state) {
    QWidget parent;
    auto* rail = new BrushRail(&parent);
    parent.resize(400, 1100);
    parent.show();
    rail->setExpanded(true, true);
    rail->animation()->pause();
    railFrames(state, rail->animation(), rail->itemCount());
}
BENCHMARK(BM_BrushRailFrame)->Unit(benchmark::kMicrosecond);

void BM_PanelRailFrame(benchmark::State& state) {
    QWidget parent;
    auto* rail = new PanelRail(&parent);
    for (const char* label : {"Guide groups", "Node List", "Maps", "Correctives", "Look Settings",
                              "Display", "Frame all"}) {
        auto* button = new RoundButton;
        button->setDiameter(48);
        button->resize(48, 48);
        rail->addButton(button, QString::fromUtf8(label));
    }
    rail->setAnchor(1896, 300);
    parent.resize(1920, 1080);
    parent.show();
    rail->setExpanded(true, true);
    rail->animation()->pause();
    railFrames(state, rail->animation(), 7);
}
BENCHMARK(BM_PanelRailFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace velloran::app
