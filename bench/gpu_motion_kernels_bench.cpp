// The clean-up and motion kernels on the OpenGL engine (Mesa llvmpipe, EGL surfaceless) beside
// their CPU nodes, each node alone in a one-step plan made by the planner from an evaluated
// graph: RestoreLength in mode "segments" (0, against an uploaded reference) and "even" (2),
// BlendNeighbors with 4 neighbours, Tangle, Flyaway, Wind plain and looping, Jiggle on a scalp
// that swung over the frames before, and MeshCut against a 50k-triangle mesh the strands cross.
// Both sides shape the same 640k strands of 16 points on a 50k-triangle scalp, the most one
// 128 MiB llvmpipe binding takes; the CPU also 1M strands. Rows and counters: see
// registerKernelCase (bench/gpuBenchPlans.h). llvmpipe runs on the same cores as the CPU node, so
// vsCpuAll measures the kernels' efficiency: the aim is at most 2 for RestoreLength, Tangle,
// Flyaway, Wind and Jiggle, and at most 4 for BlendNeighbors and MeshCut. Run the GPU rows a second
// time with LP_NUM_THREADS=1 for llvmpipe on one thread.
#include "gpuBenchPlans.h"

#include "mesh/ScalpMesh.h"
#include "strands/ScalpHistory.h"
#include "strands/StrandSet.h"
#include "strands/Vec3f.h"
#include "strands/parallelFor.h"
#include "uvGridScalp.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velloran::bench {
namespace {

// The groom's strands with every point drawn 10 % toward its root, same ids and point counts:
// the rest lengths RestoreLength brings the groom back to.
std::shared_ptr<const StrandSet> restLengths(uint64_t strands) {
    auto rest = std::make_shared<StrandSet>(*gpuBenchStrands(strands));
    std::vector<Vec3f>& points = rest->mutablePoints();
    constexpr uint64_t n = gpuBenchPointCount;
    parallelFor(
        0, strands,
        [&](std::size_t s) {
            const Vec3f root = points[s * n];
            for (uint64_t j = 1; j < n; ++j)
                points[s * n + j] = root + (points[s * n + j] - root) * 0.9f;
        },
        4096);
    return rest;
}

void registerRestoreLength() {
    registerKernelCase("RestoreLength/segments", [](uint64_t strands) {
        auto graph = std::make_unique<OneNodeGraph>(
            "RestoreLength", std::vector<Setting>{{"mode", std::string("segments")}}, strands);
        graph->connect(1, "Scatter", PortValue{restLengths(strands)});
        return graph;
    });
    registerKernelCase("RestoreLength/even",
                       nodeOf("RestoreLength", {{"mode", std::string("even")}}));
}

void registerBlendNeighbors() {
    registerKernelCase("BlendNeighbors/4",
                       nodeOf("BlendNeighbors", {{"neighbors", 4LL}, {"strength", 0.7}}));
}

// Partners of the same clump within 0.02 of a root (about 800 roots lie there).
void registerTangle() { registerKernelCase("Tangle", nodeOf("Tangle", {{"radius", 0.02}})); }

void registerFlyaway() { registerKernelCase("Flyaway", nodeOf("Flyaway", {{"fraction", 0.1}})); }

std::vector<Setting> windSettings(bool loop) {
    return {{"direction", Vec3f{1.0f, 0.2f, 0.0f}},
            {"strength", 0.6},
            {"gust", 0.5},
            {"frequency", 0.7},
            {"speed", 3.0},
            {"turbulence", 0.3},
            {"seed", 17LL},
            {"loop", loop},
            {"loopStart", 1LL},
            {"loopEnd", 49LL}};
}

void registerWind() {
    registerKernelCase("Wind/plain", [](uint64_t strands) {
        auto graph = std::make_unique<OneNodeGraph>("Wind", windSettings(false), strands);
        graph->setTime(3.7);
        return graph;
    });
    registerKernelCase("Wind/looping", [](uint64_t strands) {
        auto graph = std::make_unique<OneNodeGraph>("Wind", windSettings(true), strands);
        graph->setTime(13.0 / 24.0);
        return graph;
    });
}

// The scalp at the 12 frames before frame 10: turned about z and slid along x, further back the
// older the frame.
std::shared_ptr<const ScalpHistory> swungScalp() {
    const std::vector<Vec3f>& now = gpuBenchScalp()->points();
    std::vector<std::vector<Vec3f>> frames;
    for (int f = 1; f <= 12; ++f) {
        const float a = -0.02f * static_cast<float>(f);
        std::vector<Vec3f> frame = now;
        for (Vec3f& p : frame)
            p = {std::cos(a) * p.x - std::sin(a) * p.y - 0.01f * static_cast<float>(f),
                 std::sin(a) * p.x + std::cos(a) * p.y, p.z + 0.002f * static_cast<float>(f * f)};
        frames.push_back(std::move(frame));
    }
    return makeScalpHistory(1.0 / 24.0, std::move(frames), {});
}

void registerJiggle() {
    registerKernelCase("Jiggle", [](uint64_t strands) {
        auto graph = std::make_unique<OneNodeGraph>("Jiggle", std::vector<Setting>{}, strands);
        graph->setGraphInput("scalpHistory", PortValue{swungScalp()});
        graph->setTime(10.0 / 24.0);
        return graph;
    });
}

// The mesh lies 0.15 above the scalp (the same 49928-triangle grid), halfway up the strands.
void registerMeshCut() {
    registerKernelCase("MeshCut", [](uint64_t strands) {
        auto graph = std::make_unique<OneNodeGraph>("MeshCut", std::vector<Setting>{}, strands);
        graph->connect(1, "Scalp", PortValue{uvGridScalp(158, 0.15f)});
        return graph;
    });
}

const bool registered = [] {
    registerRestoreLength();
    registerBlendNeighbors();
    registerTangle();
    registerFlyaway();
    registerWind();
    registerJiggle();
    registerMeshCut();
    return true;
}();

} // namespace
} // namespace velloran::bench
