#pragma once

#include <cstddef>

namespace velloran::gpu::detail {

// One kernel's GLSL text as the build made it: the helper text and the kernel's own source,
// CR LF line ends, first line "#version 450". Named after its .comp file.
struct GLSLText {
    const char* name;
    const char* text;
};

// Every text the build checked and embedded, made from core/gpu/kernels.
extern const GLSLText glslTexts[];
extern const std::size_t glslTextCount;

} // namespace velloran::gpu::detail
