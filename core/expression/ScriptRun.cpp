/*
 * Executes script bytecode for one strand or point, using a small float stack and the registers of
 * a ScriptElement. Script::run handles registers, jumps and script-only calls itself and passes
 * other instructions to interpretStep. Results stay in the element's registers, with a flag for
 * each one stored, for the caller to collect.
 */
#include "expression/Script.h"

#include "expression/detail/ScriptProgram.h"
#include "expression/interpret.h"
#include "expression/scriptGeometry.h"
#include "mesh/ScalpMesh.h"

#include <limits>

namespace velloran {

namespace {

using detail::ClosestOnScalp;
using detail::GuidePoint;
using detail::RampCall;
using detail::ScalpNormal;
using detail::StrandPoint;

// The scalp's normal at the point nearest p, or that point; (0, 1, 0) and p without a hit.
Vec3f onScalp(const ScalpMesh* scalp, const Vec3f& p, bool normal) {
    if (scalp) {
        // The infinite radius means distance alone never rules out a hit.
        const SurfacePoint hit = scalp->closestPoint(p, std::numeric_limits<float>::infinity());
        if (hit.location.face >= 0 &&
            static_cast<std::size_t>(hit.location.face) < scalp->triangles().size())
            return normal ? scalp->normalAt(hit.location) : hit.position;
    }
    return normal ? Vec3f{0.0f, 1.0f, 0.0f} : p;
}

// Replaces the call's argument floats by its results; returns the new depth.
int callScriptBuiltin(const Instruction& call, float* stack, int depth,
                      const ScriptElement& element) {
    // The arguments are the top count floats, and the results overwrite them from the same place.
    // A call with 1 argument at depth 5 has base 4 and returns 7 after a vector result, so the
    // stack needs room for the growth.
    float* args = stack + depth - call.count;
    const int base = depth - call.count;
    Vec3f result;
    switch (call.arg) {
    case StrandPoint:
        result = pointAtArcShare(element.points, element.shares, element.pointCount, args[0]);
        break;
    case GuidePoint:
        result = element.guidePointCount > 0
                     ? pointAtArcShare(element.guidePoints, element.guideShares,
                                       element.guidePointCount, args[0])
                     : pointAtArcShare(element.points, element.shares, element.pointCount, args[0]);
        break;
    case ScalpNormal:
    case ClosestOnScalp:
        result = onScalp(element.scalp, {args[0], args[1], args[2]}, call.arg == ScalpNormal);
        break;
    case RampCall: {
        const Ramp* ramp = call.slot < element.ramps.size() ? element.ramps[call.slot] : nullptr;
        args[0] = ramp ? finiteOrZero(ramp->evaluate(args[0])) : 0.0f;
        return base + 1;
    }
    default:
        args[0] = 0.0f;
        return base + 1;
    }
    // Written only now, since these slots held the arguments.
    args[0] = finiteOrZero(result.x);
    args[1] = finiteOrZero(result.y);
    args[2] = finiteOrZero(result.z);
    return base + 3;
}

} // namespace

// Returns false once the budget is used up; registers stored until then keep their new values.
bool Script::run(std::span<const Instruction> code, const ExpressionTables& tables,
                 ScriptElement& element, int budget) {
    // Depth is not checked against this size in the loop, so the code must be built to fit it.
    float stack[maxStackFloats];
    int depth = 0;
    int steps = 0;
    std::size_t next = 0;
    const std::size_t end = code.size();
    while (next < end) {
        // Jumps count as steps too, which is what ends an endless loop. A budget of 10 runs 10
        // instructions and fails on the 11th.
        if (++steps > budget)
            return false;
        // Advanced before the instruction runs, so that a jump can simply overwrite it; a target
        // equal to the code size ends the run.
        const Instruction& instruction = code[next++];
        switch (instruction.op) {
        case Opcode::LoadRegister:
            for (int k = 0; k < instruction.count; ++k)
                stack[depth + k] = element.registers[instruction.slot + k];
            depth += instruction.count;
            break;
        case Opcode::StoreRegister:
            depth -= instruction.count;
            for (int k = 0; k < instruction.count; ++k) {
                // NaN and infinities become 0 here, so they never enter a register through a
                // store.
                element.registers[instruction.slot + k] = finiteOrZero(stack[depth + k]);
                element.written[instruction.slot + k] = 1;
            }
            break;
        case Opcode::Jump:
            next = instruction.slot;
            break;
        case Opcode::JumpIfZero:
            --depth;
            // Negative zero jumps as well; NaN does not.
            if (stack[depth] == 0.0f)
                next = instruction.slot;
            break;
        case Opcode::CallScript:
            depth = callScriptBuiltin(instruction, stack, depth, element);
            break;
        default:
            depth = interpretStep(instruction, stack, depth, element.inputs, tables);
            break;
        }
    }
    return true;
}

} // namespace velloran
