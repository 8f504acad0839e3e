#pragma once

#include <stdexcept>
#include <string>

namespace velloran::gpu::detail {

// Every refusal of the GPU preview reads "GPU preview: " + what, so the viewport can show it.
[[noreturn]] inline void failPreview(const char* what) {
    throw std::runtime_error(std::string("GPU preview: ") + what);
}

} // namespace velloran::gpu::detail
