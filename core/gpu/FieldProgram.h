#pragma once

#include <cstdint>
#include <vector>

namespace velloran::gpu {

// Operations of a field program's 16-float stack machine.
enum class FieldOp : uint32_t {
    Constant = 0, // push the constant
    Shape = 1,    // push a measure of the strand as the run moved it
    Input = 2,    // push a column of the strand's input row
    Source = 3,   // push the strand's influence value written by the run's Interpolate
    Negate = 4,
    Binary = 5,
    Select = 6,
    Call = 7,
};

// Four words, uploaded as they are.
struct FieldInstruction {
    uint32_t op = 0;
    uint32_t code = 0;     // measure, binary operator or function code
    uint32_t constant = 0; // float bits of a Constant
    uint32_t operand = 0;  // input column or argument count
};

// A mapped number param compiled for the GPU: evaluated per strand on the points the run has
// made so far. Immutable once compiled.
struct FieldProgram {
    std::vector<FieldInstruction> code;
    std::vector<float> inputs; // strand-major rows of inputCount floats
    uint32_t inputCount = 0;
    uint32_t stackDepth = 0;
    float low = 0.0f;  // the param's value for a result of 0
    float high = 1.0f; // and of 1
    bool readsShape = false;
    bool readsSource = false;
    std::vector<uint32_t> previewed; // strands that count for "longest"
    bool readsLongest = false;
};

} // namespace velloran::gpu
