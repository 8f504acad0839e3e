#pragma once

#include "graph/GraphInputs.h"
#include "graph/ParamSet.h"
#include "graph/ParamSpec.h"
#include "graph/Port.h"
#include "graph/PortValue.h"
#include "graph/StrandChanges.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

struct EvalContext;
struct IncrementalInput;

// A strand channel a node writes.
struct ChannelUse {
    std::string channel;
    // The parameter that names it; empty for a channel the node always writes.
    std::string param;
    // The write combines with the values arriving in the channel rather than overwriting them.
    bool extends = false;
};

class Operator;

// The callback of a walk over active nodes upstream: the node's path and its operator; false
// stops the whole walk.
using UpstreamVisitor = std::function<bool(const std::string& path, const Operator& op)>;

// The abstract base of every node type: its parameter values, name and pinned version, and the
// operations through which the graph asks a node for its ports, runs it, keys its result and
// walks past it. Every operation but typeName, inputs and evaluate has a default, so a node
// type overrides only what it needs. The slot order is fixed.
class Operator {
public:
    Operator() = default;
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;

    // Slot 0.
    virtual ~Operator();

    // Slot 1: the registered type name ("Clump", "Scalp", ...).
    virtual std::string typeName() const = 0;
    // Slot 2: the input ports in slot order.
    virtual std::vector<Port> inputs() const = 0;
    // Slot 3: the port "out" of type Strands.
    virtual Port output() const;
    // Slot 4: output alone.
    virtual std::vector<Port> outputs() const;
    // Slot 5: computes the single output from one value per input port. Throws GraphError.
    virtual PortValue evaluate(EvalContext& context, const std::vector<PortValue>& inputs) = 0;
    // Slot 6: evaluate's result as a one-element list.
    virtual std::vector<PortValue> evaluateAll(EvalContext& context,
                                               const std::vector<PortValue>& inputs);
    // Slot 7: the output from the previous one and what changed; false (no incremental path)
    // means the node must run in full.
    virtual bool evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                                     IncrementalInput& record, PortValue& output,
                                     StrandChanges& outputChanges);
    // Slot 8: the same for every output; false.
    virtual bool evaluateIncrementalAll(EvalContext& context, const std::vector<PortValue>& inputs,
                                        IncrementalInput& record, std::vector<PortValue>& outputs,
                                        std::vector<StrandChanges>& outputChanges);
    // Slot 9: takes over what the node's previous operator built (which may be of another
    // class); nothing.
    virtual void adoptState(const Operator& previous);
    // Slot 10: called after the affect blend replaced the first output; nothing.
    virtual void afterAffect(std::shared_ptr<const StrandSet> own,
                             std::shared_ptr<const StrandSet> blended);
    // Slot 11: the type's own parameter specifications; none.
    virtual std::vector<ParamSpec> paramSpecs() const;
    // Slot 12: specifications that depend on the node's content; none.
    virtual std::vector<ParamSpec> extraParamSpecs() const;
    // Slot 13: names of the named graph inputs the node reads; none.
    virtual std::vector<std::string> graphInputsRead() const;
    // Slot 14: the key part of a graph input the node reads: the entry's change stamp.
    virtual uint64_t graphInputHash(const std::string& name, const GraphInputs::Entry& entry) const;
    // Slot 15: hash of internal state that changes the result; 0.
    virtual uint64_t stateHash() const;
    // Slot 16: hash of what the node reads from its context or from outside; 0.
    virtual uint64_t contextHash(const EvalContext& context) const;
    // Slot 17: run again even when the result is cached; false.
    virtual bool reevaluatesOnCacheHit() const;
    // Slot 18: a note shown on the node after it ran; empty.
    virtual std::string statusNote(const EvalContext& context) const;
    // Slot 19: false.
    virtual bool holdsState() const;
    // Slot 20: whether an upstream walk goes through this input; true.
    virtual bool inputActive(std::size_t input) const;
    // Slot 21: lets an upstream walk descend into nodes inside this one; true, false stops the
    // walk.
    virtual bool forEachInnerActive(const std::string& prefix, const UpstreamVisitor& visit) const;
    // Slot 22: one use per channel parameter whose text is not empty and does not begin with
    // "_".
    virtual std::vector<ChannelUse> channelsWritten() const;
    // Slot 23: whether input i's channels reach the output; input 0 only.
    virtual bool inputRequired(std::size_t input) const;
    // Slot 24: the node type's role ("source", "grow", "shape", ...); empty.
    virtual std::string role() const;
    // Slot 25: the current behaviour version of the type; 1.
    virtual int latestVersion() const;

    // The pinned version when above 0, else latestVersion.
    int version() const { return pinnedVersion > 0 ? pinnedVersion : latestVersion(); }

    // Whether the node gets the common "affect" parameter: not for the types that add, remove,
    // resample, route or join strands, else when its only output has the type of its first
    // input, Strands or Curves.
    bool takesAffect() const;

    ParamSet& params() { return params_; }
    const ParamSet& params() const { return params_; }

    // The node's name in its graph; empty until the graph sets it.
    std::string name;
    // The behaviour version the node is pinned to; 0 or less: not pinned.
    int pinnedVersion = 0;

private:
    ParamSet params_;
};

} // namespace velloran
