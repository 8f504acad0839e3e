#pragma once

#include "gpu/KernelNames.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::gpu {

// One row of the OpenGL kernel table. `source` is null for a kernel not built yet: finishing
// it fails with its table name + " did not compile: not built yet".
struct GLKernel {
    int index = 0;
    const char* source = nullptr;
    const char* tableName = "";
};

// The 64 kernels in index order, built once on first use and kept for the process's life.
const std::array<GLKernel, kernelCount>& glKernelTable();

// The helper probe: one helper per work item, picked by gFlag.x (0 divExact(a.x, a.y) and
// a.x / a.y, 1 sqrtExact(a.x) and sqrt(a.x), 2 rampAtOf(gRamp, a.x), 3 clamp01(a.x), 4
// latticeNoise(a.xyz, octaveSeed(0), 3)); item t reads four floats at gIn[4t] and writes four at
// gOut[4t], for t below gPointCount. Not a table kernel: tests and benchmarks run it in a kernel's
// place.
const char* glHelperProbeSource();

// The source with the salt line "const uint kVelloranSalt<16 hex>u = 1u;\n" inserted after its
// first line feed (at the start when it has none); the number is fnv1a64 of the salt. An empty
// salt returns the source unchanged.
std::string saltedGLSource(std::string_view source, std::string_view salt);

namespace detail {

// The 64 sources the OpenGL engine's programs are made from, with the salt line of
// VELLORAN_GL_SALT: the table's texts, or those given to replaceGLKernelSources. An empty
// text is a kernel not built yet.
std::vector<std::string> glKernelSources();

// Replaces the table's texts for programs made from now on (64 texts, empty = not built):
// lets tests and benchmarks run the helper probe in the place of kernels not written yet.
// An empty vector goes back to the table.
void replaceGLKernelSources(std::vector<std::string> sources);

} // namespace detail

} // namespace velloran::gpu
