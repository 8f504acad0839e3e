#pragma once

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "strands/StrandSet.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// Node types the graph tests build graphs from, registered in the process-wide registry under
// the names the tests use. Every type counts its full and incremental runs.
namespace velloran::graphtest {

// Registers every type below once per process.
void registerTestTypes();

// `count` strands of `points` points; point j of strand i at (i, j, z), id 100 + i.
std::shared_ptr<StrandSet> makeStrands(uint64_t count, uint64_t points, float z = 0.0f);

class CountingOp : public Operator {
public:
    int fullRuns = 0;
    int incrementalRuns = 0;
};

// "Source": no inputs; strands from its "count", "points" and "z" parameters, with a "_preview"
// channel of 2 (preview-only) at the strand indices listed in "previewOnly" and 1 elsewhere when
// that text is not empty.
class SourceOp : public CountingOp {
public:
    std::string typeName() const override { return "Source"; }
    std::vector<Port> inputs() const override { return {}; }
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "Offset": moves every point by "amount" in x (passing its input through when 0), plus
// "shift"; "level", "flag", "steps" (not animatable) and "label" are read by nobody. Redoes only
// the input's changed strands when it can. An unconnected input gives an empty set. "weight"
// is mappable (a Field port), "ports" never becomes a port; "drop" leaves out that many strands
// at the end.
class OffsetOp : public CountingOp {
public:
    std::string typeName() const override { return "Offset"; }
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;

protected:
    // The listed strands of the previous output redone from the input; false when it cannot.
    bool redo(const std::vector<PortValue>& inputs, IncrementalInput& record,
              const std::vector<uint32_t>& strands, PortValue& output);
    void moveStrand(const StrandSet& input, StrandSet& out, uint64_t strand) const;
};

// "FaultyOffset": an Offset whose incremental runs go wrong by its "fault": 1 lists each
// changed strand one lower, 2 leaves the changed strands as they were, 3 lists the strand
// count.
class FaultyOffsetOp : public OffsetOp {
public:
    std::string typeName() const override { return "FaultyOffset"; }
    std::vector<ParamSpec> paramSpecs() const override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
};

// "Displace": strands [first, first + "count") of its input raised by 10 in y, `first` from its
// Value input (none below 0). Incremental: redoes the input's changed strands and the old and
// new ranges.
class DisplaceOp : public OffsetOp {
public:
    std::string typeName() const override { return "Displace"; }
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                             IncrementalInput& record, PortValue& output,
                             StrandChanges& outputChanges) override;
    // Takes over the range the previous operator last raised.
    void adoptState(const Operator& previous) override;

private:
    long long firstOf(const std::vector<PortValue>& inputs) const;
    long long lastFirst_ = -1;
};

// "Split": outputs "out" (its input) and "guides" (its input as guides); evaluateAll returns
// only "made" values, an incremental run (always possible) "incrementalMade".
class SplitOp : public CountingOp {
public:
    std::string typeName() const override { return "Split"; }
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<Port> outputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
    std::vector<PortValue> evaluateAll(EvalContext& context,
                                       const std::vector<PortValue>& inputs) override;
    bool evaluateIncrementalAll(EvalContext& context, const std::vector<PortValue>& inputs,
                                IncrementalInput& record, std::vector<PortValue>& outputs,
                                std::vector<StrandChanges>& outputChanges) override;

private:
    std::vector<PortValue> made(const std::vector<PortValue>& inputs, long long count) const;
};

// "Pair": its first input, which it reads beside its second.
class PairOp : public CountingOp {
public:
    std::string typeName() const override { return "Pair"; }
    std::vector<Port> inputs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "CurvesShift": a Curves node moving every point by 1 in z.
class CurvesShiftOp : public CountingOp {
public:
    std::string typeName() const override { return "CurvesShift"; }
    std::vector<Port> inputs() const override;
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "Guides": two guides of three points.
class GuidesOp : public CountingOp {
public:
    std::string typeName() const override { return "Guides"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "Mesh" and "Field": sources of those port types; the field is "value" everywhere. Field has an
// optional Strands input "in" it ignores, and a parameter of the same name.
class MeshOp : public CountingOp {
public:
    std::string typeName() const override { return "Mesh"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

class FieldOp : public CountingOp {
public:
    std::string typeName() const override { return "Field"; }
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "Value": its "value" as one value for the whole node: a number, rounded to an integer with
// "integer", nothing with "none". Its port carries the value kind named by "kind".
class ValueOp : public CountingOp {
public:
    std::string typeName() const override { return "Value"; }
    std::vector<Port> inputs() const override { return {}; }
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "Scatter": 3 strands grown with the context's segments (8 when below 1); "Resample": a Curves
// node passing its input on, asking for "segments".
class ScatterOp : public CountingOp {
public:
    std::string typeName() const override { return "Scatter"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

class ResampleOp : public CountingOp {
public:
    std::string typeName() const override { return "Resample"; }
    std::vector<Port> inputs() const override;
    Port output() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// "Versioned": a pass-through at version 3, whose "added" parameter its later versions brought.
class VersionedOp : public CountingOp {
public:
    std::string typeName() const override { return "Versioned"; }
    std::vector<Port> inputs() const override;
    std::vector<ParamSpec> paramSpecs() const override;
    int latestVersion() const override { return 3; }
    PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) override;
};

// The message of the exception `run` throws; empty when it throws none.
template <class Run>
std::string thrownMessage(Run&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The test type of a node.
template <class Op>
Op& op(Operator& node) {
    return dynamic_cast<Op&>(node);
}

} // namespace velloran::graphtest
