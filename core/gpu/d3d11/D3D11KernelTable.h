#pragma once

#include "gpu/KernelNames.h"

#include <array>
#include <cstddef>

namespace velloran::gpu {

// One row of the Direct3D 11 kernel table: the compute shader's bytecode as the device takes
// it. On our OpenGL-backed layer a kernel's "bytecode" is its GLSL text, so that both engines
// run the same programs.
struct D3D11Kernel {
    int index = 0;
    const void* bytecode = nullptr;
    std::size_t size = 0;
    const char* tableName = "";
};

// The 64 kernels in index order, built once on first use and kept for the process's life.
const std::array<D3D11Kernel, kernelCount>& d3d11KernelTable();

} // namespace velloran::gpu
