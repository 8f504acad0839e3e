// The document at 1 thread on generated graphs of 20, 200 and 1,000 real shaping nodes with 10
// explicit parameters each, every case beside its peer or floor in the same run: a committed
// setParam beside the session's setGraphText of the same text; a drag step the preview takes;
// an edit (a rename) beside a JSON parse and dump of the text plus the hand-over; memoised
// nodeSpec hits on Compounds of 10 KB and 1 MB definitions; currentFile of a 500,000-vertex
// scalp with 4 vertex maps (as read, and repainted) beside a memcpy of the scalp's bytes. The
// undo step sizes are counters. The structural commands on the 1,000-node graph (add,
// duplicate, connect at the end of the chain, rename, remove 10, group 50 and ungroup them,
// paste 100, a script definition) each beside the same GraphJson operations on the graph text
// plus the session's setGraphText of the result, and beside a JSON parse and dump of the text.
// nodeNotes on a 300-node chain beside channelFlowReport of its text alone; commitStroke of a
// 200,000-guide guide-data section beside the session's setGuideData of the same text; a new
// 4096 x 4096 texture map beside TexturePaint::savePng of the same painter; the map list of 100
// scalp maps and 100 guide layers. scalpDisplayMap of a 100,000-vertex scalp from a 4096² painted
// preview and from a loaded 4096² texture, 1 and 4 channels, cold beside a loop reading the same
// texel per vertex and cached with the session's share of a call as a counter; renameMap on a
// 1,000-node graph with 100 references beside one JSON dump and parse of the graph and beside a
// parse alone, the session's hand-over of the renamed text beside the same floor as a counter.
// The four strand exports (BM_ExportFrame/alembic, usd, unreal, unity) at 1 thread and all: 20
// frames of a static groom of 100,000 strands x 16 points beside the same writer fed the
// pre-evaluated strands.
// app::cardsSurface of 200,000 cards of 7 quads at 1 thread and all, beside building the same
// ScalpMesh (with its corner UVs) from ready triangle and UV lists. save of the 500,000-vertex
// scalp with 4 vertex maps at 1 thread and all beside writeGroomFile of the same prepared
// GroomFile; applyPresetText of 1 MiB and 4 MiB presets at 1 thread and all beside one JSON
// parse and dump of the same text.
#include "app/document/GroomDocument.h"

#include "ThreadScope.h"
#include "app/document/CardsSurface.h"
#include "app/document/Presets.h"
#include "app/document/alembicGroomOptions.h"
#include "app/document/guidesAsStrands.h"
#include "app/document/undoStepBytes.h"
#include "app/lookdev/Surface.h"
#include "exchange/AlembicCurvesWriter.h"
#include "exchange/AlembicGroomWriter.h"
#include "exchange/UsdWriter.h"
#include "fields/ScalpMaps.h"
#include "file/writeGroomFile.h"
#include "graph/GraphJson.h"
#include "graph/channelFlow.h"
#include "graph/defaultGraphText.h"
#include "graph/operatorDescriptions.h"
#include "graph/scriptNodeTemplate.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "images/Texture.h"
#include "images/TexturePaint.h"
#include "images/loadTexture.h"
#include "mesh/ScalpMesh.h"
#include "presets/scalpExtent.h"
#include "secondsSince.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "session/ScalpMapLayer.h"
#include "session/TexturePreview.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"
#include "strands/frameRate.h"
#include "strands/parallelFor.h"
#include "uvGridScalp.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

using bench::secondsSince;

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One thread for the benchmark's life.
class OneThread {
public:
    OneThread() { setThreadCount(1); }
    ~OneThread() { setThreadCount(threadCountFromEnvironment()); }
    OneThread(const OneThread&) = delete;
    OneThread& operator=(const OneThread&) = delete;
};

// A shaping node type, its first 10 number parameters with their defaults and the first of
// them that is a float (the dragged one).
struct ShapingType {
    std::string type;
    std::vector<std::pair<std::string, json>> params;
    std::string dragged;
};

// The listed types that take strands in first and give strands, with 10 number parameters.
const std::vector<ShapingType>& shapingTypes() {
    static const std::vector<ShapingType> types = [] {
        std::vector<ShapingType> found;
        for (const json& description : json::parse(operatorDescriptionsJson())) {
            const json& inputs = description["inputs"];
            if (description.value("hidden", false) || inputs.empty() ||
                inputs[0].value("name", "") != "strands" ||
                inputs[0].value("type", "") != "Strands" ||
                description["output"].value("type", "") != "Strands")
                continue;
            ShapingType shaping{description["type"], {}, {}};
            for (const json& param : description["params"]) {
                const std::string kind = param.value("kind", "");
                if ((kind != "float" && kind != "int") || shaping.params.size() == 10)
                    continue;
                shaping.params.emplace_back(param["name"], param["default"]);
                if (kind == "float" && shaping.dragged.empty())
                    shaping.dragged = param["name"];
            }
            if (shaping.params.size() == 10 && !shaping.dragged.empty())
                found.push_back(std::move(shaping));
        }
        return found;
    }();
    return types;
}

json link(const std::string& from, const std::string& to, const std::string& input) {
    return {{"from", from}, {"to", to}, {"input", input}};
}

// Node `index` of the shaping chain: the types in turn, every parameter explicit.
json shapingNode(const std::string& name, std::size_t index) {
    const ShapingType& shaping = shapingTypes()[index % shapingTypes().size()];
    json params = json::object();
    for (const auto& [param, value] : shaping.params)
        params[param] = value;
    return {{"name", name},
            {"type", shaping.type},
            {"params", std::move(params)},
            {"ui", {{"x", 240.0 * static_cast<double>(index)}, {"y", 0.0}}}};
}

std::string chainName(std::size_t index) { return "s" + std::to_string(index); }

// Scalp, guides, scatter and interpolate, `nodes` - 5 chained shaping nodes, an output.
json generatedGraph(std::size_t nodes) {
    json list = json::array({{{"name", "scalp"}, {"type", "Scalp"}},
                             {{"name", "guides"}, {"type", "Guides"}},
                             {{"name", "scatter"}, {"type", "Scatter"}},
                             {{"name", "interpolate"}, {"type", "Interpolate"}}});
    json connections = json::array(
        {link("scalp", "scatter", "scalp"), link("scatter", "interpolate", "strands"),
         link("guides", "interpolate", "guides"), link("scalp", "interpolate", "scalp")});
    std::string previous = "interpolate";
    for (std::size_t i = 0; i + 5 < nodes; ++i) {
        list.push_back(shapingNode(chainName(i), i));
        connections.push_back(link(previous, chainName(i), "strands"));
        previous = chainName(i);
    }
    list.push_back({{"name", "output"}, {"type", "Output"}});
    connections.push_back(link(previous, "output", "strands"));
    return {{"version", 1}, {"nodes", list}, {"connections", connections}, {"output", "output"}};
}

GroomFile groomOf(const json& graph) {
    GroomFile file;
    file.scalp = std::make_shared<ScalpMesh>(*bench::uvGridScalp(8));
    file.graph = graph.dump();
    return file;
}

// A benchmark's fixture for one argument, kept while the argument stays: Google Benchmark calls
// a benchmark again for each iteration count it tries.
template <typename T>
class Held {
public:
    template <typename Make>
    T& get(int64_t argument, Make make) {
        if (!value_ || argument_ != argument) {
            value_.reset();
            value_ = make();
            argument_ = argument;
        }
        return *value_;
    }

private:
    std::unique_ptr<T> value_;
    int64_t argument_ = -1;
};

// The document and, for the peers, a second scene on the same groom.
struct Fixture {
    explicit Fixture(const json& graph)
        : document(std::make_unique<app::GroomDocument>(groomOf(graph), "")),
          peer(std::make_unique<GroomScene>(groomOf(graph))) {}

    std::unique_ptr<app::GroomDocument> document;
    std::unique_ptr<GroomScene> peer;
};

// A shaping node and its dragged parameter, with two values to go between.
struct Target {
    std::string node;
    std::string param;
    json values[2];
};

Target shapingTarget(std::size_t index) {
    const ShapingType& shaping = shapingTypes()[index % shapingTypes().size()];
    double base = 0.0;
    for (const auto& [param, value] : shaping.params)
        if (param == shaping.dragged && value.is_number())
            base = value.get<double>();
    return {chainName(index), shaping.dragged, {json(base + 0.125), json(base + 0.25)}};
}

void graphSizes(benchmark::internal::Benchmark* b) {
    b->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

void BM_SetParamCommit(benchmark::State& state) {
    const OneThread one;
    const auto nodes = static_cast<std::size_t>(state.range(0));
    static Held<Fixture> held;
    Fixture& fixture =
        held.get(state.range(0), [&] { return std::make_unique<Fixture>(generatedGraph(nodes)); });
    app::GroomDocument& document = *fixture.document;
    const Target target = shapingTarget((nodes - 5) / 2);
    std::string texts[2];
    for (int k = 0; k < 2; ++k) {
        json graph = document.graphJson;
        for (json& node : graph["nodes"])
            if (node["name"] == target.node)
                node["params"][target.param] = target.values[k];
        texts[k] = graph.dump(-1, ' ', false);
    }
    GroomSession& peer = fixture.peer->session();
    double documentSeconds = 0.0;
    double peerSeconds = 0.0;
    double parseSeconds = 0.0;
    // Every call changes the value, also on a run after another.
    std::size_t k = document.param(target.node, target.param) == target.values[0] ? 1 : 0;
    for (auto _ : state) {
        const std::size_t side = k++ % 2;
        Clock::time_point start = Clock::now();
        std::string message =
            document.setParam(target.node, target.param, target.values[side], true);
        const double seconds = secondsSince(start);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        start = Clock::now();
        peer.setGraphText(texts[side]);
        peerSeconds += secondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(json::parse(texts[side]).size());
        parseSeconds += secondsSince(start);
    }
    state.counters["vsSetGraphText"] = documentSeconds / peerSeconds;
    // The session's own time, for its goal at 1,000 nodes, and the floor under it: a JSON parse
    // of the same text (and the parsed value's release).
    const auto milliseconds = [&](double seconds) {
        return seconds * 1000.0 / static_cast<double>(state.iterations());
    };
    state.counters["setGraphTextMs"] = milliseconds(peerSeconds);
    state.counters["jsonParseMs"] = milliseconds(parseSeconds);
    state.counters["stepBytes"] = static_cast<double>(undoStepBytes(document.undoSteps().back()));
}
BENCHMARK(BM_SetParamCommit)->Apply(graphSizes)->UseManualTime();

void BM_DragStep(benchmark::State& state) {
    const OneThread one;
    const auto nodes = static_cast<std::size_t>(state.range(0));
    static Held<Fixture> held;
    Fixture& fixture =
        held.get(state.range(0), [&] { return std::make_unique<Fixture>(generatedGraph(nodes)); });
    app::GroomDocument& document = *fixture.document;
    document.previewHook = [](const std::string&, const std::string&, const json&) { return true; };
    // The last shaping node: a search along "nodes" would cost the most there.
    const Target target = shapingTarget(nodes - 6);
    std::size_t k = 0;
    for (auto _ : state) {
        std::string message =
            document.setParam(target.node, target.param, target.values[k++ % 2], false);
        benchmark::DoNotOptimize(message);
    }
    if (!document.pendingParam().active)
        state.SkipWithError("the drag was not kept pending");
}
BENCHMARK(BM_DragStep)->Apply(graphSizes);

// Renames the node in "nodes", the connections and the output.
void renameNode(json& graph, const std::string& from, const std::string& to) {
    for (json& node : graph["nodes"])
        if (node["name"] == from)
            node["name"] = to;
    for (json& connection : graph["connections"])
        for (const char* end : {"from", "to"})
            if (connection[end] == from)
                connection[end] = to;
    if (graph["output"] == from)
        graph["output"] = to;
}

void BM_EditRename(benchmark::State& state) {
    const OneThread one;
    const auto nodes = static_cast<std::size_t>(state.range(0));
    static Held<Fixture> held;
    Fixture& fixture =
        held.get(state.range(0), [&] { return std::make_unique<Fixture>(generatedGraph(nodes)); });
    app::GroomDocument& document = *fixture.document;
    const std::string from = chainName((nodes - 5) / 2);
    const std::string to = from + "renamed";
    std::string texts[2] = {document.graphJson.dump(-1, ' ', false), {}};
    json renamed = document.graphJson;
    renameNode(renamed, from, to);
    texts[1] = renamed.dump(-1, ' ', false);
    const app::GroomDocument::Renames renames = {{from, to}};
    GroomSession& peer = fixture.peer->session();
    double documentSeconds = 0.0;
    double floorSeconds = 0.0;
    uint64_t stepBytes = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::string message = document.edit(
            "rename " + from, [&](json& graph) { renameNode(graph, from, to); }, renames);
        const double seconds = secondsSince(start);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        stepBytes = undoStepBytes(document.undoSteps().back());
        // Back to the old name, so every edit renames the same node and the list stays short.
        document.undo();
        start = Clock::now();
        json parsed = json::parse(texts[1]);
        std::string dumped = parsed.dump(-1, ' ', false);
        benchmark::DoNotOptimize(dumped.data());
        peer.setGraphText(texts[1 - k++ % 2]);
        floorSeconds += secondsSince(start);
    }
    state.counters["vsParseDumpHandOver"] = documentSeconds / floorSeconds;
    state.counters["stepBytes"] = static_cast<double>(stepBytes);
}
BENCHMARK(BM_EditRename)->Apply(graphSizes)->UseManualTime();

// The structural commands run on the generated 1,000-node chain (999 plus the Script "script"
// fed by the interpolation, for the definition case).
constexpr std::size_t kCommandNodes = 1000;

Fixture& commandFixture() {
    static Fixture fixture = [] {
        json graph = generatedGraph(kCommandNodes - 1);
        json definition = json::parse(scriptNodeTemplate("My Script", ""));
        graph["nodes"].push_back(
            {{"name", "script"}, {"type", "Script"}, {"params", {{"definition", definition}}}});
        graph["connections"].push_back(link("interpolate", "script", "strands"));
        return Fixture(graph);
    }();
    return fixture;
}

std::vector<std::string> chainNames(std::size_t first, std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = first; i < first + count; ++i)
        names.push_back(chainName(i));
    return names;
}

// One structural command: the document's, the GraphJson operations it stands for, and what
// runs untimed before it (the document's command then steps back over everything done since).
struct CommandCase {
    std::function<std::string(app::GroomDocument&)> command;
    std::function<void(GraphJson&)> operations;
    std::function<std::string(app::GroomDocument&)> prepare;
};

// The command timed beside its peer, the operations on a GraphJson parsed from the same text
// with the peer session's setGraphText of the result, and beside the floor, a JSON parse and
// dump of the text. Every iteration starts from the same graph on both sides.
void runCommandCase(benchmark::State& state, const CommandCase& command) {
    const OneThread one;
    Fixture& fixture = commandFixture();
    app::GroomDocument& document = *fixture.document;
    GroomSession& peer = fixture.peer->session();
    const std::size_t startSteps = document.undoPosition();
    double documentSeconds = 0.0;
    double peerSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        if (std::string refused = command.prepare ? command.prepare(document) : std::string();
            !refused.empty()) {
            state.SkipWithError(refused.c_str());
            break;
        }
        const std::string text = document.graphJson.dump();
        peer.setGraphText(text);

        Clock::time_point start = Clock::now();
        std::string message = command.command(document);
        const double seconds = secondsSince(start);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        while (document.undoPosition() > startSteps)
            document.undo();

        start = Clock::now();
        GraphJson model = parseGraphJson(text);
        command.operations(model);
        peer.setGraphText(model.text());
        peerSeconds += secondsSince(start);

        start = Clock::now();
        std::string dumped = json::parse(text).dump();
        benchmark::DoNotOptimize(dumped.data());
        floorSeconds += secondsSince(start);
    }
    state.counters["vsGraphJsonHandOver"] = documentSeconds / peerSeconds;
    state.counters["vsParseDump"] = documentSeconds / floorSeconds;
}

void BM_AddNode(benchmark::State& state) {
    // The document fits a new node's params to the scalp's size: so does the peer.
    const app::GroomDocument& document = *commandFixture().document;
    const double size =
        *scalpExtent(*document.scene->file().scalp) / document.session().scaleFactor();
    runCommandCase(
        state,
        {[](app::GroomDocument& document) { return document.addNode("Noise", 10.0f, 20.0f); },
         [&](GraphJson& graph) {
             graph.addNode("Noise", graph.uniqueName("Noise"), {}, 10.0, 20.0, size);
         },
         {}});
}
BENCHMARK(BM_AddNode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DuplicateNode(benchmark::State& state) {
    const std::string source = chainName(kCommandNodes / 2);
    runCommandCase(state,
                   {[&](app::GroomDocument& document) { return document.duplicateNode(source); },
                    [&](GraphJson& graph) {
                        const json node = graph.findNode(source);
                        json params = node["params"];
                        params.erase("seed");
                        graph.addNode(node["type"].get<std::string>(), {}, params.dump(),
                                      node["ui"]["x"].get<double>() + 40.0,
                                      node["ui"]["y"].get<double>() + 60.0);
                    },
                    {}});
}
BENCHMARK(BM_DuplicateNode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConnectAtTheChainsEnd(benchmark::State& state) {
    // The node before the last: the cycle check walks the whole chain above it.
    const std::string from = chainName(kCommandNodes - 8);
    runCommandCase(state, {[&](app::GroomDocument& document) {
                               return document.connectNodes(from, "", "output", "strands");
                           },
                           [&](GraphJson& graph) { graph.connectNodes(from, "output", "strands"); },
                           {}});
}
BENCHMARK(BM_ConnectAtTheChainsEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RenameNode(benchmark::State& state) {
    const std::string from = chainName(kCommandNodes / 2);
    const std::string to = from + "renamed";
    runCommandCase(state,
                   {[&](app::GroomDocument& document) { return document.renameNode(from, to); },
                    [&](GraphJson& graph) { graph.renameNode(from, to); },
                    {}});
}
BENCHMARK(BM_RenameNode)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RemoveTenNodes(benchmark::State& state) {
    const std::vector<std::string> names = chainNames(100, 10);
    runCommandCase(state,
                   {[&](app::GroomDocument& document) { return document.removeNodes(names); },
                    [&](GraphJson& graph) {
                        for (const std::string& name : names)
                            graph.removeNode(name);
                    },
                    {}});
}
BENCHMARK(BM_RemoveTenNodes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CollapseFiftyNodes(benchmark::State& state) {
    const std::vector<std::string> names = chainNames(200, 50);
    runCommandCase(state,
                   {[&](app::GroomDocument& document) { return document.collapseNodes(names); },
                    [&](GraphJson& graph) { graph.collapseToCompound(names); },
                    {}});
}
BENCHMARK(BM_CollapseFiftyNodes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExpandFiftyNodes(benchmark::State& state) {
    const std::vector<std::string> names = chainNames(200, 50);
    runCommandCase(state,
                   {[](app::GroomDocument& document) { return document.expandNodes({"compound"}); },
                    [](GraphJson& graph) { graph.expandCompound("compound"); },
                    [&](app::GroomDocument& document) { return document.collapseNodes(names); }});
}
BENCHMARK(BM_ExpandFiftyNodes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PasteHundredNodes(benchmark::State& state) {
    const std::string clipboard = commandFixture().document->copyNodes(chainNames(300, 100));
    const json copied = json::parse(clipboard);
    runCommandCase(state, {[&](app::GroomDocument& document) {
                               return document.pasteNodes(clipboard, 40.0f, 60.0f);
                           },
                           [&](GraphJson& graph) {
                               std::map<std::string, std::string> names;
                               for (json node : copied["nodes"]) {
                                   const std::string old = node["name"].get<std::string>();
                                   const std::string name = graph.uniqueName(old);
                                   names[old] = name;
                                   node["name"] = name;
                                   node["ui"] = {{"x", node["ui"]["x"].get<double>() + 40.0},
                                                 {"y", node["ui"]["y"].get<double>() + 60.0}};
                                   graph.nodes().push_back(std::move(node));
                               }
                               for (const json& connection : copied["connections"])
                                   graph.connectInput(names[connection["from"].get<std::string>()],
                                                      names[connection["to"].get<std::string>()],
                                                      connection["input"].get<std::string>());
                           },
                           {}});
}
BENCHMARK(BM_PasteHundredNodes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SetScriptDefinition(benchmark::State& state) {
    json definition = json::parse(scriptNodeTemplate("My Script", ""));
    definition["params"][0]["default"] = 0.75;
    runCommandCase(state, {[&](app::GroomDocument& document) {
                               return document.setScriptDefinition("script", definition);
                           },
                           [&](GraphJson& graph) {
                               graph.findNode("script")["params"]["definition"] = definition;
                           },
                           {}});
}
BENCHMARK(BM_SetScriptDefinition)->UseManualTime()->Unit(benchmark::kMillisecond);

// The default chain of 20 nodes with the Compound "big" after the interpolation, its inner
// graph an Input and shaping nodes up to about `bytes` of definition text.
json graphWithCompound(std::size_t bytes) {
    json graph = generatedGraph(20);
    json nodes = json::array({{{"name", "in"},
                               {"type", "Input"},
                               {"params", {{"name", "strands"}, {"type", "Strands"}}}}});
    json connections = json::array();
    std::string previous = "in";
    std::size_t size = 0;
    for (std::size_t i = 0; size < bytes; ++i) {
        json node = shapingNode(chainName(i), i);
        size += node.dump().size();
        nodes.push_back(std::move(node));
        connections.push_back(link(previous, chainName(i), "strands"));
        previous = chainName(i);
    }
    graph["nodes"].push_back(
        {{"name", "big"},
         {"type", "Compound"},
         {"params",
          {{"definition",
            {{"graph", {{"nodes", nodes}, {"connections", connections}, {"output", previous}}},
             {"inputs", {{{"name", "strands"}, {"type", "Strands"}}}}}}}}});
    graph["connections"].push_back(link("interpolate", "big", "strands"));
    return graph;
}

void BM_NodeSpecHit(benchmark::State& state) {
    const OneThread one;
    const auto kilobytes = static_cast<std::size_t>(state.range(0));
    static Held<app::GroomDocument> held;
    app::GroomDocument& document = held.get(state.range(0), [&] {
        return std::make_unique<app::GroomDocument>(groomOf(graphWithCompound(kilobytes * 1024)),
                                                    "");
    });
    if (!document.nodeSpec("big")) {
        state.SkipWithError("the Compound has no description");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(document.nodeSpec("big"));
    state.counters["definitionBytes"] =
        static_cast<double>((*document.node("big"))["params"]["definition"].dump().size());
}
BENCHMARK(BM_NodeSpecHit)->Arg(10)->Arg(1024)->Unit(benchmark::kNanosecond);

constexpr int kVertexMaps = 4;

// The 708 x 708 (501,264-vertex) grid scalp carrying 4 vertex maps as colour sets, one grey
// value per vertex.
GroomFile largeScalpGroom() {
    auto scalp = std::make_shared<ScalpMesh>(*bench::uvGridScalp(707));
    GroomFile file;
    for (int m = 0; m < kVertexMaps; ++m) {
        std::vector<ScalpMesh::Color> colors;
        colors.reserve(3 * scalp->triangles().size());
        for (const ScalpMesh::Triangle& triangle : scalp->triangles())
            for (const int32_t vertex : triangle) {
                const float v = static_cast<float>((vertex * 7 + m) % 101) / 100.0f;
                colors.push_back({v, v, v, 1.0f});
            }
        const std::string name = "map" + std::to_string(m);
        scalp->setColorSet(name, std::move(colors));
        file.maps[name] = MapCatalogEntry{"vertices", "", 1};
    }
    file.scalp = scalp;
    file.graph = "{}";
    return file;
}

// The bytes of the scalp's points, triangles, corner UVs and colour sets.
std::size_t scalpBytes(const ScalpMesh& scalp) {
    std::size_t bytes = scalp.points().size() * sizeof(Vec3f) +
                        scalp.triangles().size() * sizeof(ScalpMesh::Triangle) +
                        scalp.cornerUvs().size() * sizeof(ScalpMesh::Uv);
    for (const std::string& name : scalp.colorSetNames())
        bytes += scalp.colorSet(name)->size() * sizeof(ScalpMesh::Color);
    return bytes;
}

// Argument 0: the maps as read; 1: every map repainted in the session since.
void BM_CurrentFile(benchmark::State& state) {
    const OneThread one;
    static Held<app::GroomDocument> held;
    app::GroomDocument& document = held.get(state.range(0), [&] {
        auto made = std::make_unique<app::GroomDocument>(largeScalpGroom(), "");
        if (state.range(0) == 1) {
            ScalpMaps maps = made->session().scalpMaps();
            for (auto& [name, map] : maps)
                for (float& value : map.values)
                    value = 1.0f - value;
            made->session().setScalpMaps(std::move(maps));
        }
        return made;
    });
    const ScalpMesh& scalp = *document.scene->file().scalp;
    const std::size_t bytes = scalpBytes(scalp);
    std::vector<const void*> sources = {scalp.points().data(), scalp.triangles().data(),
                                        scalp.cornerUvs().data()};
    std::vector<std::size_t> sizes = {scalp.points().size() * sizeof(Vec3f),
                                      scalp.triangles().size() * sizeof(ScalpMesh::Triangle),
                                      scalp.cornerUvs().size() * sizeof(ScalpMesh::Uv)};
    for (const std::string& name : scalp.colorSetNames()) {
        sources.push_back(scalp.colorSet(name)->data());
        sizes.push_back(scalp.colorSet(name)->size() * sizeof(ScalpMesh::Color));
    }
    double documentSeconds = 0.0;
    double copySeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        GroomFile file = document.currentFile();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        if (!file.scalp || file.scalp->colorSetNames().size() != kVertexMaps) {
            state.SkipWithError("the current file lost its vertex maps");
            break;
        }
        file = GroomFile();
        // Fresh memory, as the current file's scalp gets.
        start = Clock::now();
        std::unique_ptr<char[]> copy(new char[bytes]);
        char* at = copy.get();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            std::memcpy(at, sources[i], sizes[i]);
            at += sizes[i];
        }
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
        copySeconds += secondsSince(start);
    }
    state.counters["vsMemcpy"] = documentSeconds / copySeconds;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_CurrentFile)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- Node notes, strokes, maps ---

// The 300-node chain with every tenth shaping node reading an attribute nothing writes and an
// Instance after the interpolation naming a mesh the groom lacks, evaluated once.
Fixture& notesFixture() {
    static Fixture fixture = [] {
        json graph = generatedGraph(300);
        for (std::size_t i = 0; i + 5 < 300; i += 10) {
            const Target target = shapingTarget(i);
            for (json& node : graph["nodes"])
                if (node["name"] == target.node)
                    node["params"][target.param] = {{"attribute", "missing"}};
        }
        graph["nodes"].push_back(
            {{"name", "leaves"}, {"type", "Instance"}, {"params", {{"prototype", "leaf"}}}});
        graph["connections"].push_back(link("interpolate", "leaves", "strands"));
        Fixture made(graph);
        try {
            made.document->session().evaluateFrame({});
        } catch (const std::exception&) {
            // A frame that cannot be evaluated leaves its messages, as an interactive one does.
        }
        return made;
    }();
    return fixture;
}

void BM_NodeNotes(benchmark::State& state) {
    const OneThread one;
    const app::GroomDocument& document = *notesFixture().document;
    const std::string text = document.graphJson.dump();
    std::size_t notes = 0;
    double documentSeconds = 0.0;
    double peerSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const auto found = document.nodeNotes();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        notes = found.size();
        start = Clock::now();
        std::string report = channelFlowReport(text, {});
        benchmark::DoNotOptimize(report.data());
        peerSeconds += secondsSince(start);
    }
    if (notes == 0)
        state.SkipWithError("no node has a note");
    state.counters["vsChannelFlowReport"] = documentSeconds / peerSeconds;
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_NodeNotes)->UseManualTime()->Unit(benchmark::kMicrosecond);

// `count` primary guides of 8 points on the grid scalp, moved by `dx`.
std::string guideDataText(std::size_t count, float dx) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("main", 0);
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
    guides.guides.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        HierarchyGuide guide;
        guide.id = i + 1;
        guide.group = group;
        const float x = (static_cast<float>(i % side) + 0.5f) / static_cast<float>(side) + dx;
        const float y = (static_cast<float>(i / side) + 0.5f) / static_cast<float>(side);
        for (int k = 0; k < 8; ++k)
            guide.points.push_back({x, y, 0.1f + 0.05f * static_cast<float>(k)});
        guides.guides.push_back(std::move(guide));
    }
    guides.nextGuideId = count + 1;
    guides.invalidateHash();
    guides.rebuildIndex();
    return writeGuideHierarchy(guides);
}

constexpr std::size_t kStrokeGuides = 200000;

void BM_CommitGuideStroke(benchmark::State& state) {
    const OneThread one;
    static const std::string texts[2] = {guideDataText(kStrokeGuides, 0.0f),
                                         guideDataText(kStrokeGuides, 0.001f)};
    static Fixture fixture = [] {
        Fixture made(generatedGraph(20));
        made.document->session().setGuideData(texts[0]);
        made.peer->session().setGuideData(texts[0]);
        return made;
    }();
    app::GroomDocument& document = *fixture.document;
    GroomSession& peer = fixture.peer->session();
    double documentSeconds = 0.0;
    double peerSeconds = 0.0;
    for (auto _ : state) {
        StrokeEdit edit;
        edit.label = "comb";
        edit.setAfter(StrokeSection::guideData, std::string(texts[1]));
        Clock::time_point start = Clock::now();
        std::string message = document.commitStroke(std::move(edit));
        const double seconds = secondsSince(start);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        // Back to the first text, so every stroke makes the same change and one step is kept.
        document.undo();
        start = Clock::now();
        peer.setGuideData(texts[1]);
        peerSeconds += secondsSince(start);
        peer.setGuideData(texts[0]);
    }
    state.counters["vsSetGuideData"] = documentSeconds / peerSeconds;
    state.counters["MB"] = static_cast<double>(texts[1].size()) / 1e6;
}
BENCHMARK(BM_CommitGuideStroke)->UseManualTime()->Unit(benchmark::kMillisecond);

// A document saved in a fresh temporary folder (its file never written: only its path counts).
struct SavedDocument {
    SavedDocument() {
        folder = std::filesystem::temp_directory_path() /
                 ("velloran-document-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        document = std::make_unique<app::GroomDocument>(groomOf(generatedGraph(20)),
                                                        (folder / "bench.groom").generic_string());
    }
    ~SavedDocument() {
        document.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    SavedDocument(const SavedDocument&) = delete;
    SavedDocument& operator=(const SavedDocument&) = delete;

    std::filesystem::path folder;
    std::unique_ptr<app::GroomDocument> document;
};

constexpr int kTextureSide = 4096;

// Argument: the thread count (0: every hardware thread); the painter and the PNG writer are
// parallel.
void BM_CreateTextureMap(benchmark::State& state) {
    const bench::BenchThreads threads(state);
    SavedDocument saved;
    app::GroomDocument& document = *saved.document;
    std::shared_ptr<const ScalpMesh> scalp = document.session().groomScalp();
    const std::string image = document.masksFolder() + "/paint.png";
    const std::string peerImage = (saved.folder / "peer.png").generic_string();
    double documentSeconds = 0.0;
    double peerSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::string message = document.createMap("paint", "texture", false, 0.5f, kTextureSide,
                                                 {0.5f, 0.5f, 0.5f, 1.0f});
        const double seconds = secondsSince(start);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        // The map goes again, and its image, so the next one takes the same name.
        document.undo();
        std::filesystem::remove(image);

        const TexturePaint paint(*scalp, kTextureSide, kTextureSide, 0.5f);
        start = Clock::now();
        paint.savePng(peerImage, 8);
        peerSeconds += secondsSince(start);
    }
    state.counters["vsSavePng"] = documentSeconds / peerSeconds;
}
BENCHMARK(BM_CreateTextureMap)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kListedMaps = 100;

// 100 vertex maps and 1,000 primary guides carrying 100 layers.
void BM_Maps(benchmark::State& state) {
    const OneThread one;
    static Fixture fixture = [] {
        Fixture made(generatedGraph(20));
        GroomSession& session = made.document->session();
        const std::size_t vertices = session.groomScalp()->points().size();
        ScalpMaps maps;
        for (int m = 0; m < kListedMaps; ++m)
            maps["map" + std::to_string(m)] =
                ScalpMap{"vertices", std::vector<float>(vertices, 0.5f), "", 1};
        session.setScalpMaps(std::move(maps));
        GuideHierarchy guides = readGuideHierarchy(guideDataText(1000, 0.0f));
        for (HierarchyGuide& guide : guides.guides)
            for (int layer = 0; layer < kListedMaps; ++layer)
                guide.attributes["layer" + std::to_string(layer)] = 0.5f;
        guides.invalidateHash();
        session.setGuideData(writeGuideHierarchy(guides));
        return made;
    }();
    app::GroomDocument& document = *fixture.document;
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<app::MapRow> listed = document.maps();
        rows = listed.size();
        benchmark::DoNotOptimize(listed.data());
    }
    if (rows != 2 * kListedMaps)
        state.SkipWithError("the list lacks maps");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Maps)->Unit(benchmark::kMicrosecond);

// --- Display maps and map renames ---

constexpr int kDisplayGrid = 316; // 317 x 317 = 100,489 vertices
constexpr int kDisplaySide = 4096;

// The floats of a side x side RGBA image whose texels vary smoothly.
std::vector<float> displayTexels() {
    std::vector<float> rgba(static_cast<std::size_t>(kDisplaySide) * kDisplaySide * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<float>((i * 37) % 251) / 250.0f;
    return rgba;
}

// A document on the 100,000-vertex grid with the texture maps "p1" and "p4" (1 and 4 channels,
// shown from the painted preview) and "a1", "b1", "a4", "b4" (read from two names of one 4096²
// PNG), with the preview, the loaded texture and each vertex's UV for the floors.
struct DisplayFixture {
    DisplayFixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("velloran-display-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string a = (folder / "a.png").generic_string();
        const std::string b = (folder / "b.png").generic_string();
        {
            TexturePaint paint(*bench::uvGridScalp(1), kDisplaySide, kDisplaySide,
                               std::array<float, 4>{0.2f, 0.5f, 0.7f, 1.0f});
            paint.savePng(a, 8);
        }
        std::filesystem::create_symlink(a, b);
        GroomFile file;
        file.scalp = std::make_shared<ScalpMesh>(*bench::uvGridScalp(kDisplayGrid));
        file.graph = "{}";
        document = std::make_unique<app::GroomDocument>(std::move(file), "");
        document->session().setScalpMaps({{"p1", ScalpMap{"texture", {}, "painted.png", 1}},
                                          {"p4", ScalpMap{"texture", {}, "painted.png", 4}},
                                          {"a1", ScalpMap{"texture", {}, a, 1}},
                                          {"b1", ScalpMap{"texture", {}, b, 1}},
                                          {"a4", ScalpMap{"texture", {}, a, 4}},
                                          {"b4", ScalpMap{"texture", {}, b, 4}}});
        auto made = std::make_shared<TexturePreview>();
        made->width = kDisplaySide;
        made->height = kDisplaySide;
        made->rgba = displayTexels();
        preview = std::move(made);
        texture = loadTexture(a);
        loadTexture(b);
        const std::shared_ptr<const ScalpMesh> scalp = document->session().scalp();
        uvs.resize(scalp->points().size());
        for (std::size_t t = scalp->triangles().size(); t-- > 0;)
            for (std::size_t c = 3; c-- > 0;)
                uvs[static_cast<std::size_t>(scalp->triangles()[t][c])] =
                    scalp->cornerUvs()[3 * t + c];
    }
    ~DisplayFixture() {
        document.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    DisplayFixture(const DisplayFixture&) = delete;
    DisplayFixture& operator=(const DisplayFixture&) = delete;

    std::filesystem::path folder;
    std::unique_ptr<app::GroomDocument> document;
    std::shared_ptr<const TexturePreview> preview;
    std::shared_ptr<const Texture> texture;
    std::vector<ScalpMesh::Uv> uvs; // each vertex's first corner's
};

DisplayFixture& displayFixture() {
    static DisplayFixture fixture;
    return fixture;
}

// The floor of the preview: the texel of each vertex's UV read into a new values array.
std::vector<float> previewFloor(const DisplayFixture& fixture, int channels) {
    const TexturePreview& preview = *fixture.preview;
    const std::size_t stride = channels == 4 ? 4 : 1;
    std::vector<float> values(fixture.uvs.size() * stride);
    const float last = static_cast<float>(kDisplaySide - 1);
    for (std::size_t v = 0; v < fixture.uvs.size(); ++v) {
        const auto column = static_cast<std::size_t>(
            std::clamp(std::floor(kDisplaySide * fixture.uvs[v][0]), 0.0f, last));
        const auto row = static_cast<std::size_t>(
            std::clamp(std::floor(kDisplaySide * fixture.uvs[v][1]), 0.0f, last));
        const float* texel = preview.rgba.data() + 4 * (row * kDisplaySide + column);
        if (stride == 4)
            std::copy(texel, texel + 4, values.data() + 4 * v);
        else
            values[v] = (texel[0] + texel[1] + texel[2]) / 3.0f;
    }
    return values;
}

// The floor of the loaded texture: its sample at each vertex's UV into a new values array.
std::vector<float> textureFloor(const DisplayFixture& fixture, int channels) {
    const std::size_t stride = channels == 4 ? 4 : 1;
    std::vector<float> values(fixture.uvs.size() * stride);
    for (std::size_t v = 0; v < fixture.uvs.size(); ++v) {
        const std::array<float, 4> rgba =
            fixture.texture->sample(fixture.uvs[v][0], fixture.uvs[v][1]);
        if (stride == 4)
            std::copy(rgba.begin(), rgba.end(), values.data() + 4 * v);
        else
            values[v] = 0.2126f * rgba[0] + 0.7152f * rgba[1] + 0.0722f * rgba[2];
    }
    return values;
}

// Arguments: the source (0 the painted preview, 1 the loaded texture) and the channel count.
// Every call samples: the preview is repainted (the same texels, a new revision), the loaded
// map alternates between the texture's two names.
void BM_ScalpDisplayMapCold(benchmark::State& state) {
    const OneThread one;
    DisplayFixture& fixture = displayFixture();
    app::GroomDocument& document = *fixture.document;
    const bool painted = state.range(0) == 0;
    const auto channels = static_cast<int>(state.range(1));
    const std::string suffix = std::to_string(channels);
    ScalpMapLayer requests[2];
    requests[0].name = (painted ? "p" : "a") + suffix;
    requests[1].name = (painted ? "p" : "b") + suffix;
    double documentSeconds = 0.0;
    double floorSeconds = 0.0;
    std::size_t k = 0;
    for (auto _ : state) {
        const ScalpMapLayer& request = requests[k++ % 2];
        if (painted)
            document.session().setPaintedTexture(request.name, fixture.preview);
        Clock::time_point start = Clock::now();
        const ScalpMapLayer layer = document.scalpDisplayMap(request, "rgb");
        const double seconds = secondsSince(start);
        if (layer.source != "vertices" || !layer.values) {
            state.SkipWithError("the map was not sampled");
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        start = Clock::now();
        std::vector<float> floor =
            painted ? previewFloor(fixture, channels) : textureFloor(fixture, channels);
        benchmark::DoNotOptimize(floor.data());
        floorSeconds += secondsSince(start);
    }
    state.counters["vsTexelLoop"] = documentSeconds / floorSeconds;
    state.counters["vertices"] = static_cast<double>(fixture.uvs.size());
}
BENCHMARK(BM_ScalpDisplayMapCold)
    ->ArgsProduct({{0, 1}, {1, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same map asked for again: the kept values.
void BM_ScalpDisplayMapCached(benchmark::State& state) {
    const OneThread one;
    DisplayFixture& fixture = displayFixture();
    app::GroomDocument& document = *fixture.document;
    const bool painted = state.range(0) == 0;
    ScalpMapLayer request;
    request.name = (painted ? "p" : "a") + std::to_string(state.range(1));
    if (painted)
        document.session().setPaintedTexture(request.name, fixture.preview);
    const std::shared_ptr<const std::vector<float>> first =
        document.scalpDisplayMap(request, "rgb").values;
    for (auto _ : state) {
        ScalpMapLayer layer = document.scalpDisplayMap(request, "rgb");
        benchmark::DoNotOptimize(layer.values.get());
    }
    if (!first || document.scalpDisplayMap(request, "rgb").values != first)
        state.SkipWithError("the kept values were not shared");
    // The session's share of a call: its scalp and its layer, which tests the image file.
    GroomSession& session = document.session();
    constexpr int kSessionCalls = 2000;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kSessionCalls; ++i) {
        benchmark::DoNotOptimize(session.scalp().get());
        ScalpMapLayer layer = session.scalpMapLayer(request, "rgb");
        benchmark::DoNotOptimize(layer.hash);
    }
    state.counters["sessionNs"] = 1e9 * secondsSince(start) / kSessionCalls;
}
BENCHMARK(BM_ScalpDisplayMapCached)->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kNanosecond);

constexpr int kMapReferences = 100;

// The 900-node chain and 100 Map nodes naming the vertex map "m": 1,000 nodes.
Fixture& renameMapFixture() {
    static Fixture fixture = [] {
        json graph = generatedGraph(kCommandNodes - kMapReferences);
        for (int i = 0; i < kMapReferences; ++i)
            graph["nodes"].push_back({{"name", "map" + std::to_string(i)},
                                      {"type", "Map"},
                                      {"params", {{"name", "m"}}}});
        Fixture made(graph);
        GroomSession& session = made.document->session();
        const std::size_t vertices = session.groomScalp()->points().size();
        session.setScalpMaps(
            {{"m", ScalpMap{"vertices", std::vector<float>(vertices, 0.5f), "", 1}}});
        return made;
    }();
    return fixture;
}

// Counters: the rename beside the floor and beside a JSON parse of the graph text alone (and
// the parsed value's release), and the session's own share, its hand-over of the renamed graph
// text (GroomSession::setGraphText) beside the same floor.
void BM_RenameMap(benchmark::State& state) {
    const OneThread one;
    app::GroomDocument& document = *renameMapFixture().document;
    GroomSession& session = document.session();
    double documentSeconds = 0.0;
    double floorSeconds = 0.0;
    double parseSeconds = 0.0;
    double handOverSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::string message = document.renameMap("m", "n");
        const double seconds = secondsSince(start);
        if (!message.empty() || !document.undoSteps().back().graph) {
            state.SkipWithError(message.empty() ? "no reference was renamed" : message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        const std::string renamed = document.graphJson.dump(-1, ' ', false);
        // Back to "m", so every rename makes the same change and the list stays short.
        document.undo();
        start = Clock::now();
        std::string text = document.graphJson.dump(-1, ' ', false);
        json parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed.size());
        floorSeconds += secondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(json::parse(text).size());
        parseSeconds += secondsSince(start);
        start = Clock::now();
        session.setGraphText(renamed);
        handOverSeconds += secondsSince(start);
        session.setGraphText(text);
    }
    state.counters["vsDumpParse"] = documentSeconds / floorSeconds;
    state.counters["vsParse"] = documentSeconds / parseSeconds;
    state.counters["handOverVsDumpParse"] = handOverSeconds / floorSeconds;
}
BENCHMARK(BM_RenameMap)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kExportFrames = 20;

// A static groom of 100,000 strands of 16 points: the default graph on a 64 x 64 grid, its
// Scatter a 250 x 400 UV grid over nine primary guides, Resample at 15 segments. Nothing reads
// time, so after the first frame every export frame comes from the session's cache.
struct ExportFixture {
    std::unique_ptr<app::GroomDocument> document;
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
    StrandSet guides;
    std::filesystem::path folder;

    ExportFixture() {
        GuideHierarchy hierarchy;
        const uint32_t group = hierarchy.addGroup("main", 0);
        for (int i = 0; i < 9; ++i) {
            const float x = 0.2f + 0.3f * static_cast<float>(i % 3);
            const float y = 0.2f + 0.3f * static_cast<float>(i / 3);
            hierarchy.addGuide(group, {{x, y, 0.0f}, {x, y, 0.3f}, {x + 0.05f, y, 0.6f}}, {});
        }
        json graph = json::parse(defaultGraphText());
        for (json& node : graph["nodes"]) {
            if (node["name"] == "scatter")
                node["params"] = {{"layout", "uvGrid"}, {"gridRows", 250}, {"gridColumns", 400}};
            else if (node["name"] == "resample")
                node["params"] = {{"segments", 15}};
        }
        GroomFile file;
        file.scalp = std::make_shared<ScalpMesh>(*bench::uvGridScalp(64));
        file.hierarchy = writeGuideHierarchy(hierarchy);
        file.graph = graph.dump();
        document = std::make_unique<app::GroomDocument>(std::move(file), "");
        strands =
            document->evaluateForExport(framesToSeconds(1, document->frameRate()), 1.0f, &scalp);
        if (std::shared_ptr<const GuideHierarchy> active = document->session().activeHierarchy())
            guides = app::guidesAsStrands(active->levelGuides(0));
        folder = std::filesystem::temp_directory_path() /
                 ("velloran-export-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~ExportFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ExportFixture(const ExportFixture&) = delete;
    ExportFixture& operator=(const ExportFixture&) = delete;

    std::string file(const std::string& name) const { return (folder / name).string(); }
};

ExportFixture& exportFixture() {
    static ExportFixture fixture;
    return fixture;
}

// One export format: the document's command, and the same writer fed the fixture's strands.
struct ExportFormat {
    std::string name;
    std::string extension;
    app::ExportResult (app::GroomDocument::*run)(const std::string&, const app::ExportOptions&,
                                                 const app::ExportProgress&);
    std::function<void(const ExportFixture&, const std::string&, const app::ExportOptions&)>
        writerAlone;
};

// The Alembic groom writer for an engine, as the document opens it, fed every frame.
void groomWriterAlone(const ExportFixture& fixture, const std::string& path,
                      const app::ExportOptions& options, int32_t engine) {
    const double fps = fixture.document->frameRate();
    AlembicGroomWriter writer(
        path, app::GroomDocument::exportBaseName(path), framesToSeconds(options.frameStart, fps),
        framesToSeconds(options.frameStep, fps), app::alembicGroomOptions(options, engine));
    for (int i = 0; i < kExportFrames; ++i)
        writer.writeFrame(*fixture.strands, engine == 0 ? &fixture.guides : nullptr,
                          fixture.scalp.get());
    writer.close();
}

const std::vector<ExportFormat>& exportFormats() {
    static const std::vector<ExportFormat> formats{
        {"alembic", ".abc", &app::GroomDocument::exportAlembic,
         [](const ExportFixture& fixture, const std::string& path,
            const app::ExportOptions& options) {
             const double fps = fixture.document->frameRate();
             AlembicCurvesWriter writer(path, app::GroomDocument::exportBaseName(path),
                                        framesToSeconds(options.frameStart, fps),
                                        framesToSeconds(options.frameStep, fps));
             for (int i = 0; i < kExportFrames; ++i)
                 writer.writeStrands(*fixture.strands, fixture.scalp.get(), nullptr);
             writer.close();
         }},
        {"usd", ".usda", &app::GroomDocument::exportUsd,
         [](const ExportFixture& fixture, const std::string& path,
            const app::ExportOptions& options) {
             UsdWriterOptions usd;
             usd.framesPerSecond = fixture.document->frameRate();
             usd.source = "Velloran";
             UsdWriter writer(path, app::GroomDocument::exportBaseName(path), usd);
             for (int i = 0; i < kExportFrames; ++i)
                 writer.writeFrame(options.frameStart + i, *fixture.strands, fixture.scalp.get(),
                                   nullptr);
             writer.close();
         }},
        {"unreal", ".abc", &app::GroomDocument::exportUnreal,
         [](const ExportFixture& fixture, const std::string& path,
            const app::ExportOptions& options) { groomWriterAlone(fixture, path, options, 0); }},
        {"unity", ".abc", &app::GroomDocument::exportUnity,
         [](const ExportFixture& fixture, const std::string& path,
            const app::ExportOptions& options) { groomWriterAlone(fixture, path, options, 1); }},
    };
    return formats;
}

// Manual time: the document's export of 20 frames. vsWriter: the document beside the same
// writer fed the pre-evaluated strands directly, alternating in each iteration;
// evaluationVsWriter: the document's own share, its 20 cached render evaluations, beside it.
void runExportFrame(benchmark::State& state, const ExportFormat& format) {
    const bench::ThreadScope threads(state.range(0));
    ExportFixture& fixture = exportFixture();
    if (fixture.document->session().readsTime()) {
        state.SkipWithError("the export groom reads time: frames are not cached");
        return;
    }
    app::ExportOptions options;
    options.frameStart = 1;
    options.frameEnd = kExportFrames;
    const std::string documentPath = fixture.file("document" + format.extension);
    const std::string writerPath = fixture.file("writer" + format.extension);
    double documentSeconds = 0.0;
    double writerSeconds = 0.0;
    double evaluationSeconds = 0.0;
    const auto timeWriter = [&] {
        const Clock::time_point start = Clock::now();
        format.writerAlone(fixture, writerPath, options);
        writerSeconds += secondsSince(start);
    };
    bool writerFirst = false;
    for (auto _ : state) {
        // Each goes first in turn, so that neither always finds the other's pages written back.
        if (writerFirst)
            timeWriter();
        Clock::time_point start = Clock::now();
        const app::ExportResult result = (*fixture.document.*format.run)(documentPath, options, {});
        const double seconds = secondsSince(start);
        if (result.frames != kExportFrames || result.count != fixture.strands->strandCount()) {
            state.SkipWithError("the export wrote other frames or strands");
            break;
        }
        state.SetIterationTime(seconds);
        documentSeconds += seconds;
        if (!writerFirst)
            timeWriter();
        writerFirst = !writerFirst;
        start = Clock::now();
        for (int i = 1; i <= kExportFrames; ++i)
            benchmark::DoNotOptimize(fixture.document->evaluateForExport(
                framesToSeconds(i, fixture.document->frameRate()), 1.0f, nullptr));
        evaluationSeconds += secondsSince(start);
    }
    state.counters["vsWriter"] = documentSeconds / writerSeconds;
    state.counters["evaluationVsWriter"] = evaluationSeconds / writerSeconds;
    state.counters["strands"] = static_cast<double>(fixture.strands->strandCount());
    state.counters["msPerFrame"] = benchmark::Counter(1e3 * documentSeconds / kExportFrames,
                                                      benchmark::Counter::kAvgIterations);
}

const bool exportBenchmarksRegistered = [] {
    for (const ExportFormat& format : exportFormats())
        benchmark::RegisterBenchmark(
            ("BM_ExportFrame/" + format.name).c_str(),
            [&format](benchmark::State& state) { runExportFrame(state, format); })
            ->Arg(1)
            ->Arg(0)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

constexpr std::size_t kSurfaceCards = 200000;
constexpr std::size_t kQuadsPerCard = 7;

// The cards as a bake shows them: each a strip of 7 quads over 8 rows of two vertices, with a
// normal, u and v per vertex; and the same mesh's triangle and corner UV lists, made ahead.
struct SurfaceFixture {
    CardMesh cards;
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> cornerUvs;

    SurfaceFixture() {
        const std::size_t rows = kQuadsPerCard + 1;
        cards.positions.reserve(kSurfaceCards * 2 * rows);
        for (std::size_t card = 0; card < kSurfaceCards; ++card) {
            const auto x = static_cast<float>(card % 500);
            const auto z = static_cast<float>(card / 500);
            const auto first = static_cast<int32_t>(cards.positions.size());
            for (std::size_t row = 0; row < rows; ++row)
                for (int side = 0; side < 2; ++side) {
                    const float along = static_cast<float>(row) / static_cast<float>(rows - 1);
                    cards.positions.push_back({x + 0.2f * static_cast<float>(side), along, z});
                    cards.normals.push_back({0.0f, 0.0f, 1.0f});
                    cards.texU.push_back(static_cast<float>(side));
                    cards.texV.push_back(along);
                }
            for (int32_t q = 0; q < static_cast<int32_t>(kQuadsPerCard); ++q) {
                const int32_t a = first + 2 * q;
                cards.quads.insert(cards.quads.end(), {a, a + 1, a + 3, a + 2});
            }
        }
        for (std::size_t q = 0; q < cards.quads.size() / 4; ++q) {
            const int32_t* quad = cards.quads.data() + 4 * q;
            triangles.push_back({quad[0], quad[1], quad[2]});
            triangles.push_back({quad[0], quad[2], quad[3]});
        }
        for (const ScalpMesh::Triangle& triangle : triangles)
            for (const int32_t vertex : triangle)
                cornerUvs.push_back({cards.texU[static_cast<std::size_t>(vertex)],
                                     cards.texV[static_cast<std::size_t>(vertex)]});
    }
};

// Manual time: the surface. vsScalpMesh: the surface beside the floor, the ScalpMesh made from
// copies of the ready lists, alternating in each iteration.
void BM_CardsSurface(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    static const SurfaceFixture fixture;
    double surfaceSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::shared_ptr<const app::Surface> surface =
            app::cardsSurface(fixture.cards, "cards_Preview.png", 0.5f);
        const double seconds = secondsSince(start);
        if (surface->mesh->triangles().size() != fixture.triangles.size()) {
            state.SkipWithError("the surface has other triangles");
            break;
        }
        state.SetIterationTime(seconds);
        surfaceSeconds += seconds;
        surface.reset();
        start = Clock::now();
        auto mesh = std::make_shared<ScalpMesh>(fixture.cards.positions, fixture.triangles);
        mesh->setCornerUvs(fixture.cornerUvs);
        benchmark::DoNotOptimize(mesh.get());
        floorSeconds += secondsSince(start);
    }
    state.counters["vsScalpMesh"] = surfaceSeconds / floorSeconds;
    state.counters["triangles"] = static_cast<double>(fixture.triangles.size());
}
BENCHMARK(BM_CardsSurface)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran

namespace velloran {
namespace {

// Manual time: save of the 500,000-vertex scalp with 4 vertex maps. vsWriteGroomFile: beside
// writeGroomFile of the same prepared GroomFile, alternating in each iteration. Argument: the
// threads (0: all).
void BM_Save(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    static Held<app::GroomDocument> held;
    app::GroomDocument& document =
        held.get(0, [] { return std::make_unique<app::GroomDocument>(largeScalpGroom(), ""); });
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("velloran_save_bench_" + std::to_string(getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/groom.groom";
    const std::string floorTarget = folder + "/floor.groom";
    const GroomFile prepared = document.currentFile();
    double saveSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        document.save(target);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        saveSeconds += seconds;
        start = Clock::now();
        writeGroomFile(floorTarget, prepared);
        floorSeconds += secondsSince(start);
    }
    std::filesystem::remove_all(folder);
    state.counters["vsWriteGroomFile"] = saveSeconds / floorSeconds;
}
BENCHMARK(BM_Save)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// A preset text of `bytes` bytes: the 1,000-node graph with a description long enough.
std::string presetTextOf(std::size_t bytes) {
    json preset = generatedGraph(1000);
    preset["size"] = 1.0;
    preset["about"] = {{"title", "Bench"}, {"description", ""}};
    const std::size_t bare = preset.dump().size();
    if (bytes > bare)
        preset["about"]["description"] = std::string(bytes - bare, 'd');
    return preset.dump();
}

// Manual time: applyPresetText of a 1 MiB and a 4 MiB preset at 1 thread and all.
// vsParseDump: beside one nlohmann parse and dump of the same text.
void BM_ApplyPresetText(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(1));
    static Held<app::GroomDocument> held;
    app::GroomDocument& document = held.get(
        0, [] { return std::make_unique<app::GroomDocument>(groomOf(generatedGraph(20)), ""); });
    const std::string text = presetTextOf(static_cast<std::size_t>(state.range(0)) << 20);
    double applySeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const std::string message = app::applyPresetText(document, text, false);
        const double seconds = secondsSince(start);
        if (!message.empty()) {
            state.SkipWithError(message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        applySeconds += seconds;
        start = Clock::now();
        benchmark::DoNotOptimize(json::parse(text).dump());
        floorSeconds += secondsSince(start);
    }
    state.counters["vsParseDump"] = applySeconds / floorSeconds;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ApplyPresetText)
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
