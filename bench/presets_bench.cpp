// Preset texts at 1 thread and at one per CPU, each thread working on its own copy of the text
// (the node catalogue shared): scaleGraphText of a 300-node graph with Compounds nested 4 deep,
// insertPresetGraph of a 40-node look into a 200-node graph and listPresetFiles over 500
// preset files, each beside its floor: an insertion-ordered JSON parse and dump of the same
// texts, and reading the same files.
#include "graph/scaleGraphText.h"
#include "presets/insertPresetGraph.h"
#include "presets/listPresetFiles.h"
#include "strands/readTextFile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace velloran {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kNestingDepth = 4;
// Each top Compound holds 16 look nodes (4 on each of 4 levels) and 4 Compounds counting itself,
// so 15 x 20 = 300; the Input nodes are not in that count.
constexpr int kTopCompounds = 15; // 20 nodes each: 300 in all
constexpr int kPresetFiles = 500;

void threadArgs(benchmark::internal::Benchmark* b) {
    // Registers two runs of the benchmark, one with a single thread and one with a thread per CPU.
    // Wall-clock time is reported, so waiting between threads shows up in the multi-threaded
    // figure.
    b->Threads(1)->ThreadPerCpu()->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// The ordered JSON type keeps keys in the order written here, so the dumped text has a stable
// layout.
Json link(const std::string& from, const std::string& to, const std::string& input) {
    return Json{{"from", from}, {"to", to}, {"input", input}};
}

// One sized node of a look type.
Json lookNode(const std::string& name, int index) {
    // The index picks the type in turn and also varies the values: index 8 is a Noise with
    // amplitude 0.28, placed at x = 1920.
    static const char* const types[] = {"Noise", "Clump", "Length", "Width"};
    const std::string type = types[index % 4];
    // Length has no branch below, so it keeps this empty object; a default Json would be dumped as
    // null instead.
    Json params = Json::object();
    if (type == "Noise")
        params = {{"amplitude", 0.2 + index * 0.01}, {"frequency", 3.0}, {"space", "world"}};
    else if (type == "Clump")
        params = {{"strength", 0.7}, {"size", 1.5}, {"lockRadius", 0.1}};
    else if (type == "Width")
        params = {{"rootWidth", 0.02}};
    return Json{{"name", name},
                {"type", type},
                {"params", std::move(params)},
                {"ui", {{"x", index * 240.0}, {"y", 0.0}}}};
}

// A Compound of four chained look nodes and, above the innermost level, one more such Compound
// after them, exposing the first node's first param.
Json nestedCompound(const std::string& name, int depth) {
    // Node names repeat on every level ("in", "n0" to "n3", "deeper"), so they are unique only
    // within their own graph.
    Json nodes = Json::array();
    Json connections = Json::array();
    // The param name "strands" matches the one entry of the definition's "inputs" below; the two
    // have to be renamed together.
    nodes.push_back(Json{
        {"name", "in"}, {"type", "Input"}, {"params", {{"name", "strands"}, {"type", "Strands"}}}});
    std::string previous = "in";
    // Four steps give one node of each look type. n0 is therefore the Noise, the only type with an
    // amplitude, which the "expose" entry n0.amplitude relies on.
    for (int i = 0; i < 4; ++i) {
        const std::string inner = "n" + std::to_string(i);
        nodes.push_back(lookNode(inner, i));
        connections.push_back(link(previous, inner, "strands"));
        previous = inner;
    }
    // Recursion starts at depth 1 and stops at kNestingDepth, so the level with depth 4 has no
    // "deeper" node and its output is n3.
    if (depth < kNestingDepth) {
        nodes.push_back(nestedCompound("deeper", depth + 1));
        connections.push_back(link(previous, "deeper", "strands"));
        previous = "deeper";
    }
    // previous now names the tail of the chain and becomes the graph's output. The Compound sets
    // its exposed "amp" to 0.25, while the inner n0 carries 0.2.
    return Json{
        {"name", name},
        {"type", "Compound"},
        {"params",
         {{"definition",
           {{"graph", {{"nodes", nodes}, {"connections", connections}, {"output", previous}}},
            {"inputs", {{{"name", "strands"}, {"type", "Strands"}}}},
            {"expose", {{"amp", "n0.amplitude"}}}}},
          {"amp", 0.25}}}};
}

std::string nestedGraphText() {
    Json nodes = Json::array();
    Json connections = Json::array();
    for (int i = 0; i < kTopCompounds; ++i) {
        const std::string name = "c" + std::to_string(i);
        nodes.push_back(nestedCompound(name, 1));
        // c0 has no predecessor and gets no connection, so 15 Compounds make 14 links.
        if (i > 0)
            connections.push_back(link("c" + std::to_string(i - 1), name, "strands"));
    }
    // "c14" is the last of c0 to c14 and is spelled out, so it has to follow any change of
    // kTopCompounds.
    return Json{{"version", 1}, {"nodes", nodes}, {"connections", connections}, {"output", "c14"}}
        .dump();
}

// Scalp, guides and Interpolate, then `looks` chained look nodes and an Output.
Json chainGraph(int looks, const std::string& prefix) {
    // These three nodes and the final Output add 4 to the look count: chainGraph(196, ...) has 200
    // nodes.
    Json nodes = Json::array({Json{{"name", "scalp"}, {"type", "Scalp"}},
                              Json{{"name", "guides"}, {"type", "Guides"}},
                              Json{{"name", "interp"}, {"type", "Interpolate"}}});
    Json connections =
        Json::array({link("scalp", "interp", "scalp"), link("guides", "interp", "guides")});
    std::string previous = "interp";
    for (int i = 0; i < looks; ++i) {
        const std::string name = prefix + std::to_string(i);
        nodes.push_back(lookNode(name, i));
        connections.push_back(link(previous, name, "strands"));
        previous = name;
    }
    nodes.push_back(Json{{"name", "output"}, {"type", "Output"}});
    connections.push_back(link(previous, "output", "strands"));
    return Json{
        {"version", 1}, {"nodes", nodes}, {"connections", connections}, {"output", "output"}};
}

// The texts are only read, and each pass parses and dumps every one of them. The bytes counter is
// a running total over all iterations, not a size per pass, and the library adds it up over the
// threads.
void floorOf(benchmark::State& state, const std::vector<std::string>& texts) {
    std::size_t bytes = 0;
    for (auto _ : state)
        for (const std::string& text : texts) {
            const std::string copy = Json::parse(text).dump();
            bytes += copy.size();
            benchmark::DoNotOptimize(copy.data());
        }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ScaleGraphText(benchmark::State& state) {
    // The static is built once, by whichever thread arrives first while the others wait; the local
    // copy then gives each thread its own characters to read.
    static const std::string text = nestedGraphText();
    const std::string copy = text;
    for (auto _ : state) {
        std::string scaled = scaleGraphText(copy, 2.0);
        benchmark::DoNotOptimize(scaled.data());
    }
}
BENCHMARK(BM_ScaleGraphText)->Apply(threadArgs);

void BM_ScaleGraphTextFloor(benchmark::State& state) {
    static const std::string text = nestedGraphText();
    // The braces build a vector holding a fresh copy of the text for this thread, which lives
    // until floorOf returns.
    floorOf(state, {text});
}
BENCHMARK(BM_ScaleGraphTextFloor)->Apply(threadArgs);

const std::string& insertionTarget() {
    // The prefix "t" keeps the look names apart from the preset's "p" names, while scalp, guides,
    // interp and output occur in both graphs.
    static const std::string text = chainGraph(196, "t").dump();
    return text;
}

const std::string& insertionPreset() {
    static const std::string text = [] {
        // 36 looks and the 4 fixed nodes make the 40-node preset. Its size of 10.0 is half the
        // 20.0 that the benchmark passes.
        Json preset = chainGraph(36, "p");
        preset["size"] = 10.0;
        return preset.dump();
    }();
    return text;
}

void BM_InsertPresetGraph(benchmark::State& state) {
    const std::string target = insertionTarget();
    const std::string preset = insertionPreset();
    for (auto _ : state) {
        std::string inserted = insertPresetGraph(target, preset, 20.0, "", "look");
        benchmark::DoNotOptimize(inserted.data());
    }
}
BENCHMARK(BM_InsertPresetGraph)->Apply(threadArgs);

void BM_InsertPresetGraphFloor(benchmark::State& state) {
    floorOf(state, {insertionTarget(), insertionPreset()});
}
BENCHMARK(BM_InsertPresetGraphFloor)->Apply(threadArgs);

// 500 preset files of about 2 KB with their "about", removed at exit.
class PresetFolder {
public:
    PresetFolder() {
        // The process id in the name keeps two runs on one machine from writing to, or deleting,
        // each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("velloran-presets-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Json preset = chainGraph(8, "n");
        for (int i = 0; i < kPresetFiles; ++i) {
            // One Json is reused for all files: the first pass appends "about" after the other
            // keys, later passes replace its value in place.
            preset["about"] = {{"title", "Look " + std::to_string(i)},
                               {"description", "A benchmark look"},
                               {"category", i % 2 == 0 ? "Hair" : "Fur"}};
            const std::filesystem::path path = folder_ / ("look_" + std::to_string(i) + ".json");
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file before the next one is opened.
            std::ofstream(path, std::ios::binary) << preset.dump(2);
            paths_.push_back(path.string());
        }
    }
    ~PresetFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, since an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string text() const { return folder_.string(); }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
};

const PresetFolder& presetFolder() {
    // Files are written on the first call and removed when statics are destroyed at normal exit.
    // Both users call this before their timed loop, so the writing is not measured.
    static const PresetFolder folder;
    return folder;
}

void BM_ListPresetFiles(benchmark::State& state) {
    const std::vector<std::string> folders{presetFolder().text()};
    for (auto _ : state) {
        std::vector<PresetEntry> entries = listPresetFiles(folders);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ListPresetFiles)->Apply(threadArgs);

void BM_ReadPresetFilesFloor(benchmark::State& state) {
    // Takes the paths from memory, so this floor measures reading alone, without walking the
    // folder.
    const std::vector<std::string> paths = presetFolder().paths();
    for (auto _ : state)
        for (const std::string& path : paths) {
            std::string text = readTextFile(path);
            benchmark::DoNotOptimize(text.data());
        }
}
BENCHMARK(BM_ReadPresetFilesFloor)->Apply(threadArgs);

} // namespace
} // namespace velloran

// Stands outside the namespaces because it defines the program's main.
BENCHMARK_MAIN();
