#pragma once

#include "gpu/LookEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran::gpu {

struct LookPlan;

// A look engine on the OpenGL 4.5 context current on the calling thread. Its kernels are made
// once per context, restored from the program-binary cache or compiled in the background.
// Throws "GPU preview: no OpenGL context current", "GPU preview: OpenGL <m>.<n> (the kernels
// need 4.5)" or "GPU preview: OpenGL compute functions missing" when the context cannot serve.
std::unique_ptr<LookEngine> createGLLookEngine();

// Advances the current context's kernel compiles (at most every 30 ms); true when none is
// pending. Never throws: false without a usable context.
bool pollGLKernelCompiles();

// Whether every kernel the plan needs is ready on some context. Otherwise false and, when
// message is given, the first failure ("GPU preview: <table name> did not compile: ...") or
// "the GPU's kernels are compiling (<names>)".
bool glKernelStatus(const LookPlan& plan, std::string* message);

namespace detail {

// glKernelStatus on explicit masks: failed = failed & needed, pending = needed & ~ready &
// ~failed; a failure's text comes first.
bool kernelStatusOf(uint64_t needed, uint64_t ready, uint64_t failed,
                    const std::string& firstFailure, std::string* message);

// The staging chunks of one buffer write of `bytes` bytes: none (a direct write) up to
// 256 KiB, else pieces of at most 8 MiB in order.
std::vector<uint64_t> glWriteChunks(uint64_t bytes);

// Test hook: engines made from now on bind at most this many bytes per buffer (0 = the
// device's GL_MAX_SHADER_STORAGE_BLOCK_SIZE alone).
void limitGLStorageBlock(uint64_t bytes);
// The limit set above (0 = none), which the Direct3D 11 layer's raw views keep to as well.
uint64_t glStorageBlockLimit();

} // namespace detail

} // namespace velloran::gpu
