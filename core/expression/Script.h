#pragma once

#include "expression/ExpressionInputs.h"
#include "expression/ExpressionTables.h"
#include "expression/Instruction.h"
#include "expression/ScriptInputs.h"
#include "expression/ScriptParam.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {

class StrandSet;

// Executed instructions a block may take for one strand or point before the run stops.
inline constexpr int scriptStepBudget = 10000;

// What one block run of a script sees: the interpreter's inputs, the register file, the strand
// as it came in and its guide. Built per strand, updated per point.
struct ScriptElement {
    ExpressionInputs inputs;
    float* registers = nullptr;
    // One byte per register, set by every store.
    std::uint8_t* written = nullptr;
    const Vec3f* points = nullptr;
    const float* shares = nullptr;
    std::uint64_t pointCount = 0;
    // The nearest guide; count 0 without one.
    const Vec3f* guidePoints = nullptr;
    const float* guideShares = nullptr;
    std::uint64_t guidePointCount = 0;
    const ScalpMesh* scalp = nullptr;
    // One entry per ramp param (null where the param carries none).
    std::span<const Ramp* const> ramps;
};

// A compiled script of per strand and per point blocks: immutable, shared, run by many threads
// at once. An empty Script answers every query with false or nothing and applies nothing.
class Script {
public:
    struct Impl;

    Script() = default;

    // Checks the writes list ("P", "width", "color", "channel." and a name) and compiles the
    // text for the params, in the thread's current expression context. Throws ScriptError: the
    // writes check at line 0, compile errors with their line and column.
    static Script compile(std::string_view text, std::span<const ScriptParam> params,
                          std::span<const std::string> writes);

    // Runs the script over `in`, writing into `out`, a copy of `in` with the same strands and
    // points: every strand, or only those listed (indices past the set are skipped). Throws
    // ScriptError (line 0) when the sets do not match, a param has no value or a written
    // channel is of the other kind, all before anything is written, and when a block runs past
    // its budget; out is then partly written and must be dropped.
    void apply(StrandSet& out, const StrandSet& in, const ScriptInputs& inputs,
               const std::vector<std::uint32_t>* indices = nullptr) const;

    bool empty() const { return !impl_; }
    // The channel names read through the strands, in slot order.
    std::vector<std::string> readChannels() const;
    // The "channel." entries written by the point block, by the strand block.
    std::vector<std::string> pointChannelsWritten() const;
    std::vector<std::string> strandChannelsWritten() const;
    bool readsGuides() const;
    bool readsLongest() const;
    bool writesP() const;
    // In either block.
    bool writesWidth() const;
    bool writesColor() const;
    // The compiled program, for the tests and the GPU planner; null when empty.
    const Impl* impl() const { return impl_.get(); }

    // Executes one block on the element within the budget of executed instructions; false when
    // the budget ran out. The expression opcodes run as the expression interpreter runs them.
    static bool run(std::span<const Instruction> code, const ExpressionTables& tables,
                    ScriptElement& element, int budget);

private:
    explicit Script(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

    std::shared_ptr<const Impl> impl_;
};

} // namespace velloran
