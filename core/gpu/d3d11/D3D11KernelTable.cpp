/*
 * Files the OpenGL kernels by their own index into Direct3D 11 rows that point at the same GLSL
 * text, with its length measured without the terminating zero.
 */
#include "gpu/d3d11/D3D11KernelTable.h"

#include "gpu/GLKernelTable.h"

#include <cstring>

namespace velloran::gpu {

const std::array<D3D11Kernel, kernelCount>& d3d11KernelTable() {
    static const std::array<D3D11Kernel, kernelCount> table = [] {
        std::array<D3D11Kernel, kernelCount> rows{};
        for (const GLKernel& kernel : glKernelTable()) {
            const char* text = kernel.source ? kernel.source : "";
            rows[kernel.index] = {kernel.index, text, std::strlen(text), kernel.tableName};
        }
        return rows;
    }();
    return table;
}

} // namespace velloran::gpu
