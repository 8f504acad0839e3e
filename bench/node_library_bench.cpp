// The node library over a generated folder of 1,000 node files (800 Script nodes of about 2 KB,
// 200 Compounds of about 8 KB with 24 inner nodes and exposed params), at 1 thread and at all
// threads (argument 0; the listing itself is serial): the cold report (every file read, checked,
// its inner graph built, then sorted and reported), the warm listing inside the one-second
// window, and the refresh after the window with unchanged files (one directory pass). Peer: bare
// nlohmann ordered_json parse + dump of the same 1,000 texts read from disk.
#include "graph/NodeLibrary.h"
#include "graph/NodeLibraryCache.h"
#include "graph/nodeLibraryJson.h"
#include "strands/parallelFor.h"
#include "strands/readTextFile.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr int kScripts = 800;
constexpr int kCompounds = 200;
// Even, so the chain ends on a Length node: steps 0, 2, ..., 22 are Noise and 1, 3, ..., 23 are
// Length. It has to stay at 2 or more, because the exposed params target step0 and step1.
constexpr int kInnerNodes = 24;

std::string scriptFile(int k) {
    std::string script = "# Pushes strands out, more toward the tip.\n";
    // The length is tested before each append, so the padding overshoots: the first line has 43
    // characters, 23 padding lines of 64 bring it to 1,515, and the script code comes on top.
    while (script.size() < 1500)
        script += "# Padding line of a longer script comment, as users write them.\n";
    script += "per point {\n    P += N * $amount * t * t;\n}\n";
    nlohmann::ordered_json file;
    file["vlnode"] = 1;
    file["id"] = "bench.script_" + std::to_string(k);
    file["version"] = 1;
    file["label"] = "Script " + std::to_string(k);
    file["category"] = k % 2 ? "shape" : "Braids";
    file["description"] = "A generated script node.";
    file["size"] = 20.0;
    file["params"] = nlohmann::ordered_json::array(
        {{{"name", "amount"}, {"type", "length"}, {"default", 0.5}, {"min", 0}, {"softMax", 3}},
         {{"name", "steps"}, {"type", "int"}, {"default", 2}}});
    file["writes"] = {"P"};
    file["script"] = script;
    return file.dump(2);
}

std::string compoundFile(int k) {
    using Json = nlohmann::ordered_json;
    Json nodes = Json::array({{{"name", "in"}, {"type", "Input"}}});
    Json connections = Json::array();
    std::string previous = "in";
    for (int n = 0; n < kInnerNodes; ++n) {
        const std::string name = "step" + std::to_string(n);
        if (n % 2 == 0)
            nodes.push_back({{"name", name},
                             {"type", "Noise"},
                             {"params",
                              {{"amplitude", 0.1 + 0.01 * n},
                               {"frequency", 2.5},
                               {"seed", n},
                               {"fraction", 0.9}}},
                             {"position", {{"x", 120.0 * n}, {"y", 40.0}}}});
        else
            nodes.push_back(
                {{"name", name},
                 {"type", "Length"},
                 {"params",
                  {{"keep", 0.95}, {"fraction", 0.5}, {"trimMin", 0.01}, {"trimMax", 0.2}}},
                 {"position", {{"x", 120.0 * n}, {"y", 80.0}}}});
        // Links each step to the one before it: in -> step0 -> ... -> step23. After the loop,
        // previous holds step23, which becomes the graph's output.
        connections.push_back({{"from", previous}, {"to", name}, {"input", "strands"}});
        previous = name;
    }
    Json file;
    file["vlnode"] = 1;
    file["id"] = "bench.compound_" + std::to_string(k);
    file["version"] = 2;
    file["label"] = "Compound " + std::to_string(k);
    file["size"] = 20.0;
    file["inputs"] = Json::array({{{"name", "strands"}, {"type", "Strands"}}});
    // Each target names an inner node and one of its params. The defaults repeat the inner values:
    // step0 has amplitude 0.1 + 0.01 * 0 = 0.1 and step1 has keep 0.95, so a change in the loop
    // has to be carried over here.
    file["params"] = Json::array(
        {{{"name", "amplitude"}, {"target", "step0.amplitude"}, {"default", 0.1}, {"min", 0}},
         {{"name", "keep"}, {"target", "step1.keep"}, {"default", 0.95}}});
    file["graph"] = {
        {"version", 1}, {"nodes", nodes}, {"connections", connections}, {"output", previous}};
    return file.dump(2);
}

// The generated folder, made once per process and removed at exit; the library reads it alone.
class BenchFolder {
public:
    BenchFolder() {
        // The process id keeps runs at the same time apart; with a shared folder, the first to
        // exit would delete the other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("velloran-node-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        for (int k = 0; k < kScripts + kCompounds; ++k) {
            const std::string text = k < kScripts ? scriptFile(k) : compoundFile(k - kScripts);
            // Starting at 1000 gives every name four digits, so the names sort in the order
            // written: node1000 to node1799 are scripts, node1800 to node1999 compounds.
            const std::filesystem::path file =
                folder_ / ("node" + std::to_string(1000 + k) + ".vlnode");
            // The temporary stream closes at the end of this statement, which flushes the file.
            // Binary mode keeps its size on disk equal to text.size(), which bytes_ adds up.
            std::ofstream(file, std::ios::binary) << text;
            bytes_ += text.size();
            paths_.push_back(file.string());
        }
        ::setenv("VELLORAN_USER_NODES", folder_.c_str(), 1);
        ::unsetenv("VELLORAN_NODE_PATH");
    }
    ~BenchFolder() {
        // With an error_code, a failed removal is not thrown out of the destructor, which would
        // end the process.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::vector<std::string>& paths() const { return paths_; }
    std::size_t bytes() const { return bytes_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> paths_;
    std::size_t bytes_ = 0;
};

const BenchFolder& benchFolder() {
    // Built on the first call. The benchmarks call this before their loops and before any listing,
    // so the writing is not timed and the environment variables are already set.
    static const BenchFolder folder;
    return folder;
}

// Leaving the scope, early returns included, sets 0, the value for all threads, and not the count
// that was set before; nested scopes would therefore lose the outer count.
struct ThreadScope {
    explicit ThreadScope(int64_t n) { setThreadCount(static_cast<std::size_t>(n)); }
    ~ThreadScope() { setThreadCount(0); }
};

void threadArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(0)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Every file listed without an error, or the benchmark is skipped.
bool listedWhole(benchmark::State& state) {
    const std::vector<LibraryNode> nodes = nodeLibrary();
    for (const LibraryNode& node : nodes)
        if (!node.error.empty()) {
            state.SkipWithError((node.path + ": " + node.error).c_str());
            return false;
        }
    // A file that was left out has no entry to carry an error, so the number of nodes is checked
    // as well: 800 + 200 = 1,000.
    if (nodes.size() != static_cast<std::size_t>(kScripts + kCompounds)) {
        state.SkipWithError("the library did not list every generated file");
        return false;
    }
    return true;
}

void BM_NodeLibraryJsonCold(benchmark::State& state) {
    const BenchFolder& folder = benchFolder();
    const ThreadScope threads(state.range(0));
    invalidateNodeLibrary();
    if (!listedWhole(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nodeLibraryJson());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.bytes()));
}

void BM_NodeLibraryWarm(benchmark::State& state) {
    benchFolder();
    const ThreadScope threads(state.range(0));
    invalidateNodeLibrary();
    if (!listedWhole(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nodeLibrary());
}

void BM_NodeLibraryRefreshUnchanged(benchmark::State& state) {
    benchFolder();
    const ThreadScope threads(state.range(0));
    auto now = std::make_shared<std::int64_t>(0);
    // The clock reads a number it shares with the loop below, so the loop can move the library's
    // time on without waiting. It is installed before the invalidation, so the first listing is
    // already made under it.
    const NodeLibraryClock previous = setNodeLibraryClock([now] { return *now; });
    invalidateNodeLibrary();
    // There is no early return here as in the other benchmarks: the previous clock has to be put
    // back even when the check fails.
    if (listedWhole(state))
        for (auto _ : state) {
            // Past the window every call: one directory pass finds nothing changed.
            *now += 1'000'000'000;
            benchmark::DoNotOptimize(nodeLibrary());
        }
    // The library may still hold a listing made under the replaced clock. The other benchmarks
    // that list nodes call invalidateNodeLibrary() first, and a new one should too.
    setNodeLibraryClock(previous);
}

void BM_PeerOrderedJsonParseDump(benchmark::State& state) {
    const BenchFolder& folder = benchFolder();
    const ThreadScope threads(state.range(0));
    // One iteration goes through the whole folder on the calling thread, whatever the thread
    // argument, and includes reading the files. The dump has no indent, so it writes less text
    // than it parsed.
    for (auto _ : state)
        for (const std::string& path : folder.paths())
            benchmark::DoNotOptimize(nlohmann::ordered_json::parse(readTextFile(path)).dump());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.bytes()));
}

BENCHMARK(BM_NodeLibraryJsonCold)->Apply(threadArgs);
BENCHMARK(BM_PeerOrderedJsonParseDump)->Apply(threadArgs);
BENCHMARK(BM_NodeLibraryWarm)->Apply(threadArgs);
BENCHMARK(BM_NodeLibraryRefreshUnchanged)->Apply(threadArgs);

} // namespace
} // namespace velloran
