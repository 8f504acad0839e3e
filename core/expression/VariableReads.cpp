/*
 * Collects in one pass which variable groups a piece of code reads, by the index each PushVariable
 * carries.
 */
#include "expression/VariableReads.h"

namespace velloran {

VariableReads variableReadsOf(std::span<const Instruction> code) {
    VariableReads reads;
    for (const Instruction& instruction : code) {
        if (instruction.op != Opcode::PushVariable)
            continue;
        const int v = instruction.arg;
        // Groups overlap: 14 sets both scalp and shape, 11 both shape and longest, while 19 and 23
        // set pointVariables without pointGeometry.
        reads.time = reads.time || v == 24 || v == 25;
        reads.scalp = reads.scalp || v <= 7 || v == 14;
        reads.restPosition = reads.restPosition || (v >= 28 && v <= 30);
        reads.shape = reads.shape || (v >= 10 && v <= 17);
        reads.longest = reads.longest || v == 11;
        reads.pointVariables = reads.pointVariables || (v >= 18 && v <= 23);
        reads.pointGeometry = reads.pointGeometry || v == 18 || (v >= 20 && v <= 22);
    }
    return reads;
}

} // namespace velloran
