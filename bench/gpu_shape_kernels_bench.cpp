// The shaping kernels on the OpenGL engine (Mesa llvmpipe, EGL surfaceless) beside their CPU
// nodes, each node alone in a one-step plan made by the planner from an evaluated graph: Curl
// without and with clumps, Twist about its clumps (axes built on the GPU), Smooth at scale 0.25,
// and the root shapers Bend, Direction, Transform and Displace. Both sides shape the same 640k
// strands of 16 points on a 50k-triangle scalp, the most one 128 MiB llvmpipe binding takes;
// the CPU also 1M strands.
// Rows and counters: see registerKernelCase (bench/gpuBenchPlans.h). llvmpipe runs on the same
// cores as the CPU node, so vsCpuAll measures the kernels' efficiency: the aim is at most 2 for
// Bend, Direction, Transform, Displace and Twist, and at most 4 for Curl and Smooth. Run the GPU
// rows a second time with LP_NUM_THREADS=1 for llvmpipe on one thread.
#include "gpuBenchPlans.h"

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <string>
#include <vector>

namespace velloran::bench {
namespace {

// A helix of about 2.4 turns over the 0.3 long strands, on the points coming in (tolerance 0:
// added points would make the node the CPU's).
std::vector<Setting> curlSettings(const char* coherence) {
    return {{"tolerance", 0.0},     {"radius", 0.02}, {"frequency", 8.0},
            {"randomness", 0.3},    {"phase", 0.15},  {"phaseRandom", 0.7},
            {"spacingRandom", 0.3}, {"seed", 9LL},    {"coherence", std::string(coherence)}};
}

void registerCurl() {
    registerKernelCase("Curl/strand", nodeOf("Curl", curlSettings("strand")));
    registerKernelCase("Curl/clumps", nodeOf("Curl", curlSettings("clump")));
}

void registerTwist() {
    Ramp profile;
    profile.keys = {{0.0f, 0.3f}, {0.5f, 1.0f}, {1.0f, 0.8f}};
    registerKernelCase("Twist/clumps", nodeOf("Twist", {{"turns", 1.5}, {"profile", profile}}));
}

void registerSmooth() {
    registerKernelCase("Smooth/scale0.25", nodeOf("Smooth", {{"scale", 0.25}}));
}

void registerRootShapers() {
    registerKernelCase("Bend", nodeOf("Bend", {{"angle", 40.0}, {"randomness", 10.0}}));
    registerKernelCase("Direction",
                       nodeOf("Direction", {{"inclination", 50.0}, {"inclinationRandom", 5.0}}));
    registerKernelCase("Transform", nodeOf("Transform", {{"translate", Vec3f{0.0f, 0.0f, 0.01f}},
                                                         {"rotate", Vec3f{10.0f, 20.0f, 0.0f}},
                                                         {"rotateRandom", Vec3f{5.0f, 5.0f, 5.0f}},
                                                         {"scaleRandom", 0.1}}));
    registerKernelCase("Displace", nodeOf("Displace", {{"distance", 0.05}}));
}

// Flow and Tie get a registration function of their own here when their kernels land.
const bool registered = [] {
    registerCurl();
    registerTwist();
    registerSmooth();
    registerRootShapers();
    return true;
}();

} // namespace
} // namespace velloran::bench
