/*
 * Times three groups of work: blending two strand sets by an affect weight, converting strands to
 * guides and back, and reading, writing and editing a graph file's text. The inputs are
 * function-local statics, built by the first benchmark that asks for them and then shared
 * read-only, so a benchmark fetches its input before its timed loop. Plain baselines (a bare lerp,
 * a memcpy, the JSON library alone) run on the same data to give the rows beside them a scale. The
 * graph rows all start from benchGraphText, and the editing commands go through runCommand, which
 * parses afresh on each pass.
 */
#include "ThreadScope.h"
#include "graph/FieldValue.h"
#include "graph/GraphJson.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "graph/affectBlend.h"
#include "graph/channelFlow.h"
#include "graph/completeNode.h"
#include "graph/operatorCatalogue.h"
#include "graph/readGraphJson.h"
#include "graph/strandsFromGuides.h"
#include "graph/tests/StandInOperators.h"
#include "graph/writeGraphJson.h"
#include "guides/GuideSet.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

// With kBlendPoints this makes 16 million points a pass, the figure the items-per-second counters
// rest on.
constexpr uint64_t kBlendStrands = 1'000'000;
// RootToTipField divides by this value less one, so it must stay above 1 and must match the
// strands being blended.
constexpr uint64_t kBlendPoints = 16;

// 1 at the root, 0 at the tip: makes the blend weigh every point.
class RootToTipField final : public FieldValue {
public:
    // A root has no point index, so it gets the weight of point 0.
    float atRoot(const StrandRoot&) const override { return 1.0f; }
    float atStrand(const StrandSet&, uint64_t) const override { return 1.0f; }
    float atPoint(const StrandSet&, uint64_t, uint64_t point) const override {
        // Point 0 gives 1, point 5 gives 1 - 5/15 = 0.667 and point 15 gives 0. A strand with more
        // than 16 points would get negative weights.
        return 1.0f - static_cast<float>(point) / static_cast<float>(kBlendPoints - 1);
    }
    // The weight changes along a strand, so atStrand alone cannot stand for it.
    bool perPoint() const override { return true; }
    // The bound is reached at point 0; it has to be at least as large as any value atPoint
    // returns.
    float maxValue() const override { return 1.0f; }
};

// Both sets have the same strand count, point count and offsets, because the result starts as a
// copy of the input. The plain lerp relies on this when it walks both with the input's offsets.
struct BlendInputs {
    std::shared_ptr<const StrandSet> input;
    std::shared_ptr<const StrandSet> result;
};

// The input and a result that differs in points, widths, two per-strand channels and one
// per-point channel.
const BlendInputs& blendInputs() {
    // Initialised once, on the first call, and kept until the process ends. Callers fetch it ahead
    // of their timed loop, so the cost of building 16 million points stays out of the figures.
    static const BlendInputs inputs = [] {
        auto input = std::make_shared<StrandSet>();
        input->resetUniform(kBlendStrands, kBlendPoints);
        auto& points = input->points.mutate(input->arrayMutex);
        // The remainders make neighbouring points differ: point 100 becomes (3, 9, 1).
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k] = Vec3f{static_cast<float>(k % 97), static_cast<float>(k % 13), 1.0f};
        // The channels are added before the result is copied from this set, because the steps
        // below dereference the result's channels without a check.
        input->addStrandChannel("clumpId", 1.0f);
        input->addStrandChannel("length", 2.0f);
        input->addPointChannel("tubeU", 0.5f);

        // Starts equal to the input; the loops below then change its points, its widths and the
        // three channels, so that a blend has a difference to mix in each of them.
        auto result = std::make_shared<StrandSet>(*input);
        result->invalidateCaches();
        for (Vec3f& p : result->points.mutate(result->arrayMutex))
            p += Vec3f{1.0f, 2.0f, 3.0f};
        // Half the input's width, so a blend at 0.5 comes out at three quarters of it.
        for (float& w : result->widths.mutate(result->arrayMutex))
            w *= 0.5f;
        // Input 1 against result 7: an even mix would be 4.
        for (float& v : *result->mutableStrandChannel("clumpId"))
            v = 7.0f;
        for (float& v : *result->mutableStrandChannel("length"))
            v = 3.0f;
        for (float& v : *result->mutablePointChannel("tubeU"))
            v = 0.25f;
        // The pointers turn into pointers to const here, so no benchmark can alter the shared sets
        // through them.
        return BlendInputs{std::move(input), std::move(result)};
    }();
    return inputs;
}

// Shared body of both affect benchmarks. The number 0.5 is set in either case; the per-point run
// also sets a field on the same parameter, and ScalarField is handed the whole ParamSet to find
// its weight in.
void runAffectBlend(benchmark::State& state, bool perPoint) {
    // Holds for the whole function, so the warm-up blend below runs with the same thread setting
    // as the timed ones.
    const bench::ThreadScope threads(state.range(0));
    const BlendInputs& inputs = blendInputs();
    ParamSet params;
    params.set("affect", 0.5);
    if (perPoint)
        params.setField("affect", std::make_shared<const RootToTipField>());
    {
        // The first blend fills the array pools; evaluations after the first reuse them.
        ScalarField affect(params, "affect", nullptr, nullptr);
        // The result is a temporary and is released at the end of this statement, before timing
        // starts.
        benchmark::DoNotOptimize(affectBlend(inputs.input, inputs.result, affect).get());
    }
    for (auto _ : state) {
        // Built anew on each pass, so the cost of setting up the weight is part of the measured
        // time.
        ScalarField affect(params, "affect", nullptr, nullptr);
        // The blend goes out of scope at the end of the pass, so its release is timed as well and
        // no more than one timed result is alive at once.
        auto blended = affectBlend(inputs.input, inputs.result, affect);
        benchmark::DoNotOptimize(blended.get());
    }
    // One item is one point, so these rows compare directly with the plain lerp's.
    state.SetItemsProcessed(state.iterations() * kBlendStrands * kBlendPoints);
}

void BM_AffectBlendConstant(benchmark::State& state) { runAffectBlend(state, false); }
void BM_AffectBlendPerPoint(benchmark::State& state) { runAffectBlend(state, true); }

// Borrowed pointers handed to the worker function as one context. They stay valid because the
// shared inputs and the two output vectors outlive the loop, and none of these arrays is resized
// meanwhile.
struct PlainLerp {
    const Vec3f* inPoints;
    const Vec3f* resultPoints;
    Vec3f* outPoints;
    const float* inWidths;
    const float* resultWidths;
    float* outWidths;
    const uint64_t* offsets;
};

// The least the blend must do: mix the points and widths strand by strand at 0.5.
void BM_PlainLerpOfPointsAndWidths(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    const BlendInputs& inputs = blendInputs();
    // Allocated once, outside the loop, and overwritten by each pass: the baseline pays for no
    // allocation, unlike a blend that returns a new set.
    std::vector<Vec3f> points(inputs.input->pointCount());
    std::vector<float> widths(inputs.input->pointCount());
    const PlainLerp lerp{
        inputs.input->points.get().data(), inputs.result->points.get().data(), points.data(),
        inputs.input->widths.get().data(), inputs.result->widths.get().data(), widths.data(),
        inputs.input->offsets.get().data()};
    for (auto _ : state) {
        // The lambda captures nothing, and reaches its data through the untyped context pointer.
        // The cast inside must therefore name the type of the object whose address is passed last.
        detail::parallelRange(
            0, kBlendStrands, 256,
            [](const void* context, std::size_t begin, std::size_t end) {
                const PlainLerp& l = *static_cast<const PlainLerp*>(context);
                const float w = 0.5f;
                // The range counts strands, and offsets turns it into points: strands 2 up to 4
                // cover points 32 up to 64. Reading offsets[end] needs one entry more than there
                // are strands. Separate ranges write separate points, so no lock is needed.
                for (uint64_t p = l.offsets[begin]; p < l.offsets[end]; ++p) {
                    const Vec3f s = l.inPoints[p];
                    const Vec3f r = l.resultPoints[p];
                    l.outPoints[p] =
                        Vec3f{s.x + (r.x - s.x) * w, s.y + (r.y - s.y) * w, s.z + (r.z - s.z) * w};
                    l.outWidths[p] = l.inWidths[p] + (l.resultWidths[p] - l.inWidths[p]) * w;
                }
            },
            &lerp);
        benchmark::DoNotOptimize(points.data());
        // Makes the compiler treat the written arrays as read by someone, so the stores of a pass
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlendStrands * kBlendPoints);
}

// With kGuidePoints this gives 320,000 points a pass for both conversions and for the memcpy row.
constexpr uint64_t kGuideStrands = 10'000;
constexpr uint64_t kGuidePoints = 32;

// Strands with two per-strand and two per-point channels.
const StrandSet& guideStrands() {
    // Built once and shared by the conversions in both directions and by the memcpy baseline, so
    // the three rows speak of the same points.
    static const StrandSet strands = [] {
        StrandSet set;
        set.resetUniform(kGuideStrands, kGuidePoints);
        auto& points = set.points.mutate(set.arrayMutex);
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k] = Vec3f{static_cast<float>(k % 31), static_cast<float>(k % 7), 0.0f};
        // The channels give the conversions more to carry than the points that the memcpy row
        // moves.
        set.addStrandChannel("clumpId", 3.0f);
        set.addStrandChannel("length", 1.0f);
        set.addPointChannel("tubeU", 0.5f);
        set.addPointChannel("curl", 0.25f);
        return set;
    }();
    return strands;
}

void BM_GuidesFromStrands(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    // Fetched before the loop so that building the set is not timed.
    const StrandSet& strands = guideStrands();
    for (auto _ : state) {
        auto guides = guidesFromStrands(strands, false);
        benchmark::DoNotOptimize(guides.get());
    }
    state.SetItemsProcessed(state.iterations() * kGuideStrands * kGuidePoints);
}

void BM_StrandsFromGuides(benchmark::State& state) {
    const bench::ThreadScope threads(state.range(0));
    // The guides are made once, untimed; the loop measures the way back alone.
    const auto guides = guidesFromStrands(guideStrands(), false);
    for (auto _ : state) {
        auto strands = strandsFromGuides(*guides);
        benchmark::DoNotOptimize(strands.get());
    }
    state.SetItemsProcessed(state.iterations() * kGuideStrands * kGuidePoints);
}

// What either conversion must at least move: the points.
void BM_MemcpyOfGuidePoints(benchmark::State& state) {
    // A reference into the static set, so the source array is not copied here and stays valid
    // throughout.
    const std::vector<Vec3f>& points = guideStrands().points.get();
    std::vector<Vec3f> copy(points.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), points.data(), points.size() * sizeof(Vec3f));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGuideStrands * kGuidePoints);
}

// --- Graph files ---

using nlohmann::json;

// The editing commands name nodes such as n998, n999 and n500 outright, so a change here has to be
// carried over to them.
constexpr int kGraphNodes = 1000;

// Ten params of mixed kinds in all: the type's own (`own` sets some of them), then extras the
// type does not know.
json benchParams(const std::string& type, int node, json own) {
    // The type's declared params count towards the ten even where `own` leaves them unset. A type
    // with three of them gets extra0 to extra6; one with ten or more gets no extras.
    const std::size_t typeParams = operatorDescription(type).at("params").size();
    // Written as a sum because the counts are unsigned: 10 - typeParams would wrap round for a
    // type with more than ten params.
    for (std::size_t k = 0; typeParams + k < 10; ++k) {
        const std::string name = "extra" + std::to_string(k);
        // Adding the node number shifts the mix from node to node. Over ten values in a row there
        // are four fractions, three integers, two strings and one array. Node 7 starts at kind 7,
        // so its extra0 is the string "channel7".
        const std::size_t kind = (static_cast<std::size_t>(node) + k) % 10;
        if (kind < 4)
            own[name] = 0.001 * (node + 1) * static_cast<double>(k + 1);
        else if (kind < 7)
            own[name] = node * 7 + static_cast<int>(k);
        else if (kind < 9)
            own[name] = "channel" + std::to_string(node % 13);
        else if (node % 2 == 0)
            own[name] = json::array({0.5 * static_cast<double>(k), 1.25, -0.1 * node});
        else
            own[name] = json::array({json::array({0.0, 1.0}), json::array({1.0, 0.0})});
    }
    return own;
}

// A Compound's definition: one Strands input through a Clump and a Noise.
json benchDefinition(int node) {
    // In nlohmann's brace lists, a list made only of pairs that begin with a string becomes an
    // object. The lists of nodes and connections are spelled json::array so that they stay arrays
    // whatever they hold.
    json inner = {
        {"version", 1},
        {"output", "noise"},
        {"nodes",
         json::array({{{"name", "in"}, {"type", "Input"}, {"params", {{"name", "strands"}}}},
                      {{"name", "clump"},
                       {"type", "Clump"},
                       {"params", {{"amount", 0.5}, {"width", "inner" + std::to_string(node)}}}},
                      {{"name", "noise"}, {"type", "Noise"}}})},
        {"connections", json::array({{{"from", "in"}, {"to", "clump"}, {"input", "strands"}},
                                     {{"from", "clump"}, {"to", "noise"}, {"input", "strands"}}})}};
    // The input's name matches the "name" param of the Input node inside, which is what ties the
    // two together.
    return {{"inputs", json::array({{{"name", "strands"}}})}, {"graph", std::move(inner)}};
}

// 1,000 nodes of ten params in a chain, every fifth a Merge taking a second earlier node, five of
// them Compounds; 1,200 connections. The text, about 0.6 MB, is the writer's normal form.
const std::string& benchGraphText() {
    static const std::string text = [] {
        // Comes first because benchParams looks up each type's description while the nodes are
        // being made.
        standin::registerStandInOperators();
        json nodes = json::array();
        json connections = json::array();
        const auto name = [](int i) { return "n" + std::to_string(i); };
        const auto connect = [&](int from, int to, const char* input) {
            connections.push_back({{"from", name(from)}, {"to", name(to)}, {"input", input}});
        };
        for (int i = 0; i < kGraphNodes; ++i) {
            json node = {{"name", name(i)}, {"ui", {{"x", 10.0 * i}, {"y", 0.5 * (i % 7)}}}};
            // True for 102, 302, 502, 702 and 902. None of these leaves remainder 4 or 1 when
            // divided by 5, so the Compounds replace Noise nodes and the counts of Merge and Clump
            // stay whole.
            if (i % 200 == 102) {
                node["type"] = "Compound";
                node["params"] = benchParams("Compound", i, {{"definition", benchDefinition(i)}});
            } else if (i % 5 == 4) {
                node["type"] = "Merge";
                node["params"] = benchParams("Merge", i, json::object());
                // The smallest i here is 4, so i - 2 never falls below the first node. Node n4
                // reads n2 on "more" and, through the chain link below, n3 on "strands".
                connect(i - 2, i, "more");
            } else if (i % 5 == 1) {
                node["type"] = "Clump";
                node["params"] = benchParams(
                    "Clump", i, {{"amount", 0.75}, {"width", "w" + std::to_string(i % 11)}});
            } else {
                // Remainders 0, 2 and 3 are left: n0 and n2 become Noise, n3 becomes Width.
                const char* type = i % 2 == 0 ? "Noise" : "Width";
                node["type"] = type;
                node["params"] =
                    benchParams(type, i, i % 2 == 0 ? json{{"seed", i}} : json::object());
            }
            nodes.push_back(std::move(node));
            // The first node has nothing before it, so the chain has 999 links for 1,000 nodes.
            if (i > 0)
                connect(i - 1, i, "strands");
        }
        // n1 is a Clump, the first in the chain. This link brings the count to 999 + 200 + 1 =
        // 1,200.
        connect(0, 1, "centers");
        const json graph = {{"version", 1},
                            {"nodes", std::move(nodes)},
                            {"connections", std::move(connections)},
                            {"output", name(kGraphNodes - 1)}};
        // Going once through the parser and the writer replaces the layout of dump(), so the
        // benchmarks read text as the writer itself puts it out.
        return writeGraphJson(parseGraphDocument(graph.dump()));
    }();
    return text;
}

// Called after the timed loop, when the iteration count is final. The rate and the textKB counter
// (1 KB taken as 1,000 bytes) both come from the size of benchGraphText.
void setTextBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(benchGraphText().size()));
    state.counters["textKB"] = static_cast<double>(benchGraphText().size()) / 1000.0;
}

void BM_ParseGraphDocument(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        // The document is destroyed at the end of each pass, so the time covers freeing it too.
        GraphDocument document = parseGraphDocument(text);
        benchmark::DoNotOptimize(document.output);
    }
    setTextBytes(state);
}

void BM_WriteGraphJson(benchmark::State& state) {
    // Parsed once outside the loop, which leaves only the writing to be timed.
    const GraphDocument document = parseGraphDocument(benchGraphText());
    for (auto _ : state) {
        std::string text = writeGraphJson(document);
        benchmark::DoNotOptimize(text.data());
    }
    setTextBytes(state);
}

void BM_ParseGraphJsonAndText(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        // The parsed graph is a temporary that dies within this statement; parsing, writing the
        // text and freeing the graph are all measured together.
        std::string compact = parseGraphJson(text).text();
        benchmark::DoNotOptimize(compact.data());
    }
    setTextBytes(state);
}

void BM_ChannelFlowReport(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        // The list of channel names is built on each pass, a trifle beside reading the text.
        std::string report = channelFlowReport(text, {"clumpId", "length"});
        benchmark::DoNotOptimize(report.data());
    }
    setTextBytes(state);
}

// The JSON library alone on the same text: what reading and writing cannot go below.
void BM_JsonParse(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        json parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed.size());
    }
    setTextBytes(state);
}

void BM_JsonDumpIndented(benchmark::State& state) {
    // The parsed value is reused across passes, so this row sets a floor for the writer and not
    // for the parser.
    const json parsed = json::parse(benchGraphText());
    for (auto _ : state) {
        std::string text = parsed.dump(2);
        benchmark::DoNotOptimize(text.data());
    }
    setTextBytes(state);
}

void BM_JsonParseAndDump(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        // Parse and compact dump in one statement, the counterpart of BM_ParseGraphJsonAndText.
        std::string compact = json::parse(text).dump();
        benchmark::DoNotOptimize(compact.data());
    }
    setTextBytes(state);
}

// --- Graph editing commands, each as the application runs it: parse, edit, text ---

template <class Edit>
void runCommand(benchmark::State& state, const std::string& text, Edit edit) {
    // Each pass parses the unedited text again, so an edit such as a removal finds its node every
    // time and passes do not build on each other.
    for (auto _ : state) {
        GraphJson graph = parseGraphJson(text);
        edit(graph);
        std::string edited = graph.text();
        benchmark::DoNotOptimize(edited.data());
    }
    setTextBytes(state);
}

void BM_AddNodeCommand(benchmark::State& state) {
    runCommand(state, benchGraphText(), [](GraphJson& graph) { graph.addNode("Noise"); });
}

// n998 feeds the last node: the cycle check walks the whole chain upstream of it.
void BM_ConnectAtChainEndCommand(benchmark::State& state) {
    // The chain already holds this very connection, so the command asks for a link that exists and
    // adds no new edge to the shape of the graph.
    runCommand(state, benchGraphText(),
               [](GraphJson& graph) { graph.connectNodes("n998", "n999", "strands"); });
}

void BM_DisconnectInputCommand(benchmark::State& state) {
    // n999 is a Merge: it still has its "more" input from n997 after this.
    runCommand(state, benchGraphText(),
               [](GraphJson& graph) { graph.disconnectInput("n999", "strands"); });
}

void BM_RenameNodeCommand(benchmark::State& state) {
    // n500 has one connection in, from n499, and one out, to n501; both mention it by name.
    runCommand(state, benchGraphText(),
               [](GraphJson& graph) { graph.renameNode("n500", "renamed"); });
}

void BM_RemoveNodeCommand(benchmark::State& state) {
    runCommand(state, benchGraphText(), [](GraphJson& graph) { graph.removeNode("n500"); });
}

// Fifty nodes of the chain, n400 to n449: one input, one output.
std::vector<std::string> collapsedNames() {
    // The range starts at a multiple of five and ends on a Merge, so the second input of each
    // Merge in it also comes from inside: n404 reads n402 and n449 reads n447. What crosses the
    // border is n399 to n400 and n449 to n450. There is no Compound among the fifty.
    std::vector<std::string> names;
    for (int i = 400; i < 450; ++i)
        names.push_back("n" + std::to_string(i));
    return names;
}

void BM_CollapseCommand(benchmark::State& state) {
    const std::vector<std::string> names = collapsedNames();
    runCommand(state, benchGraphText(), [&](GraphJson& graph) { graph.collapseToCompound(names); });
}

void BM_ExpandCommand(benchmark::State& state) {
    // The collapse is done once, untimed, and its text becomes the starting point. The name it
    // returns has to be kept, since it is what expandCompound is given on each pass.
    GraphJson collapsed = parseGraphJson(benchGraphText());
    const std::string compound = collapsed.collapseToCompound(collapsedNames());
    runCommand(state, collapsed.text(), [&](GraphJson& graph) { graph.expandCompound(compound); });
}

void BM_NormalizeGraphText(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        std::string normal = normalizeGraphText(text);
        benchmark::DoNotOptimize(normal.data());
    }
    setTextBytes(state);
}

void BM_CompoundDescriptionCommand(benchmark::State& state) {
    const std::string& text = benchGraphText();
    for (auto _ : state) {
        // n102 is the first of the five Compounds, so the description is asked of a node with a
        // definition of its own. The parse before it is timed as well.
        std::string description = parseGraphJson(text).nodeDescriptionText("n102");
        benchmark::DoNotOptimize(description.data());
    }
    setTextBytes(state);
}

// Thread counts: 1 and all (0 lets the pool use every hardware thread).
void threadCounts(benchmark::internal::Benchmark* b) {
    // Wall-clock time is used because the CPU time of the calling thread would leave out what the
    // pool's other threads do.
    b->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_AffectBlendConstant)->Apply(threadCounts);
BENCHMARK(BM_AffectBlendPerPoint)->Apply(threadCounts);
BENCHMARK(BM_PlainLerpOfPointsAndWidths)->Apply(threadCounts);
BENCHMARK(BM_GuidesFromStrands)->Apply(threadCounts);
BENCHMARK(BM_StrandsFromGuides)->Apply(threadCounts);
// The argument only labels the row to stand beside the one-thread rows; the function does not read
// it.
BENCHMARK(BM_MemcpyOfGuidePoints)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Graph files run on the calling thread alone.
BENCHMARK(BM_ParseGraphDocument)->Unit(benchmark::kMillisecond);
// Library baselines are registered right after the row they are to be compared with, which keeps
// the pairs together in the printed table.
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteGraphJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDumpIndented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseGraphJsonAndText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseAndDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelFlowReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddNodeCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectAtChainEndCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisconnectInputCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameNodeCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveNodeCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeGraphText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundDescriptionCommand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
