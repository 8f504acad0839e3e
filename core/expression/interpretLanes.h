#pragma once

#include "expression/ExpressionInputs.h"
#include "expression/Instruction.h"
#include "strands/Vec3f.h"

#include <span>

namespace velloran {

struct ExpressionTables;

// The most elements one lanes run takes: 64 lanes keep a full stack of 128 rows in 32 KB and
// spread each instruction's dispatch over enough elements that the arithmetic dominates.
inline constexpr int maxExpressionLanes = 64;

// A run of consecutive points evaluated together, one lane each. Every lane has the shared
// element's inputs, except that lane i reads variable v as columns[v][i] where that column is
// set, and has the point index shared->pointIndex + i.
struct ExpressionLanes {
    const ExpressionInputs* shared = nullptr;
    const float* columns[expressionVariableCount] = {};
    // 1 to maxExpressionLanes.
    int count = 0;
};

// interpretNumber and interpretVector of every lane at once, one instruction across all lanes
// before the next: out[i] gets what the one-element routine gives lane i's inputs, bit for bit,
// under the same final-depth rule (out untouched below it). Returns the final depth, which no
// lane's values change. The code must be compiler-made, as for interpretNumber.
int interpretNumberLanes(std::span<const Instruction> code, const ExpressionLanes& lanes,
                         const ExpressionTables& tables, float* out);
int interpretVectorLanes(std::span<const Instruction> code, const ExpressionLanes& lanes,
                         const ExpressionTables& tables, Vec3f* out);

} // namespace velloran
