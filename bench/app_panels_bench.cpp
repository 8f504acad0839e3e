// The parameter panel offscreen, one thread (the user-interface thread's work), each case beside
// its peer or floor in the same row. BM_NoteRefresh is `rebuild`, which the main window calls on
// Scatter1 after every evaluation (live drags too), on a groom of Scatter1 and 20, 100 or 300
// probe nodes after it, beside parseGraphDocument and resolutionNote of the same graph text
// (the floor of the note the refresh makes) and a bare nlohmann::json::parse of it; notes_ms is
// the document's nodeNotes alone (a call the refresh makes, outside the floor), own_ratio the
// refresh without it over the floor.
// BM_ShowNode is `setNode`, a rows rebuild, for a node of 10 or 40 number parameters (and the
// built-in "affect", one row more), beside a QFormLayout of as many QDoubleSpinBox rows built and
// destroyed and one channelFlow call of the document (the report the header's notes read); both are
// laid out before the clock stops. Goals: the refresh within 1.2 times parse and note; the rows
// within 3 times the form plus one channelFlow call (budget_ratio at most 1).
#include "app/document/GroomDocument.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/panels/ExportPanel.h"
#include "app/panels/FrameScrubber.h"
#include "app/panels/GuidesPanel.h"
#include "app/panels/MapsPanel.h"
#include "app/panels/ParamPanel.h"
#include "app/panels/Timeline.h"
#include "app/ui/themeColors.h"
#include "brush/StrokeEdit.h"
#include "brush/graphJsonObject.h"
#include "brush/paintableMaps.h"
#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/PortValue.h"
#include "graph/readGraphJson.h"
#include "guides/Correctives.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace velloran::app {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double millisecondsOf(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A pass-through node of `count` number parameters of the usual kinds: fractions, angles,
// lengths with soft ranges, in two groups.
class NumbersProbeOp : public Operator {
public:
    explicit NumbersProbeOp(int count) : count_(count) {}
    std::string typeName() const override { return "Numbers" + std::to_string(count_); }
    std::vector<Port> inputs() const override { return {{"strands", PortType::Curves}}; }
    Port output() const override { return {"out", PortType::Curves}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>& inputs) override {
        return inputs.empty() ? PortValue{} : inputs[0];
    }
    std::vector<ParamSpec> paramSpecs() const override {
        static const char* const units[] = {"fraction", "angle", "length", ""};
        std::vector<ParamSpec> specs;
        for (int i = 0; i < count_; ++i) {
            ParamSpec spec = ParamSpec("value" + std::to_string(i), 0.5, "A number")
                                 .softRange(0.0, 2.0)
                                 .inGroup(i % 2 == 0 ? "Shape" : "Look");
            spec.unit = units[i % 4];
            specs.push_back(std::move(spec));
        }
        return specs;
    }

private:
    int count_;
};

void registerProbes() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int count : {10, 40})
            OperatorRegistry::instance().add(
                "Numbers" + std::to_string(count), OperatorInfo{"test", "", "", "", true},
                [count] { return std::make_unique<NumbersProbeOp>(count); });
    });
}

// Scalp1 -> Scatter1 -> `probes` probe nodes in a chain -> Output.
std::unique_ptr<GroomDocument> probeGroom(int probes, const std::string& type) {
    registerProbes();
    json nodes = json::array({{{"name", "Scalp1"}, {"type", "Scalp"}},
                              {{"name", "Scatter1"}, {"type", "Scatter"}},
                              {{"name", "Output"}, {"type", "Output"}}});
    json connections = json::array({{{"from", "Scalp1"}, {"to", "Scatter1"}, {"input", "scalp"}}});
    std::string previous = "Scatter1";
    for (int i = 1; i <= probes; ++i) {
        const std::string name = "Q" + std::to_string(i);
        nodes.push_back({{"name", name}, {"type", type}});
        connections.push_back({{"from", previous}, {"to", name}, {"input", "strands"}});
        previous = name;
    }
    connections.push_back({{"from", previous}, {"to", "Output"}, {"input", "strands"}});
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(scalp, "square.obj");
    const std::string refused = document->replaceGraph(
        json{{"version", 1}, {"nodes", nodes}, {"connections", connections}, {"output", "Output"}}
            .dump());
    if (!refused.empty())
        throw std::runtime_error("the probe graph was refused: " + refused);
    document->session().evaluateFrame({});
    return document;
}

// Argument: the probe nodes after Scatter1.
void BM_NoteRefresh(benchmark::State& state) {
    std::unique_ptr<GroomDocument> document = probeGroom(int(state.range(0)), "Numbers10");
    ParamPanel panel;
    panel.resize(340, 900);
    panel.setDocument(document.get());
    panel.setNode("Scatter1");
    panel.show();
    QCoreApplication::processEvents();
    const std::string text = document->graphJson.dump();
    Clock::duration refresh{};
    Clock::duration parseAndNote{};
    Clock::duration parse{};
    Clock::duration notes{};
    std::size_t noteBytes = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel.rebuild();
        const Clock::time_point middle = Clock::now();
        const GraphDocument graph = parseGraphDocument(text);
        noteBytes += graph.graph.resolutionNote(graph.nodeId("Scatter1"), true).size();
        const Clock::time_point peerEnd = Clock::now();
        benchmark::DoNotOptimize(json::parse(text));
        const Clock::time_point parseEnd = Clock::now();
        benchmark::DoNotOptimize(document->nodeNotes());
        const Clock::time_point end = Clock::now();
        refresh += middle - start;
        parseAndNote += peerEnd - middle;
        parse += parseEnd - peerEnd;
        notes += end - parseEnd;
    }
    benchmark::DoNotOptimize(noteBytes);
    const double runs = double(state.iterations());
    state.counters["refresh_ms"] = millisecondsOf(refresh) / runs;
    state.counters["parse_note_ms"] = millisecondsOf(parseAndNote) / runs;
    state.counters["json_parse_ms"] = millisecondsOf(parse) / runs;
    state.counters["notes_ms"] = millisecondsOf(notes) / runs;
    state.counters["ratio"] = double(refresh.count()) / double(parseAndNote.count());
    state.counters["own_ratio"] = double((refresh - notes).count()) / double(parseAndNote.count());
}
BENCHMARK(BM_NoteRefresh)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// Argument: the number parameters of the node shown.
void BM_ShowNode(benchmark::State& state) {
    const int count = int(state.range(0));
    std::unique_ptr<GroomDocument> document = probeGroom(1, "Numbers" + std::to_string(count));
    QWidget host;
    host.resize(400, 900);
    host.show();
    auto* panel = new ParamPanel(&host);
    panel->setGeometry(0, 0, 340, 900);
    panel->setDocument(document.get());
    panel->show();
    QCoreApplication::processEvents();
    panel->setNode("Q1");
    const int rowCount = int(panel->rows().size());
    if (rowCount != count + 1) {
        state.SkipWithError("the probe node has not its rows");
        return;
    }
    Clock::duration rows{};
    Clock::duration form{};
    Clock::duration flow{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel->setNode("Q1");
        QCoreApplication::processEvents();
        const Clock::time_point middle = Clock::now();
        {
            auto* peer = new QWidget(&host);
            peer->setGeometry(0, 0, 340, 900);
            auto* layout = new QFormLayout(peer);
            for (int i = 0; i < rowCount; ++i) {
                auto* box = new QDoubleSpinBox(peer);
                box->setRange(0.0, 2.0);
                box->setValue(0.5);
                layout->addRow(QStringLiteral("Value %1").arg(i), box);
            }
            peer->show();
            QCoreApplication::processEvents();
            delete peer;
        }
        const Clock::time_point flowStart = Clock::now();
        benchmark::DoNotOptimize(document->channelFlow());
        const Clock::time_point end = Clock::now();
        rows += middle - start;
        form += flowStart - middle;
        flow += end - flowStart;
    }
    const double runs = double(state.iterations());
    state.counters["rows_ms"] = millisecondsOf(rows) / runs;
    state.counters["form_ms"] = millisecondsOf(form) / runs;
    state.counters["channel_flow_ms"] = millisecondsOf(flow) / runs;
    state.counters["ratio"] = double(rows.count()) / double(form.count());
    state.counters["budget_ratio"] = double(rows.count()) / double(3 * form.count() + flow.count());
}
BENCHMARK(BM_ShowNode)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// BM_MapsRefresh is the Maps panel's `refresh`, which the main window calls after every graph
// change, on a groom of 100 nodes (Scalp1, Scatter1, a chain of Length and Width nodes, Output)
// and 20 vertex maps, its layout and repaint included, beside one nlohmann::json::parse of the
// graph text plus the document's maps() (parse_maps_ms, the floor; maps_ms is maps() alone), and
// beside the seven graphNodeOfType calls that parse the text once per paintable setting
// (seven_lookups_ms). Goal: ratio (refresh over the floor) at most 2.
void BM_MapsRefresh(benchmark::State& state) {
    json nodes = json::array(
        {{{"name", "Scalp1"}, {"type", "Scalp"}}, {{"name", "Scatter1"}, {"type", "Scatter"}}});
    json connections = json::array({{{"from", "Scalp1"}, {"to", "Scatter1"}, {"input", "scalp"}}});
    std::string previous = "Scatter1";
    for (int i = 1; i <= 97; ++i) {
        const std::string name = (i % 2 ? "Length" : "Width") + std::to_string(i);
        nodes.push_back({{"name", name}, {"type", i % 2 ? "Length" : "Width"}});
        connections.push_back({{"from", previous}, {"to", name}, {"input", "strands"}});
        previous = name;
    }
    nodes.push_back({{"name", "Output"}, {"type", "Output"}});
    connections.push_back({{"from", previous}, {"to", "Output"}, {"input", "strands"}});
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x)
            points.push_back({float(x), 0.0f, float(z)});
    for (int z = 0; z + 1 < 32; ++z)
        for (int x = 0; x + 1 < 32; ++x) {
            const int a = z * 32 + x;
            triangles.push_back({a, a + 32, a + 1});
            triangles.push_back({a + 1, a + 32, a + 33});
        }
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(
        std::make_shared<ScalpMesh>(std::move(points), std::move(triangles)), "grid.obj");
    const std::string refused = document->replaceGraph(
        json{{"version", 1}, {"nodes", nodes}, {"connections", connections}, {"output", "Output"}}
            .dump());
    if (!refused.empty()) {
        state.SkipWithError(("the maps graph was refused: " + refused).c_str());
        return;
    }
    for (int i = 0; i < 20; ++i)
        if (!document
                 ->createMap("map" + std::to_string(i), "vertices", i % 4 == 0, 0.5f, 16,
                             {0.5f, 0.5f, 0.5f, 1.0f})
                 .empty()) {
            state.SkipWithError("a map was refused");
            return;
        }
    MapsPanel panel;
    panel.resize(380, 900);
    panel.setDocument(document.get());
    panel.selectMap("map7");
    panel.show();
    QCoreApplication::processEvents();
    const std::string text = document->graphJson.dump();
    Clock::duration refresh{};
    Clock::duration floor{};
    Clock::duration lookups{};
    Clock::duration mapsOnly{};
    std::size_t found = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel.refresh();
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(json::parse(text));
        const Clock::time_point parsed = Clock::now();
        found += document->maps().size();
        const Clock::time_point floorEnd = Clock::now();
        for (const PaintableMap& map : paintableMaps())
            found += graphNodeOfType(text, map.nodeType).size();
        const Clock::time_point end = Clock::now();
        refresh += middle - start;
        floor += floorEnd - middle;
        mapsOnly += floorEnd - parsed;
        lookups += end - floorEnd;
    }
    benchmark::DoNotOptimize(found);
    const double runs = double(state.iterations());
    state.counters["refresh_ms"] = millisecondsOf(refresh) / runs;
    state.counters["parse_maps_ms"] = millisecondsOf(floor) / runs;
    state.counters["seven_lookups_ms"] = millisecondsOf(lookups) / runs;
    state.counters["maps_ms"] = millisecondsOf(mapsOnly) / runs;
    state.counters["ratio"] = double(refresh.count()) / double(floor.count());
}
BENCHMARK(BM_MapsRefresh)->Unit(benchmark::kMillisecond);

// BM_CorrectivesRefresh is the Correctives panel's `refresh` (its layout and repaint included)
// with 1, 5 or 20 layers, each holding offsets for 2,000 guides of 24 points, beside
// Correctives::fromJson and a bare nlohmann::json::parse of the same section text. time_ratio
// is a refresh after a time change (the main window refreshes on every played frame; the
// section is unchanged) over one fromJson, edit_ratio a refresh after the section changed (an
// undo or redo, untimed, between two texts) over one fromJson. Goals: time_ratio at most 0.05,
// edit_ratio at most 1.2.
void BM_CorrectivesRefresh(benchmark::State& state) {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(scalp, "square.obj");
    Correctives correctives;
    for (int64_t l = 0; l < state.range(0); ++l) {
        CorrectiveLayer layer;
        layer.name = "shot" + std::to_string(l);
        layer.time = 0.5 * double(l);
        for (uint64_t guide = 1; guide <= 2000; ++guide) {
            std::vector<Vec3f>& points = layer.offsets[guide];
            for (int p = 0; p < 24; ++p)
                points.push_back(
                    {0.001f * float(p), 0.002f * float(guide % 7), 0.0005f * float(l)});
        }
        correctives.layers.push_back(std::move(layer));
    }
    const std::string first = Correctives::toJson(correctives);
    correctives.layers.back().weight = 0.5f;
    const std::string second = Correctives::toJson(correctives);
    for (const std::string* text : {&first, &second})
        if (!document
                 ->editSection("bench", StrokeSection::correctiveData,
                               [&](std::string& section) { section = *text; })
                 .empty()) {
            state.SkipWithError("the correctives were refused");
            return;
        }
    CorrectivesPanel panel;
    panel.resize(340, 600);
    panel.setDocument(document.get());
    panel.show();
    QCoreApplication::processEvents();
    Clock::duration timeChange{};
    Clock::duration edit{};
    Clock::duration fromJson{};
    Clock::duration parse{};
    std::size_t layers = 0;
    bool undone = false;
    for (auto _ : state) {
        document->currentTime += 1.0 / 24.0;
        const Clock::time_point start = Clock::now();
        panel.refresh();
        QCoreApplication::processEvents();
        const Clock::time_point timed = Clock::now();
        state.PauseTiming();
        const std::string refused = undone ? document->redo() : document->undo();
        undone = !undone;
        state.ResumeTiming();
        const Clock::time_point editStart = Clock::now();
        panel.refresh();
        QCoreApplication::processEvents();
        const Clock::time_point edited = Clock::now();
        layers += Correctives::fromJson(undone ? first : second).layers.size();
        const Clock::time_point read = Clock::now();
        benchmark::DoNotOptimize(json::parse(undone ? first : second));
        const Clock::time_point end = Clock::now();
        if (!refused.empty()) {
            state.SkipWithError(("the undo was refused: " + refused).c_str());
            return;
        }
        timeChange += timed - start;
        edit += edited - editStart;
        fromJson += read - edited;
        parse += end - read;
    }
    benchmark::DoNotOptimize(layers);
    const double runs = double(state.iterations());
    state.counters["time_change_ms"] = millisecondsOf(timeChange) / runs;
    state.counters["edit_ms"] = millisecondsOf(edit) / runs;
    state.counters["from_json_ms"] = millisecondsOf(fromJson) / runs;
    state.counters["json_parse_ms"] = millisecondsOf(parse) / runs;
    state.counters["time_ratio"] = double(timeChange.count()) / double(fromJson.count());
    state.counters["edit_ratio"] = double(edit.count()) / double(fromJson.count());
}
BENCHMARK(BM_CorrectivesRefresh)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// A groom of 50 root groups of 100 guides of 16 points on a 30 x 30 grid scalp, 200 parts of 8
// points and 1,000 flow arrows: what the guide groups panel shows after every guide edit.
std::unique_ptr<GroomDocument> guideGroupsGroom() {
    constexpr int side = 30;
    std::vector<Vec3f> points;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            points.push_back({float(x) / (side - 1), 0.0f, float(z) / (side - 1)});
    std::vector<ScalpMesh::Triangle> triangles;
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = z * side + x;
            triangles.push_back({a, a + side, a + 1});
            triangles.push_back({a + 1, a + side, a + side + 1});
        }
    std::unique_ptr<GroomDocument> document = GroomDocument::fromMesh(
        std::make_shared<ScalpMesh>(std::move(points), std::move(triangles)), "grid.obj");
    const std::string refused = document->editGuides("groups", [](GuideHierarchy& guides) {
        for (int g = 0; g < 50; ++g) {
            const uint32_t group = guides.addGroup("group" + std::to_string(g), 0);
            for (int i = 0; i < 100; ++i) {
                const float x = 0.01f + 0.98f * float((g * 100 + i) % 71) / 70.0f;
                const float z = 0.01f + 0.98f * float((g * 100 + i) / 71) / 70.0f;
                std::vector<Vec3f> guide;
                for (int p = 0; p < 16; ++p)
                    guide.push_back({x, 0.02f * float(p), z});
                guides.addGuide(group, std::move(guide), TubeSpec());
            }
        }
    });
    if (!refused.empty())
        throw std::runtime_error("the guides were refused: " + refused);
    PartSet parts;
    for (int i = 0; i < 200; ++i) {
        PartSet::Part part{"part" + std::to_string(i), {}};
        for (int p = 0; p < 8; ++p)
            part.points.push_back({(i * 8 + p) % 1682, 0.3f, 0.3f});
        parts.parts.push_back(std::move(part));
    }
    FlowSet flow;
    for (int i = 0; i < 1000; ++i)
        flow.pins.push_back({{i % 1682, 0.3f, 0.3f}, {1.0f, 0.0f, 0.0f}});
    document->editSection("parts", StrokeSection::partData,
                          [&](std::string& text) { text = writePartSet(parts); });
    document->editSection("flow", StrokeSection::flowData,
                          [&](std::string& text) { text = writeFlowSet(flow); });
    return document;
}

// `refresh` of the guide groups panel, beside its floor: reading the part and flow sections
// alone, and a bare QTreeWidget filled with the same 50 rows (name, count, tick) and a
// QListWidget with the 200 part names, each drawn. current_row_ms is the bare tree given a
// current row afterwards (Qt selects and redraws it), which the refresh also does, outside the
// floor; ratio_current_row counts it in. Goals: ratio at most 1.3, refresh_ms at most 16 (a
// frame at 60 Hz).
void BM_GuidesPanelRefresh(benchmark::State& state) {
    std::unique_ptr<GroomDocument> document = guideGroupsGroom();
    QWidget host;
    host.resize(700, 900);
    host.show();
    auto* panel = new GuidesPanel(&host);
    panel->setGeometry(0, 0, 340, 900);
    panel->setDocument(document.get());
    panel->show();
    // The bare widgets beside the panel, as large as its own, so that both repaint as much.
    auto* tree = new QTreeWidget(&host);
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Guides")});
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* list = new QListWidget(&host);
    tree->show();
    list->show();
    QCoreApplication::processEvents();
    const QWidget* panelTree = panel->findChild<QTreeWidget*>(QStringLiteral("groupTree"));
    const QWidget* panelList = panel->findChild<QListWidget*>(QStringLiteral("partList"));
    tree->setGeometry(360, 0, panelTree->width(), panelTree->height());
    list->setGeometry(360, panelTree->height() + 10, panelList->width(), panelList->height());
    QCoreApplication::processEvents();
    const std::string partText = document->sectionText(StrokeSection::partData);
    const std::string flowText = document->sectionText(StrokeSection::flowData);
    if (panel->partNames().size() != 200) {
        state.SkipWithError("the groom has not its parts");
        return;
    }
    Clock::duration refresh{};
    Clock::duration parse{};
    Clock::duration fill{};
    Clock::duration currentRow{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        panel->refresh();
        QCoreApplication::processEvents();
        const Clock::time_point refreshEnd = Clock::now();
        const PartSet parts = readPartSet(partText);
        const FlowSet flow = readFlowSet(flowText);
        benchmark::DoNotOptimize(flow.pins.size());
        const Clock::time_point parseEnd = Clock::now();
        tree->clear();
        for (int g = 0; g < 50; ++g) {
            auto* item = new QTreeWidgetItem(tree);
            const QString name = QStringLiteral("group%1").arg(g);
            item->setText(0, name);
            item->setData(0, Qt::UserRole, name);
            item->setText(1, QString::number(100));
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
            item->setExpanded(true);
        }
        list->clear();
        for (const PartSet::Part& part : parts.parts)
            list->addItem(QString::fromStdString(part.name));
        QCoreApplication::processEvents();
        const Clock::time_point fillEnd = Clock::now();
        tree->setCurrentItem(tree->topLevelItem(0));
        QCoreApplication::processEvents();
        const Clock::time_point end = Clock::now();
        refresh += refreshEnd - start;
        parse += parseEnd - refreshEnd;
        fill += fillEnd - parseEnd;
        currentRow += end - fillEnd;
    }
    const double runs = double(state.iterations());
    state.counters["refresh_ms"] = millisecondsOf(refresh) / runs;
    state.counters["parse_ms"] = millisecondsOf(parse) / runs;
    state.counters["bare_fill_ms"] = millisecondsOf(fill) / runs;
    state.counters["current_row_ms"] = millisecondsOf(currentRow) / runs;
    state.counters["ratio"] = double(refresh.count()) / double((parse + fill).count());
    state.counters["ratio_current_row"] =
        double(refresh.count()) / double((parse + fill + currentRow).count());
}
BENCHMARK(BM_GuidesPanelRefresh)->Unit(benchmark::kMillisecond);

// BM_ExportPanelSync is the export panel's `syncDocument`, which the main window makes on every
// frame shown during playback (the same animated groom, the next frame), with the panel hidden
// (0) and shown (1), beside one `adjustSize` of the same panel with its scroll area's size hint
// dropped first (adjust_ms, the floor: the size fit the section rule makes). Goals: ratio (sync
// over the floor) at most 1.5 and sync_ms at most 1, under 2.5 % of a frame at 24 fps.
void BM_ExportPanelSync(benchmark::State& state) {
    ExportPanel panel;
    auto* scroll = panel.findChild<QWidget*>(QStringLiteral("exportScroll"));
    const QString groom = QStringLiteral("grooms/hair.groom");
    panel.syncDocument(true, 1, true, 1, 240, groom);
    if (state.range(0) != 0)
        panel.show();
    QCoreApplication::processEvents();
    Clock::duration sync{};
    Clock::duration adjust{};
    double frame = 1;
    for (auto _ : state) {
        frame = frame >= 240 ? 1 : frame + 1;
        const Clock::time_point start = Clock::now();
        panel.syncDocument(true, frame, true, 1, 240, groom);
        const Clock::time_point synced = Clock::now();
        scroll->updateGeometry();
        panel.adjustSize();
        const Clock::time_point end = Clock::now();
        QCoreApplication::processEvents();
        sync += synced - start;
        adjust += end - synced;
    }
    const double runs = double(state.iterations());
    state.counters["sync_ms"] = millisecondsOf(sync) / runs;
    state.counters["adjust_ms"] = millisecondsOf(adjust) / runs;
    state.counters["ratio"] = double(sync.count()) / double(adjust.count());
}
BENCHMARK(BM_ExportPanelSync)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// BM_TimelinePlayback plays 1 to 72 at 24 fps without Loop on the real clock (about 3 s, one
// iteration) with a frameChanged receiver that busy-waits 0, 30 or 60 ms: shown is the frames
// announced, dropped the timeline's count. Goals: dropped 0 with the 0 and 30 ms receivers (a
// 4 ms poll keeps up while a frame fits its 41.7 ms) and shown + dropped = 71 in every case.
void BM_TimelinePlayback(benchmark::State& state) {
    const auto work = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        Timeline timeline;
        timeline.setRange(1, 72);
        timeline.setFramesPerSecond(24);
        if (auto* loop = timeline.findChild<QAbstractButton*>("loop"))
            loop->setChecked(false);
        double shown = 0;
        QObject::connect(&timeline, &Timeline::frameChanged, [&] {
            ++shown;
            const Clock::time_point until = Clock::now() + work;
            while (Clock::now() < until) {
            }
        });
        QEventLoop events;
        QObject::connect(&timeline, &Timeline::playingChanged, [&](bool playing) {
            if (!playing)
                events.quit();
        });
        QTimer::singleShot(10000, &events, &QEventLoop::quit);
        timeline.setPlaying(true);
        events.exec();
        state.counters["shown"] = shown;
        state.counters["dropped"] = double(timeline.droppedFrames());
        state.counters["shown_plus_dropped"] = shown + double(timeline.droppedFrames());
    }
}
BENCHMARK(BM_TimelinePlayback)
    ->Arg(0)
    ->Arg(30)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// BM_ScrubberPaint is the frame scrubber's paint at 1600 x 24 into a QImage with 500 simulated
// and 500 baked ranges, beside one QPainter pass that draws the same track, fill, ticks, strips
// and handle directly (the floor). Goals: ratio (paint over the floor) at most 1.3 and paint_ms
// at most 1, since the scrubber repaints on every frame played.
void BM_ScrubberPaint(benchmark::State& state) {
    FrameScrubber::Ranges simulated;
    FrameScrubber::Ranges baked;
    for (int i = 0; i < 500; ++i) {
        simulated.push_back({1.0 + 20.0 * i, 10.0 + 20.0 * i});
        baked.push_back({5.0 + 20.0 * i, 15.0 + 20.0 * i});
    }
    FrameScrubber scrubber;
    scrubber.resize(1600, 24);
    scrubber.setRange(1, 10000);
    scrubber.setFrame(4321);
    scrubber.setCachedRanges(simulated, baked);
    QImage image(1600, 24, QImage::Format_ARGB32_Premultiplied);
    const QColor track = theme::trackColor();
    const QColor yellow = theme::yellow();
    const QColor tick = theme::washSoft();
    const QColor blue = theme::blue();
    const QColor emerald = theme::emerald();
    const QColor ink = theme::ink();
    const QColor handle = theme::text();
    Clock::duration paint{};
    Clock::duration floor{};
    for (auto _ : state) {
        image.fill(Qt::transparent);
        const Clock::time_point start = Clock::now();
        scrubber.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const Clock::time_point middle = Clock::now();
        image.fill(Qt::transparent);
        const Clock::time_point floorStart = Clock::now();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(track);
            painter.drawRoundedRect(QRectF(2, 8, 1596, 8), 4, 4);
            painter.setBrush(yellow);
            painter.drawRoundedRect(QRectF(2, 8, 1596 * 4320.0 / 9999.0, 8), 4, 4);
            painter.setPen(QPen(tick, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            for (int i = 1; i < 10; ++i)
                painter.drawLine(QPointF(2 + 159.6 * i, 5), QPointF(2 + 159.6 * i, 8));
            painter.setPen(Qt::NoPen);
            const auto strips = [&](const FrameScrubber::Ranges& ranges, const QColor& color) {
                painter.setBrush(color);
                for (const auto& [a, b] : ranges) {
                    const double x0 = 2 + 1596 * (a - 1) / 9999.0;
                    const double x1 = 2 + 1596 * (b - 1) / 9999.0;
                    painter.drawRoundedRect(QRectF(x0, 19, std::max(x1 - x0, 3.0), 3), 1.5, 1.5);
                }
            };
            strips(baked, blue);
            strips(simulated, emerald);
            painter.setPen(QPen(ink, 1.5));
            painter.setBrush(handle);
            painter.drawEllipse(QPointF(2 + 1596 * 4320.0 / 9999.0, 12), 7.0, 7.0);
        }
        const Clock::time_point end = Clock::now();
        paint += middle - start;
        floor += end - floorStart;
    }
    const double runs = double(state.iterations());
    state.counters["paint_ms"] = millisecondsOf(paint) / runs;
    state.counters["floor_ms"] = millisecondsOf(floor) / runs;
    state.counters["ratio"] = double(paint.count()) / double(floor.count());
}
BENCHMARK(BM_ScrubberPaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran::app
