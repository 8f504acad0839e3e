#pragma once

#include "expression/ExpressionInputs.h"
#include "expression/ExpressionProgram.h"
#include "expression/Instruction.h"
#include "expression/VariableReads.h"
#include "expression/parseExpressionVariables.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;
struct ExpressionLanes;

// The kind of value a caller needs of an expression.
enum class ExpressionKind : int { Number = 0, Vector = 1, Either = 2 };

// An expression's channel names resolved on one strand set: valid while that set lives
// unchanged. Made by Expression::bind; reuse one for every strand and point of the set.
struct ChannelBinding {
    // One entry per channel name, in slot order: the strand channel of that name, or null.
    std::vector<const std::vector<float>*> strandChannels;
    // The point channel of that name where the name is no strand channel, else null.
    std::vector<const std::vector<float>*> pointChannels;
    // The longest strand that counts (only when the expression reads longest; else 0).
    float longest = 0.0f;
    // The expression reads point variables, or some name is a point channel.
    bool perPoint = false;
    // Unique in the process: keys the per-thread point cache.
    std::uint64_t serial = 0;
};

// The index of a variable's name in the table of the 31 expression variables (exact match), or
// -1; vector names such as P are no variables.
int variableIndex(std::string_view name);

// One compiled expression: built once from its text, then evaluated for each strand, point or
// bare root on many threads at once. Immutable and movable; every evaluation is const,
// reentrant and never throws: missing inputs give their fallbacks or 0, results are finite.
class Expression {
public:
    // Compiles the text with the node variables and the thread's current expression
    // environment (its time, frame and map resolver). Throws ExpressionError with the parser's
    // messages, or when the result is not of the wanted kind or needs more than 128 stack
    // floats.
    Expression(std::string text, std::span<const ExpressionVariable> variables,
               ExpressionKind wanted);

    const std::string& text() const { return text_; }
    std::span<const Instruction> code() const { return program_.code; }
    const std::vector<std::string>& channelNames() const { return program_.channelNames; }
    const std::vector<std::string>& mapNames() const { return program_.mapNames; }
    ExpressionTables tables() const { return program_.tables(); }
    // The time and frame of the environment current when the expression was built (0 without).
    double time() const { return time_; }
    double frame() const { return frame_; }
    bool isVector() const { return isVector_; }
    const VariableReads& reads() const { return reads_; }
    bool readsTime() const { return reads_.time; }
    bool readsLongest() const { return reads_.longest; }
    std::uint64_t maxDepth() const { return maxDepth_; }

    // The channel names resolved on the strands, with a new serial.
    ChannelBinding bind(const StrandSet& strands) const;

    // A strand's value; without a binding a temporary one is made for the call. The value of the
    // last strand asked on the thread through a binding is kept for the next ask.
    float evalStrand(const StrandSet& strands, std::uint64_t strand, const ScalpMesh* scalp,
                     const ChannelBinding* binding) const;
    Vec3f evalStrandVector(const StrandSet& strands, std::uint64_t strand, const ScalpMesh* scalp,
                           const ChannelBinding* binding) const;
    // The value at point `point` (within the strand). Points of one strand evaluated in a row on
    // one thread share the strand's inputs through a per-thread cache.
    float evalPoint(const StrandSet& strands, std::uint64_t strand, std::uint64_t point,
                    const ScalpMesh* scalp, const ChannelBinding* binding) const;
    Vec3f evalPointVector(const StrandSet& strands, std::uint64_t strand, std::uint64_t point,
                          const ScalpMesh* scalp, const ChannelBinding* binding) const;
    // evalPoint of every point of the strand, into out[0, strandPointCount(strand)), the same
    // bits evaluated a run of points at a time; writes nothing for a strand past the set.
    void evalStrandPoints(const StrandSet& strands, std::uint64_t strand, const ScalpMesh* scalp,
                          const ChannelBinding* binding, float* out) const;
    // The value at a bare root: no strand set, channels read 0.
    float evalRoot(const StrandRoot& root, const ScalpMesh* scalp) const;
    Vec3f evalRootVector(const StrandRoot& root, const ScalpMesh* scalp) const;

    // The strand's 31 variables as evalStrand sees them (groups the code does not read are 0).
    void strandVariables(const StrandSet& strands, std::uint64_t strand, const ScalpMesh* scalp,
                         const ChannelBinding* binding, float* out) const;

    // Runs the code on filled inputs: a number (the x of a vector result) or a vector (a number
    // result in all three components), made finite.
    float run(const ExpressionInputs& inputs) const;
    Vec3f runVector(const ExpressionInputs& inputs) const;

private:
    ExpressionInputs strandInputs(const StrandSet& strands, std::uint64_t strand,
                                  const ScalpMesh* scalp, const ChannelBinding& binding) const;
    ExpressionInputs pointInputs(const StrandSet& strands, std::uint64_t strand,
                                 std::uint64_t point, const ScalpMesh* scalp,
                                 const ChannelBinding& binding) const;
    ExpressionInputs rootInputs(const StrandRoot& root, const ScalpMesh* scalp) const;
    // run of every lane into out[0, lanes.count).
    void runLanes(const ExpressionLanes& lanes, float* out) const;
    // The n points from `points` into out, runs of lanes sharing the strand's inputs (null when
    // the code reads point variables alone).
    void runStrandPoints(const Vec3f* points, std::uint64_t n, ExpressionInputs* shared,
                         float* out) const;

    std::string text_;
    ExpressionProgram program_;
    double time_ = 0.0;
    double frame_ = 0.0;
    bool isVector_ = false;
    VariableReads reads_;
    std::uint64_t maxDepth_ = 0;
    // Bit v set: the code reads variable v.
    std::uint32_t variablesRead_ = 0;
    // The code reads nothing of an element but its point variables: a strand's points need no
    // strand inputs.
    bool readsPointsOnly_ = false;
};

} // namespace velloran
