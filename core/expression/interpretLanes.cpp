/*
 * Runs stack code for many lanes at once by applying each instruction across all lanes before
 * going on to the next. The main loop first tries to merge a push with the operator that follows,
 * and otherwise hands the instruction to a step function. That step picks row loops from
 * compile-time tables for operators and the common builtins, and sends other calls through the
 * one-element interpreter lane by lane. Inputs come from one shared record, in which a per-lane
 * column, where present, replaces a variable. lanes.count must not exceed maxExpressionLanes, the
 * length of a row.
 */
#include "expression/interpretLanes.h"

#include "expression/ExpressionTables.h"
#include "expression/detail/applyBinaryOperator.h"
#include "expression/detail/eachLaneOf.h"
#include "expression/detail/expressionNames.h"
#include "expression/detail/hotBuiltins.h"
#include "expression/detail/sineRows.h"
#include "expression/interpret.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace velloran {

namespace {

// The stack is one row of maxExpressionLanes floats per depth, lane i in column i.
constexpr int laneStride = maxExpressionLanes;

// Rows lie laneStride floats apart however many lanes are in use, so depth 2 always starts at
// float 2 * laneStride.
float* stackRow(float* stack, int depth) { return stack + depth * laneStride; }

void fillRow(float* row, int count, float value) { std::fill(row, row + count, value); }

// The one-element interpreter's inputs of lane i, for the instructions run lane by lane.
ExpressionInputs laneInputs(const ExpressionLanes& lanes, int lane) {
    // Works on a copy, so one lane's values never reach the shared record or the next lane.
    ExpressionInputs inputs = *lanes.shared;
    for (int v = 0; v < expressionVariableCount; ++v)
        if (lanes.columns[v])
            inputs.variables[v] = lanes.columns[v][lane];
    // Lanes are consecutive points: with a shared pointIndex of 100, lane 3 is point 103.
    inputs.pointIndex += static_cast<std::uint64_t>(lane);
    return inputs;
}

// Null means that no channel is bound to the slot. A channel too short for an index is still
// returned, and the caller turns the missing value into 0.
const std::vector<float>* boundChannel(const std::vector<const std::vector<float>*>* channels,
                                       std::uint16_t slot) {
    if (!channels || slot >= channels->size())
        return nullptr;
    return (*channels)[slot];
}

// A strand channel is one value for every lane; a point channel is read at each lane's point.
void pushChannelRow(const Instruction& ins, float* row, const ExpressionLanes& lanes) {
    const ExpressionInputs& shared = *lanes.shared;
    // A bound strand channel hides a point channel in the same slot even when strandIndex is past
    // its end, the same precedence as in the one-element interpreter.
    if (const std::vector<float>* values = boundChannel(shared.strandChannels, ins.slot)) {
        fillRow(row, lanes.count,
                shared.strandIndex < values->size() ? (*values)[shared.strandIndex] : 0.0f);
        return;
    }
    const std::vector<float>* values = boundChannel(shared.pointChannels, ins.slot);
    for (int i = 0; i < lanes.count; ++i) {
        const std::uint64_t index = shared.pointIndex + static_cast<std::uint64_t>(i);
        row[i] = values && index < values->size() ? (*values)[index] : 0.0f;
    }
}

// One operator over whole rows; the operator fixed at compile time so the loop has no switch.
template <std::uint8_t Op>
void operatorRows(float* out, const float* left, const float* right, int count) {
    // `out` may be the left row itself, as the infix step passes it. The right side is read
    // through a function, so the same lane loop also serves a value shared by all lanes.
    detail::eachLaneOf(
        out, left, [right](int i) { return right[i]; }, count,
        [](float a, float b) { return detail::applyBinaryOperator(Op, a, b); });
}

using OperatorRows = void (*)(float*, const float*, const float*, int);

template <std::size_t... Ops>
constexpr std::array<OperatorRows, sizeof...(Ops)> operatorRowTable(std::index_sequence<Ops...>) {
    // Entry k is the loop for operator k, so the operator is looked up once per row and not once
    // per lane.
    return {&operatorRows<static_cast<std::uint8_t>(Ops)>...};
}

// Covers operators 0 to 11. An operator with a higher index would give 0 in every lane until both
// this table and the one for shared values are extended.
constexpr auto operatorRowsOf = operatorRowTable(std::make_index_sequence<12>{});

// An operator index past the table gives 0, as the one-element interpreter does.
void applyOperatorRows(std::uint8_t op, float* out, const float* left, const float* right,
                       int count) {
    if (op < operatorRowsOf.size())
        operatorRowsOf[op](out, left, right, count);
    else
        fillRow(out, count, 0.0f);
}

// One operator over a row and a value every lane shares.
template <std::uint8_t Op>
void operatorRowValue(float* out, const float* left, float right, int count) {
    detail::eachLaneOf(
        out, left, [right](int) { return right; }, count,
        [](float a, float b) { return detail::applyBinaryOperator(Op, a, b); });
}

using OperatorRowValue = void (*)(float*, const float*, float, int);

template <std::size_t... Ops>
constexpr std::array<OperatorRowValue, sizeof...(Ops)>
operatorRowValueTable(std::index_sequence<Ops...>) {
    return {&operatorRowValue<static_cast<std::uint8_t>(Ops)>...};
}

constexpr auto operatorRowValueOf = operatorRowValueTable(std::make_index_sequence<12>{});

// The shared value can only be the right operand: this serves a - 0.5 but not 0.5 - a, which needs
// a row for its left side.
void applyOperatorRowValue(std::uint8_t op, float* out, const float* left, float right, int count) {
    if (op < operatorRowValueOf.size())
        operatorRowValueOf[op](out, left, right, count);
    else
        fillRow(out, count, 0.0f);
}

// Builtin `Id` of the inline set over the lanes, its arguments in the rows from `args` up.
template <std::uint8_t Id>
void hotBuiltinRows(float* args, int arguments, int count, const float* randColumn,
                    float sharedRand) {
    // sin and cos four lanes at a time with the library's bits, in a quarter of its time.
    if constexpr (Id <= 1) {
        // A call without arguments falls through to the gathering loop at the end, which supplies
        // zeros.
        if (arguments >= 1) {
            if constexpr (Id == 0)
                detail::sineRows(args, count);
            else
                detail::cosineRows(args, count);
            // Arithmetic before the call can leave an infinity in a lane, whose sine is NaN; it
            // becomes 0 here, as in the one-element interpreter.
            for (int i = 0; i < count; ++i)
                args[i] = finiteOrZero(args[i]);
            return;
        }
    }
    // Builtins 0 to 13 read their one argument alone: it is read in place, without gathering
    // the three.
    if constexpr (Id <= 13) {
        if (arguments >= 1) {
            // What follows args + i is the next lane, not a second argument, so a builtin that
            // reads more than one argument must not be in this range.
            for (int i = 0; i < count; ++i)
                args[i] = finiteOrZero(detail::callHotBuiltin(Id, args + i, sharedRand));
            return;
        }
    }
    const int used = std::min(arguments, 3);
    for (int i = 0; i < count; ++i) {
        // Missing arguments stay 0 and those past the third are ignored. Argument k of lane i lies
        // k whole rows above args[i], so it has to be gathered into consecutive floats for the
        // call.
        float a[3] = {};
        for (int k = 0; k < used; ++k)
            a[k] = args[k * laneStride + i];
        // A column gives each lane its own random value; without one all lanes use the shared
        // value.
        const float strandRand = randColumn ? randColumn[i] : sharedRand;
        args[i] = finiteOrZero(detail::callHotBuiltin(Id, a, strandRand));
    }
}

using HotBuiltinRows = void (*)(float*, int, int, const float*, float);

template <std::size_t... Ids>
constexpr std::array<HotBuiltinRows, sizeof...(Ids)>
hotBuiltinRowTable(std::index_sequence<Ids...>) {
    return {&hotBuiltinRows<static_cast<std::uint8_t>(Ids)>...};
}

// Sized from lastHotBuiltin, so the table's length also decides which calls have a row version.
constexpr auto hotBuiltinRowsOf =
    hotBuiltinRowTable(std::make_index_sequence<detail::lastHotBuiltin + 1>{});

// The rarer calls run through the one-element step, lane by lane, on the lane's arguments.
int stepEachLane(const Instruction& ins, float* stack, int n, const ExpressionLanes& lanes,
                 const ExpressionTables& tables) {
    // Each lane's arguments are copied to the bottom of a small stack of its own, so the depth the
    // step returns is the number of floats it wrote. With n = 5 and count 3, results start at row
    // 2, and one float written gives depth 3.
    const int first = n - ins.count;
    int after = n;
    for (int i = 0; i < lanes.count; ++i) {
        float local[maxStackFloats];
        for (int k = 0; k < ins.count; ++k)
            local[k] = stackRow(stack, first + k)[i];
        const int written = interpretStep(ins, local, ins.count, laneInputs(lanes, i), tables);
        for (int k = 0; k < written; ++k)
            stackRow(stack, first + k)[i] = local[k];
        // The last lane's depth stands for all of them, so an instruction must write the same
        // number of floats in every lane.
        after = first + written;
    }
    return after;
}

int callRows(const Instruction& ins, float* stack, int n, const ExpressionLanes& lanes,
             const ExpressionTables& tables) {
    if (ins.arg >= hotBuiltinRowsOf.size())
        return stepEachLane(ins, stack, n, lanes, tables);
    hotBuiltinRowsOf[ins.arg](stackRow(stack, n - ins.count), ins.count, lanes.count,
                              lanes.columns[detail::randVariable],
                              lanes.shared->variables[detail::randVariable]);
    // Builtins of the inline set leave one row, in place of their first argument.
    return n - ins.count + 1;
}

int infixVectorRows(const Instruction& ins, float* stack, int n, int count) {
    // ins.count holds flags here: 1 for a vector on the left, 2 on the right, 3 on both. With 1 at
    // depth 4, the left side is rows 0 to 2, the right side is row 3, and the result leaves depth
    // 3.
    const int rightSize = (ins.count & 2) ? 3 : 1;
    const int leftSize = (ins.count & 1) ? 3 : 1;
    const int right = n - rightSize;
    const int left = right - leftSize;
    // The results go through a buffer: a number on the left is read for all three components.
    float results[3][laneStride];
    for (int c = 0; c < 3; ++c)
        applyOperatorRows(ins.arg, results[c], stackRow(stack, left + (leftSize == 3 ? c : 0)),
                          stackRow(stack, right + (rightSize == 3 ? c : 0)), count);
    for (int c = 0; c < 3; ++c)
        std::memcpy(stackRow(stack, left + c), results[c], sizeof(float) * count);
    return left + 3;
}

int stepRows(const Instruction& ins, float* stack, int n, const ExpressionLanes& lanes,
             const ExpressionTables& tables) {
    const int count = lanes.count;
    switch (ins.op) {
    case Opcode::PushConstant:
        fillRow(stackRow(stack, n), count, ins.value);
        return n + 1;
    case Opcode::PushVariable:
        // Only the first `count` floats of a row are filled; the rest are never read, since the
        // loops over lanes stop at the same count.
        if (const float* column = lanes.columns[ins.arg])
            std::memcpy(stackRow(stack, n), column, sizeof(float) * count);
        else
            fillRow(stackRow(stack, n), count, lanes.shared->variables[ins.arg]);
        return n + 1;
    case Opcode::PushChannel:
        pushChannelRow(ins, stackRow(stack, n), lanes);
        return n + 1;
    case Opcode::Negate: {
        float* row = stackRow(stack, n - 1);
        for (int i = 0; i < count; ++i)
            row[i] = -row[i];
        return n;
    }
    case Opcode::Infix: {
        float* left = stackRow(stack, n - 2);
        // The left row is also the output, which works because lane i depends only on lane i of
        // both sides.
        applyOperatorRows(ins.arg, left, left, stackRow(stack, n - 1), count);
        return n - 1;
    }
    case Opcode::Call:
        return callRows(ins, stack, n, lanes, tables);
    case Opcode::Select: {
        float* condition = stackRow(stack, n - 3);
        const float* a = stackRow(stack, n - 2);
        const float* b = stackRow(stack, n - 1);
        // Each lane chooses for itself between two rows already computed for all lanes; a NaN
        // condition takes `a`.
        for (int i = 0; i < count; ++i)
            condition[i] = condition[i] != 0.0f ? a[i] : b[i];
        return n - 2;
    }
    case Opcode::NegateVector:
        for (int r = n - 3; r < n; ++r) {
            float* row = stackRow(stack, r);
            for (int i = 0; i < count; ++i)
                row[i] = -row[i];
        }
        return n;
    case Opcode::InfixVector:
        return infixVectorRows(ins, stack, n, count);
    case Opcode::SelectVector: {
        float* condition = stackRow(stack, n - 7);
        // Row n - 7 is the condition, n - 6 to n - 4 the first vector, n - 3 to n - 1 the second.
        // Row n - 6 is both the first vector's x and the result's y; reading all three components
        // first makes the order of the writes irrelevant.
        for (int i = 0; i < count; ++i) {
            const int chosen = condition[i] != 0.0f ? n - 6 : n - 3;
            const float x = stackRow(stack, chosen)[i];
            const float y = stackRow(stack, chosen + 1)[i];
            const float z = stackRow(stack, chosen + 2)[i];
            condition[i] = x;
            stackRow(stack, n - 6)[i] = y;
            stackRow(stack, n - 5)[i] = z;
        }
        return n - 4;
    }
    case Opcode::CallEach:
        return stepEachLane(ins, stack, n, lanes, tables);
    case Opcode::Component:
        // Component 0 already lies in the result's row, and memcpy must not be given overlapping
        // ranges, so that copy is skipped.
        if (ins.arg != 0)
            std::memcpy(stackRow(stack, n - 3), stackRow(stack, n - 3 + ins.arg),
                        sizeof(float) * count);
        return n - 2;
    case Opcode::Splat:
        // The number's own row serves as x; only y and z need copies.
        std::memcpy(stackRow(stack, n), stackRow(stack, n - 1), sizeof(float) * count);
        std::memcpy(stackRow(stack, n + 1), stackRow(stack, n - 1), sizeof(float) * count);
        return n + 2;
    default:
        return n;
    }
}

// The value a push gives every lane alike: a constant or a variable without a column.
bool sharedPush(const Instruction& ins, const ExpressionLanes& lanes, float& value) {
    // `value` is written only when the result is true. Channel pushes are not merged, not even a
    // strand channel, which is also the same in every lane.
    if (ins.op == Opcode::PushConstant) {
        value = ins.value;
        return true;
    }
    if (ins.op == Opcode::PushVariable && !lanes.columns[ins.arg]) {
        value = lanes.shared->variables[ins.arg];
        return true;
    }
    return false;
}

// False past the end of the code, so callers can look ahead without a range check.
bool isInfix(std::span<const Instruction> code, std::size_t k) {
    return k < code.size() && code[k].op == Opcode::Infix;
}

// A shared value pushed only to be the right side of the next operator is applied to the row
// below without a row of its own, and a column pushed only to meet such a value is read in
// place: "sin(t * 6.2832) * 0.5 + 0.5" takes 4 passes over the lanes instead of 8.
int runRows(std::span<const Instruction> code, const ExpressionLanes& lanes,
            const ExpressionTables& tables, float* stack) {
    const int count = lanes.count;
    int depth = 0;
    float value = 0.0f;
    for (std::size_t k = 0; k < code.size(); ++k) {
        const Instruction& ins = code[k];
        // A push directly before an operator is its right side, and the top row is the left side,
        // so at least one row must exist. The depth stays as it is: the push would add one and the
        // operator take one away.
        if (depth >= 1 && isInfix(code, k + 1) && sharedPush(ins, lanes, value)) {
            float* left = stackRow(stack, depth - 1);
            applyOperatorRowValue(code[k + 1].arg, left, left, value, count);
            // Skips the operator just applied; the loop's own increment skips the push.
            ++k;
            continue;
        }
        // For t * 6.2832 with a column for t, the product goes straight from the column into a new
        // row, and three instructions are used up for one more row of depth. isInfix must be
        // tested first: when it holds for k + 2, code[k + 1] exists as well.
        if (ins.op == Opcode::PushVariable && lanes.columns[ins.arg] && isInfix(code, k + 2) &&
            sharedPush(code[k + 1], lanes, value)) {
            applyOperatorRowValue(code[k + 2].arg, stackRow(stack, depth), lanes.columns[ins.arg],
                                  value, count);
            depth += 1;
            k += 2;
            continue;
        }
        depth = stepRows(ins, stack, depth, lanes, tables);
    }
    return depth;
}

} // namespace

int interpretNumberLanes(std::span<const Instruction> code, const ExpressionLanes& lanes,
                         const ExpressionTables& tables, float* out) {
    // Room for the deepest stack at full width, without an allocation. It starts uninitialised,
    // which holds because compiled code pushes a row before reading it.
    alignas(64) float stack[maxStackFloats * laneStride];
    const int depth = runRows(code, lanes, tables, stack);
    // `out` needs room for lanes.count floats and is left untouched when the code leaves an empty
    // stack.
    if (depth >= 1)
        std::memcpy(out, stackRow(stack, depth - 1), sizeof(float) * lanes.count);
    return depth;
}

int interpretVectorLanes(std::span<const Instruction> code, const ExpressionLanes& lanes,
                         const ExpressionTables& tables, Vec3f* out) {
    alignas(64) float stack[maxStackFloats * laneStride];
    const int depth = runRows(code, lanes, tables, stack);
    // Turns three rows into one vector per lane; with fewer than three rows `out` is left
    // untouched, and the returned depth tells the caller so.
    if (depth >= 3) {
        const float* x = stackRow(stack, depth - 3);
        const float* y = stackRow(stack, depth - 2);
        const float* z = stackRow(stack, depth - 1);
        for (int i = 0; i < lanes.count; ++i)
            out[i] = {x[i], y[i], z[i]};
    }
    return depth;
}

} // namespace velloran
