#pragma once

#include "gpu/LookBindings.h"

#include <cstdint>

namespace velloran::gpu {

// Timing categories of a command besides a node kind (0 to 26, the main dispatch of that kind).
namespace timing {
inline constexpr int32_t lines = -1;
inline constexpr int32_t finalPass = -2; // Gather, UvWidths and the end of the run
inline constexpr int32_t none = -3;      // no timestamp after the command
inline constexpr int32_t pointTexture = -4;
inline constexpr int32_t clearance = -5;
inline constexpr int32_t pointStrands = -6;
} // namespace timing

// One entry of a run's command list: a kernel dispatch or a buffer copy. A dispatch reads one
// constant block, two when repeated; the blocks follow the commands' order.
struct LookCommand {
    static constexpr int32_t copyKernel = 64;

    int32_t kernel = 0; // 0 to 63, copyKernel for a copy
    LookBindings bindings;
    uint64_t groups = 0; // thread groups in total, before the split into x and y
    bool copy = false;
    int32_t category = timing::none;
    uint64_t repeat = 0; // n > 0: n dispatches over two alternating blocks
    int32_t copySource = -1;
    int32_t copyTarget = -1;
    uint64_t copyBytes = 0; // 0 = the whole point array
    uint64_t copyTargetOffset = 0;
    int64_t copySourceOffset = -1; // -1 = copyTargetOffset
};

} // namespace velloran::gpu
