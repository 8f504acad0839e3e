#pragma once

#include <memory>

namespace velloran::gpu {
class LookEngine;
}

namespace velloran::gpu::test {

// The engine the engine and kernel tests run on, made on the current OpenGL context. Each test
// binary that links those tests defines it: velloran_gpu_tests as the OpenGL engine alone.
// Throws what the engine's factory throws.
std::unique_ptr<LookEngine> makeTestEngine();

} // namespace velloran::gpu::test
