#pragma once

#include "expression/Instruction.h"

#include <span>

namespace velloran {

// Which groups of the expression variables a piece of code reads, so that filling an element
// computes only those.
struct VariableReads {
    // frame or time.
    bool time = false;
    // u, v, x, y, z, nx, ny, nz or lift: the scalp at the root.
    bool scalp = false;
    // prefx, prefy or prefz.
    bool restPosition = false;
    // length, longest, reach, straightness, lift or the tip.
    bool shape = false;
    bool longest = false;
    // t, pt, px, py, pz or pointIndex.
    bool pointVariables = false;
    // t, px, py or pz.
    bool pointGeometry = false;
    // map or cmap: the element carries its root.
    bool maps = false;
};

// The groups the PushVariable instructions of the code read; maps stay false.
VariableReads variableReadsOf(std::span<const Instruction> code);

} // namespace velloran
