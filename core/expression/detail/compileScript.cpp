/*
 * Compiles a script text into a ScriptProgram in a fixed order: registers for the params,
 * registers for the written channels, the parse, then the checks on the finished blocks. The
 * parser works on the same program object, so the register layout must be complete before it runs.
 */
#include "expression/ExpressionContext.h"
#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionError.h"
#include "expression/VariableReads.h"
#include "expression/detail/ExpressionParser.h"
#include "expression/detail/ScriptProgram.h"

namespace velloran::detail {

namespace {

// The checks the parse cannot make as it goes: the stack stays within the machine's and the
// block within 16-bit jump targets.
void checkBlock(ScriptProgram& program, const std::vector<Instruction>& code) {
    std::int64_t depth = 0;
    // The limit is tested after every instruction, since a peak inside the block counts even when
    // the block ends at depth 0.
    for (const Instruction& instruction : code) {
        depth = stackDepthAfter(instruction, depth);
        if (depth > maxStackFloats)
            throw ScriptError("the script is nested too deeply", 1, 1);
    }
    program.readsLongest = program.readsLongest || variableReadsOf(code).longest;
    if (code.size() > maxBlockInstructions)
        throw ScriptError("the script is too long", 1, 1);
}

} // namespace

ScriptProgram compileScript(std::string_view text, std::span<const ScriptParam> params,
                            std::span<const std::string> writes) {
    ScriptProgram program;
    const ExpressionEnvironment* environment = currentExpressionEnvironment();
    if (environment) {
        program.time = environment->time;
        program.frame = environment->frame;
    }
    std::uint16_t ramps = 0;
    for (const ScriptParam& param : params) {
        // Ramps are numbered on their own from 0 and take no register: a color, a ramp and a
        // one-register param get slots 20, 0 and 23, and the next free register is 24.
        if (param.kind == ScriptParamRamp) {
            program.paramSlots.push_back(ramps++);
            continue;
        }
        program.paramSlots.push_back(static_cast<std::uint16_t>(program.registerCount));
        program.registerCount += param.kind == ScriptParamColor ? 3 : 1;
        // Tested after each step, so the 16-bit casts here and below never cut a register number.
        if (program.registerCount > maxScriptRegisters)
            throw ScriptError("too many locals", 1, 1);
    }
    for (const std::string& entry : writes) {
        if (entry.rfind("channel.", 0) != 0)
            continue;
        // The 8 characters of the prefix are dropped: "channel.a" is stored as "a".
        program.channelSlots.push_back(
            {entry.substr(8), static_cast<std::uint16_t>(program.registerCount), false, false});
        program.registerCount += 1;
        if (program.registerCount > maxScriptRegisters)
            throw ScriptError("too many locals", 1, 1);
    }
    ScriptCompilation compilation{params, program, {writes.begin(), writes.end()}, {}, false};
    ExpressionParser parser(text, compilation, environment);
    parser.parseScript();
    checkBlock(program, program.strandCode);
    checkBlock(program, program.pointCode);
    return program;
}

} // namespace velloran::detail
