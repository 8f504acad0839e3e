#include "expression/callVectorBuiltin.h"

#include "expression/Instruction.h"

namespace velloran {

// These builtins are not computed yet: each gives zeros of its declared width, so the stack
// keeps the shape the compiler checked and code that reads a vector result stays in bounds.
int callVectorBuiltin(const Instruction& call, float* args, const ExpressionInputs&,
                      const ExpressionTables&) {
    const int written = call.width == 3 ? 3 : 1;
    for (int k = 0; k < written; ++k)
        args[k] = 0.0f;
    return written;
}

} // namespace velloran
