// Saving and opening a large groom: a 100k-vertex scalp with UVs, a 1,000-node graph and 200k
// guides of 16 points, held once as the file's "guides" and once as guide data ("hierarchy").
// Peers on the same values: RapidJSON's writer and parser and simdjson's parser (both with the
// float conversion a reader needs), and nlohmann's own parse of our text.

#include "file/GroomFile.h"
#include "file/readGroomFile.h"
#include "file/writeGroomFile.h"
#include "graph/readGraphJson.h"
#include "graph/tests/StandInOperators.h"
#include "graph/writeGraphJson.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

using nlohmann::json;

// The cell loops make 316 x 316 cells of two triangles, so 199,712 triangles and 599,136 corner
// UVs.
constexpr int kGrid = 317; // 100,489 vertices
constexpr int kGuides = 200000;
constexpr int kGuidePoints = 16;
constexpr int kGraphNodes = 1000;

// Builds the scalp as a bent grid, row by row, so that vertex (i, j) has index j * kGrid + i. The
// triangle and UV loops both depend on that order.
std::shared_ptr<ScalpMesh> benchScalp() {
    std::vector<Vec3f> points;
    points.reserve(kGrid * kGrid);
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // Dividing by kGrid - 1 makes the last column land exactly on 1, so u and v cover 0 to
            // 1 with both ends included.
            const float u = static_cast<float>(i) / (kGrid - 1);
            const float v = static_cast<float>(j) / (kGrid - 1);
            points.push_back({std::sin(3.1f * u) * 11.3f, v * 17.7f, std::cos(2.3f * v) * 9.1f});
        }
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    for (int j = 0; j + 1 < kGrid; ++j)
        for (int i = 0; i + 1 < kGrid; ++i) {
            // Lower corner of cell (i, j); the two triangles share the diagonal from a to a +
            // kGrid + 1 and wind the same way. Cell (2, 1) has a = 319 and gives {319, 320, 637}
            // and {319, 637, 636}.
            const int a = j * kGrid + i;
            for (const ScalpMesh::Triangle& t :
                 {ScalpMesh::Triangle{a, a + 1, a + kGrid + 1},
                  ScalpMesh::Triangle{a, a + kGrid + 1, a + kGrid}}) {
                triangles.push_back(t);
                // UVs are stored per triangle corner, not per vertex, so they must be pushed in
                // the order of the triangles. The index is split back into column and row: corner
                // 637 is column 3, row 2, giving (3/316, 2/316).
                for (const int corner : t)
                    uvs.push_back({static_cast<float>(corner % kGrid) / (kGrid - 1),
                                   static_cast<float>(corner / kGrid) / (kGrid - 1)});
            }
        }
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    mesh->setCornerUvs(std::move(uvs));
    return mesh;
}

// A curve that depends on both guide and point index, so that guides differ and the number text is
// not one repeated pattern. Guide 2, point 3 is about (0.041, 1.1102, -0.1953).
std::vector<Vec3f> guidePoints(int guide) {
    std::vector<Vec3f> points(kGuidePoints);
    for (int k = 0; k < kGuidePoints; ++k)
        points[k] = {0.001f * guide + 0.013f * k, 0.37f * k + 1e-4f * guide, -0.0217f * k * k};
    return points;
}

// Makes one chain: each node after the first takes its "strands" input from the node before it,
// giving 999 connections, and the last node, n999, is the output. Types repeat in threes, so n3 is
// "Noise" again. The operators are registered ahead of the parse that meets their type names.
std::string benchGraph() {
    standin::registerStandInOperators();
    json nodes = json::array();
    json connections = json::array();
    const char* types[] = {"Noise", "Width", "Clump"};
    for (int i = 0; i < kGraphNodes; ++i) {
        nodes.push_back({{"name", "n" + std::to_string(i)},
                         {"type", types[i % 3]},
                         {"ui", {{"x", 10.0 * i}, {"y", 0.5 * (i % 7)}}}});
        if (i > 0)
            connections.push_back({{"from", "n" + std::to_string(i - 1)},
                                   {"to", "n" + std::to_string(i)},
                                   {"input", "strands"}});
    }
    const json graph = {{"version", 1},
                        {"nodes", std::move(nodes)},
                        {"connections", std::move(connections)},
                        {"output", "n" + std::to_string(kGraphNodes - 1)}};
    // The round trip through the parser leaves the text as writeGraphJson lays it out, not as
    // nlohmann dumps it.
    return writeGraphJson(parseGraphDocument(graph.dump()));
}

// Fills either hierarchy or guides, never both; the other member keeps its default. Ids and points
// are the same in both forms, but roots are set just for the guide set.
GroomFile benchGroom(bool asHierarchy) {
    GroomFile groom;
    groom.scalp = benchScalp();
    groom.graph = benchGraph();
    if (asHierarchy) {
        GuideHierarchy hierarchy;
        hierarchy.groups.push_back({});
        // This id must match the group number given to the guides below.
        hierarchy.groups[0].id = 1;
        hierarchy.guides.resize(kGuides);
        for (int g = 0; g < kGuides; ++g) {
            hierarchy.guides[g].id = static_cast<uint64_t>(g) + 1;
            hierarchy.guides[g].group = 1;
            hierarchy.guides[g].points = guidePoints(g);
        }
        // Runs after the loop because the guides are written straight into the vector, and before
        // the hierarchy is turned into text.
        hierarchy.rebuildIndex();
        groom.hierarchy = writeGuideHierarchy(hierarchy);
    } else {
        auto guides = std::make_shared<GuideSet>();
        guides->guides.reserve(kGuides);
        // Ids start at 1, as in the hierarchy. Roots cycle through the first 1,000 faces, so guide
        // 1234 sits on face 234, well inside the triangle count.
        for (int g = 0; g < kGuides; ++g)
            guides->addGuide(static_cast<uint64_t>(g) + 1, guidePoints(g)).root = {g % 1000, 0.25f,
                                                                                   0.5f};
        groom.guides = std::move(guides);
    }
    return groom;
}

struct Fixture {
    GroomFile groom;
    std::string text;
};

// The statics are initialised once, in the order written, and each depends on those above it. The
// first call builds both grooms whatever the argument; the benchmarks make it before their loops,
// so that cost is not timed. The reference stays valid for the rest of the program.
const Fixture& fixture(bool asHierarchy) {
    static const Fixture guides{benchGroom(false), {}};
    static const Fixture hierarchy{benchGroom(true), {}};
    static const std::string guidesText = groomFileJson(guides.groom);
    static const std::string hierarchyText = groomFileJson(hierarchy.groom);
    static const Fixture withText[] = {{guides.groom, guidesText},
                                       {hierarchy.groom, hierarchyText}};
    return withText[asHierarchy ? 1 : 0];
}

// The benchmarks all pass the size of the fixture's text, the RapidJSON writer included, so their
// rates share one base. MB is decimal: 250,000,000 bytes shows as 250.
void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_GroomFileJson(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(groomFileJson(f.groom));
    setBytes(state, f.text.size());
}

void BM_ParseGroomFile(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseGroomFile(f.text, ""));
    setBytes(state, f.text.size());
}

// Times building the tree alone; no pass collects floats afterwards, unlike the RapidJSON and
// simdjson parse runs.
void BM_NlohmannParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(json::parse(f.text));
    setBytes(state, f.text.size());
}

// RapidJSON writing the same values: the scalp arrays, the graph and the guides as floats.
template <class Writer>
void writeFloats(Writer& writer, const float* values, std::size_t count) {
    // Widening to double is exact, but the writer then prints the digits a double needs: 0.1f
    // comes out as 0.10000000149011612.
    writer.StartArray();
    for (std::size_t i = 0; i < count; ++i)
        writer.Double(static_cast<double>(values[i]));
    writer.EndArray();
}

std::string rapidJsonText(const GroomFile& groom) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("graph");
    // RawValue copies the text as it stands without checking it, so graph must already hold one
    // well-formed JSON object.
    writer.RawValue(groom.graph.data(), groom.graph.size(), rapidjson::kObjectType);
    if (!groom.hierarchy.empty()) {
        writer.Key("hierarchy");
        writer.RawValue(groom.hierarchy.data(), groom.hierarchy.size(), rapidjson::kObjectType);
    }
    writer.Key("guides");
    writer.StartArray();
    // Without a guide set the array is still written, as an empty one.
    if (groom.guides)
        for (const Guide& guide : groom.guides->guides) {
            writer.StartObject();
            writer.Key("id");
            writer.Uint64(guide.id);
            writer.Key("points");
            // Reads the points as one flat run of floats, 48 for 16 points. This needs at least
            // one point and a Vec3f of exactly three adjacent floats.
            writeFloats(writer, &guide.points[0].x, 3 * guide.points.size());
            writer.Key("root");
            writer.StartArray();
            writer.Int(guide.root.face);
            writer.Double(guide.root.u);
            writer.Double(guide.root.v);
            writer.EndArray();
            writer.EndObject();
        }
    writer.EndArray();
    // The scalp must be set and have points and corner UVs, since the first element of each is
    // taken below.
    const ScalpMesh& scalp = *groom.scalp;
    writer.Key("scalp");
    writer.StartObject();
    writer.Key("points");
    writeFloats(writer, &scalp.points()[0].x, 3 * scalp.points().size());
    writer.Key("triangles");
    writer.StartArray();
    for (const ScalpMesh::Triangle& t : scalp.triangles())
        for (const int32_t i : t)
            writer.Int(i);
    writer.EndArray();
    writer.Key("uvs");
    writeFloats(writer, scalp.cornerUvs()[0].data(), 2 * scalp.cornerUvs().size());
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void BM_RapidJsonWrite(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(rapidJsonText(f.groom));
    setBytes(state, f.text.size());
}

// Every number of every array of the document, converted to float: what a reader keeps.
std::size_t rapidJsonFloats(const rapidjson::Value& value, std::vector<float>& out) {
    // A number counts when it is a direct element of an array. One held by an object member
    // reaches neither branch and is dropped: {"id": 7, "points": [1, 2]} adds two floats.
    if (value.IsArray()) {
        for (const auto& element : value.GetArray())
            if (element.IsNumber())
                out.push_back(static_cast<float>(element.GetDouble()));
            else
                rapidJsonFloats(element, out);
    } else if (value.IsObject()) {
        for (const auto& member : value.GetObject())
            rapidJsonFloats(member.value, out);
    }
    // The total held in out, including what was there before the call; the caller clears it
    // between runs.
    return out.size();
}

void BM_RapidJsonParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    std::vector<float> floats;
    for (auto _ : state) {
        // A new document per iteration, so allocating and freeing the tree is part of the time.
        rapidjson::Document document;
        // Full precision gives correctly rounded doubles; RapidJSON's default parse is faster but
        // may be off in the last digits.
        document.Parse<rapidjson::kParseFullPrecisionFlag>(f.text.data(), f.text.size());
        // clear keeps the capacity, so later iterations need not grow the vector again.
        floats.clear();
        benchmark::DoNotOptimize(rapidJsonFloats(document, floats));
    }
    setBytes(state, f.text.size());
}

// Same walk and same counting rule as rapidJsonFloats. An element is a light view into the
// parser's document, so it is passed by value.
std::size_t simdjsonFloats(simdjson::dom::element value, std::vector<float>& out) {
    if (value.is_array()) {
        for (simdjson::dom::element element : value.get_array())
            if (element.is_number())
                out.push_back(static_cast<float>(double(element)));
            else
                simdjsonFloats(element, out);
    } else if (value.is_object()) {
        for (simdjson::dom::key_value_pair member : value.get_object())
            simdjsonFloats(member.value, out);
    }
    return out.size();
}

void BM_SimdjsonParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    // The parser lives outside the loop and reuses its buffers. Each parse overwrites the document
    // before it, so the floats are taken out within the same iteration.
    simdjson::dom::parser parser;
    // simdjson may read past the end of its input and needs padding there; the padded copy is made
    // once, untimed.
    const simdjson::padded_string padded(f.text);
    std::vector<float> floats;
    for (auto _ : state) {
        floats.clear();
        benchmark::DoNotOptimize(simdjsonFloats(parser.parse(padded), floats));
    }
    setBytes(state, f.text.size());
}

// Argument 0: the guides in "guides"; 1: in "hierarchy".
BENCHMARK(BM_GroomFileJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// UseRealTime bases the rates on wall-clock time instead of the main thread's CPU time.
BENCHMARK(BM_RapidJsonWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseGroomFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NlohmannParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidJsonParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimdjsonParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace velloran
