/*
 * Translates a mapped param into a small stack program for the GPU, with a table of the values it
 * reads for each strand. Attribute and guide maps become a single Source instruction; an
 * expression is compiled, checked against the limits and translated by ProgramBuilder. The builder
 * collects the columns the code reads, and fillInputs then computes them on the CPU. Input
 * instructions name a column by its position, so the table has to keep the builder's order. What
 * cannot be translated gives null and a reason.
 */
#include "gpu/compileFieldProgram.h"

#include "expression/BuiltinFunction.h"
#include "expression/Expression.h"
#include "graph/ParamValue.h"
#include "graph/mapExpression.h"
#include "graph/previewStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <array>
#include <bit>

namespace velloran::gpu {
namespace {

constexpr std::size_t maxProgramCode = 256;
constexpr uint64_t maxProgramStack = 16;
// Size of the buffer that strandVariables fills. It has to cover each index that variableIndex can
// return, since columns index into it.
constexpr std::size_t variableCount = 31;
// Infix codes from here up are refused. Lower ones go into the program unchanged, so the GPU's
// numbering has to agree with the expression's.
constexpr uint32_t remainderOperator = 11;
constexpr std::size_t inputGrain = 1024;

// A column: a variable index, or a channel slot of the expression.
struct Column {
    bool channel = false;
    uint32_t index = 0;
    // Both members count: variable 3 and channel slot 3 are different columns.
    friend bool operator==(const Column&, const Column&) = default;
};

// Borrows the expression, the analysis and the program, so it must not outlive them. Meant for one
// translate call, as code is appended to the program.
class ProgramBuilder {
public:
    ProgramBuilder(const Expression& expression, const FieldAnalysis& analysis,
                   FieldProgram& program)
        : expression_(expression), analysis_(analysis), program_(program) {
        firstMeasure_ = variableIndex("length");
    }

    bool translate(std::string& reason) {
        // Asked for before an instruction is translated, the three normals get columns 0, 1 and 2
        // whatever else the expression reads.
        if (readsVariable("lift")) {
            for (const char* name : {"nx", "ny", "nz"})
                column({false, static_cast<uint32_t>(variableIndex(name))});
        }
        for (const Instruction& instruction : expression_.code()) {
            // A failure leaves the program half written; compileFieldProgram then drops it.
            if (!add(instruction, reason))
                return false;
        }
        return true;
    }

    const std::vector<Column>& columns() const { return columns_; }

private:
    bool readsVariable(const char* name) const {
        const int index = variableIndex(name);
        for (const Instruction& instruction : expression_.code()) {
            if (instruction.op == Opcode::PushVariable && instruction.arg == index)
                return true;
        }
        return false;
    }

    // Returns the position of a column and adds it when new, so a variable read twice takes up one
    // column. The linear search stays short because the code length is limited beforehand.
    uint32_t column(const Column& wanted) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (columns_[i] == wanted)
                return static_cast<uint32_t>(i);
        }
        columns_.push_back(wanted);
        return static_cast<uint32_t>(columns_.size() - 1);
    }

    void push(FieldOp op, uint32_t code = 0, uint32_t constant = 0, uint32_t operand = 0) {
        program_.code.push_back({static_cast<uint32_t>(op), code, constant, operand});
    }

    bool add(const Instruction& instruction, std::string& reason) {
        switch (instruction.op) {
        case Opcode::PushConstant:
            // Stores the bits of the float, not its rounded value: 1.0 becomes 0x3F800000.
            push(FieldOp::Constant, 0, std::bit_cast<uint32_t>(instruction.value));
            return true;
        case Opcode::PushVariable: {
            // Signed, so that variables before "length" come out negative instead of wrapping
            // round. If "length" had index 12, index 14 would be measure 2, and index 10 would
            // give -2 and become an Input.
            const int measure = int(instruction.arg) - firstMeasure_;
            if (measure >= 0 && measure < 8) {
                push(FieldOp::Shape, static_cast<uint32_t>(measure));
                program_.readsShape = true;
                if (measure == 1)
                    program_.readsLongest = true;
            } else {
                push(FieldOp::Input, 0, 0, column({false, instruction.arg}));
            }
            return true;
        }
        case Opcode::PushChannel: {
            const std::string& name = expression_.channelNames().at(instruction.slot);
            // The source channel gets its own instruction and no column, so its values are not put
            // in the table.
            if (!analysis_.sourceChannel.empty() && name == analysis_.sourceChannel) {
                push(FieldOp::Source);
                program_.readsSource = true;
            } else {
                push(FieldOp::Input, 0, 0, column({true, instruction.slot}));
            }
            return true;
        }
        case Opcode::Negate:
            push(FieldOp::Negate);
            return true;
        case Opcode::Infix:
            if (instruction.arg >= remainderOperator) {
                reason = "an operator the GPU does not evaluate";
                return false;
            }
            push(FieldOp::Binary, instruction.arg);
            return true;
        case Opcode::Call: {
            const int32_t code = builtinOpcode(instruction.arg);
            // The argument count travels as the operand. A call is refused when it has no GPU code
            // or its width is not 1.
            if (code < 0 || instruction.width != 1) {
                reason = "a function the GPU does not evaluate";
                return false;
            }
            push(FieldOp::Call, static_cast<uint32_t>(code), 0, instruction.count);
            return true;
        }
        case Opcode::Select:
            push(FieldOp::Select);
            return true;
        default:
            reason = "a vector instruction";
            return false;
        }
    }

    const Expression& expression_;
    const FieldAnalysis& analysis_;
    FieldProgram& program_;
    std::vector<Column> columns_;
    int firstMeasure_ = 0;
};

// Fills the table row by row: strand s, column c lies at s * width + c, so with 3 columns strand
// 2, column 1 is entry 7. Each strand writes its own row, so the parallel loop needs no lock.
void fillInputs(const Expression& expression, const std::vector<Column>& columns,
                const StrandSet& strands, const ScalpMesh* scalp, FieldProgram& program) {
    const ChannelBinding binding = expression.bind(strands);
    const std::size_t width = columns.size();
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    // Zero is what remains for a channel that is bound to nothing, and for a point channel on a
    // strand without points.
    program.inputs.assign(strands.strandCount() * width, 0.0f);
    float* rows = program.inputs.data();
    parallelFor(
        0, strands.strandCount(),
        [&](std::size_t s) {
            std::array<float, variableCount> variables{};
            expression.strandVariables(strands, s, scalp, &binding, variables.data());
            float* row = rows + s * width;
            for (std::size_t c = 0; c < width; ++c) {
                const Column& column = columns[c];
                if (!column.channel) {
                    row[c] = variables[column.index];
                } else if (const auto* values = binding.strandChannels[column.index]) {
                    row[c] = (*values)[s];
                } else if (const auto* points = binding.pointChannels[column.index];
                           points && offsets[s] < offsets[s + 1]) {
                    // A point channel is reduced to the strand's first point. With offsets 0, 4, 4
                    // the second strand is empty, and reading at 4 would run past its points.
                    row[c] = (*points)[offsets[s]];
                }
            }
        },
        inputGrain);
}

std::vector<uint32_t> previewedStrands(const StrandSet& strands) {
    std::vector<uint32_t> previewed;
    for (uint64_t s : shownStrandIndices(strands))
        previewed.push_back(static_cast<uint32_t>(s));
    return previewed;
}

} // namespace

std::shared_ptr<const FieldProgram>
compileFieldProgram(const FieldAnalysis& analysis, const StrandSet& strands, std::string& reason) {
    if (!analysis.map) {
        reason = "a field node feeds it";
        return nullptr;
    }
    const MapRef& map = *analysis.map;
    auto program = std::make_shared<FieldProgram>();
    program->low = map.min;
    program->high = map.max;
    // These maps have no expression to evaluate. One value is pushed, hence a stack depth of 1 and
    // no input table.
    if (map.kind == MapSource::attribute || map.kind == MapSource::guide) {
        program->code.push_back({static_cast<uint32_t>(FieldOp::Source), 0, 0, 0});
        program->stackDepth = 1;
        program->readsSource = true;
        return program;
    }
    if (map.kind != MapSource::expression) {
        reason = "its map is no expression";
        return nullptr;
    }
    std::shared_ptr<const Expression> expression;
    // Compiling can throw; the message is turned into the reason, so the caller sees an ordinary
    // refusal.
    try {
        expression = compileMapExpression(map, ExpressionKind::Number, "");
    } catch (const std::exception& error) {
        reason = error.what();
        return nullptr;
    }
    if (expression->isVector()) {
        reason = "its expression yields a vector";
        return nullptr;
    }
    // Tested before translation, yet it bounds the program as well, since the builder emits one
    // instruction for each of the expression's. That is also why maxDepth can serve as the stack
    // depth.
    if (expression->maxDepth() > maxProgramStack || expression->code().size() > maxProgramCode) {
        reason = "its expression is too long for the GPU";
        return nullptr;
    }
    ProgramBuilder builder(*expression, analysis, *program);
    if (!builder.translate(reason))
        return nullptr;
    program->stackDepth = static_cast<uint32_t>(expression->maxDepth());
    program->inputCount = static_cast<uint32_t>(builder.columns().size());
    // An expression of constants, shape measures or the source alone has no columns and needs no
    // table.
    if (program->inputCount != 0)
        fillInputs(*expression, builder.columns(), strands, analysis.scalp, *program);
    // Set by the builder for measure 1, the one case that needs the list of shown strands.
    if (program->readsLongest)
        program->previewed = previewedStrands(strands);
    return program;
}

} // namespace velloran::gpu
